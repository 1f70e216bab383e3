// parseNumber and toSingle: any text gives a finite value or error 6 or 13;
// only the first 128 characters after the leading blanks count; plain
// decimal numbers read as the C library's correctly rounded strtod reads
// them, and numbers in base 16 and 8 as their digits say; a value stored as
// a single is the nearest single (ties to even), or error 6 exactly from
// (2 - 2^-24) * 2^127 on.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/numbers/number_parse.hpp"
#include "fuzz/fuzz_check.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

struct Outcome {
  double value = 0.0;
  int error = 0;
  friend bool operator==(const Outcome& a, const Outcome& b) {
    return a.error == b.error && (a.error != 0 || a.value == b.value);
  }
};

Outcome parsed(std::string_view text) {
  try {
    return {parseNumber(text), 0};
  } catch (const Failure& raised) {
    return {0.0, raised.number};
  }
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::size_t window = 128;

// The text parseNumber looks at: from the end of the leading blanks on.
std::string_view windowOf(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() &&
         (text[start] == ' ' || text[start] == '\t' || text[start] == '\n')) {
    ++start;
  }
  return text.substr(start, window);
}

// A decimal number with its blanks taken out, in the form strtod reads alike:
// sign, digits with one point, an exponent of at most four digits, at most 19
// significant digits; then what ends it. Nothing when the text is not that.
struct PlainDecimal {
  std::string number;  // for strtod
  bool integerForm;    // no point, no exponent, no sign without digits
  char after;          // the character after the number, 0 at the end
};

std::optional<PlainDecimal> plainDecimalOf(std::string_view text) {
  std::string s;
  for (char c : text) {
    if (!isBlank(c)) s += c;
  }
  std::size_t i = 0;
  std::string number;
  bool hasSign = false;
  bool hasDigit = false;
  bool hasPoint = false;
  bool hasExponent = false;
  int significant = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    hasSign = true;
    number += s[i++];
  }
  for (; i < s.size() && (isDigit(s[i]) || (s[i] == '.' && !hasPoint)); ++i) {
    if (s[i] == '.') {
      hasPoint = true;
    } else {
      hasDigit = true;
      if (significant > 0 || s[i] != '0') ++significant;
    }
    number += s[i];
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    hasExponent = true;
    ++i;
    std::string exponent = "e";
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent += s[i++];
    std::size_t digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i, ++digits) exponent += s[i];
    if (digits > 4) return std::nullopt;
    if (digits > 0) number += exponent;
  }
  if (significant > 19) return std::nullopt;
  if (!hasDigit) number = "0";
  return PlainDecimal{number, !hasPoint && !hasExponent && !(hasSign && !hasDigit),
                      i < s.size() ? s[i] : '\0'};
}

// What the C library makes of a plain decimal number, with its suffix.
Outcome expectedDecimal(const PlainDecimal& d) {
  const double value = std::strtod(d.number.c_str(), nullptr);
  if (std::isinf(value)) return {0.0, error::overflow};
  if (d.after == '%' && (!d.integerForm || value < -32768.0 || value > 32767.0)) {
    return {0.0, error::typeMismatch};
  }
  if (d.after == '&' && (!d.integerForm || value < -2147483648.0 || value > 2147483647.0)) {
    return {0.0, error::typeMismatch};
  }
  return {value, 0};
}

// A number in base 16 or 8, worked out by arithmetic on values rather than
// on bits: v, the value of its last digits (enough for the low 32 bits), is
// brought to w = (+v or -v) modulo 2^32, in 0 to 2^32 - 1; w from 2^31 on
// stands for w - 2^32, except that a w below 2^16 is read in 16 bits (from
// 2^15 on, w - 2^16). With "&" the value is all the digits' own, signed.
std::optional<Outcome> expectedOtherBase(std::string_view text) {
  if (text.empty() || text[0] != '&') return std::nullopt;
  std::size_t i = 1;
  int base = 8;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string digits;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    const bool octal = c >= '0' && c <= '7';
    const bool hex = isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!(base == 8 ? octal : hex)) break;
    digits += c;
  }
  const char after = i < text.size() ? text[i] : '\0';
  if (after == '@') return std::nullopt;  // left open for these bases
  while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
  // 8 hex digits or 11 octal digits hold the low 32 bits.
  const std::size_t lowDigits = base == 16 ? 8 : 11;
  const std::string low =
      digits.size() > lowDigits ? digits.substr(digits.size() - lowDigits) : digits;
  constexpr std::int64_t twoTo16 = std::int64_t{1} << 16;
  constexpr std::int64_t twoTo32 = std::int64_t{1} << 32;
  const auto v = static_cast<std::int64_t>(low.empty() ? 0 : std::strtoull(low.c_str(), nullptr, base));
  const std::int64_t w = (((negative ? -v : v) % twoTo32) + twoTo32) % twoTo32;
  double value = 0.0;
  if (w < twoTo16) {
    value = static_cast<double>(w >= twoTo16 / 2 ? w - twoTo16 : w);
  } else {
    value = static_cast<double>(w >= twoTo32 / 2 ? w - twoTo32 : w);
  }
  if (after == '%' && (value < -32768.0 || value > 32767.0))
    return Outcome{0.0, error::typeMismatch};
  if (after == '&') {
    const bool small = digits.size() < (base == 16 ? 15u : 20u);
    const double full = small && !digits.empty()
                            ? static_cast<double>(std::strtoull(digits.c_str(), nullptr, base))
                            : (digits.empty() ? 0.0 : 1e300);
    const double signedFull = negative ? -full : full;
    if (signedFull < -2147483648.0 || signedFull > 2147483647.0) {
      return Outcome{0.0, error::typeMismatch};
    }
    return Outcome{signedFull, 0};
  }
  return Outcome{value, 0};
}

// toSingle against the definition: the nearest single, ties to the even one.
void checkSingle(double value) {
  constexpr double overflowThreshold = 0x1.ffffffp127;
  Outcome stored;
  float single = 0.0f;
  try {
    single = toSingle(value);
  } catch (const Failure& raised) {
    stored.error = raised.number;
  }
  if (std::fabs(value) >= overflowThreshold) {
    fuzz::check(stored.error == error::overflow, "a single too large is error 6");
    return;
  }
  fuzz::check(stored.error == 0, "a single in range is no error");
  fuzz::check(std::isfinite(single), "a stored single is finite");
  const long double distance = std::fabs(static_cast<long double>(single) - value);
  for (const float neighbour :
       {std::nextafter(single, -INFINITY), std::nextafter(single, INFINITY)}) {
    if (!std::isfinite(neighbour)) continue;
    const long double other = std::fabs(static_cast<long double>(neighbour) - value);
    fuzz::check(distance <= other, "a stored single is the nearest");
    if (distance == other) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &single, sizeof bits);
      fuzz::check((bits & 1) == 0 || single == 0.0f, "a tie goes to the even single");
    }
  }
}

}  // namespace
}  // namespace boxdot

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace boxdot;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Outcome outcome = parsed(text);
  fuzz::check(outcome.error == 0 || outcome.error == error::overflow ||
                  outcome.error == error::typeMismatch,
              "parseNumber raises error 6 or 13 only");
  fuzz::check(std::isfinite(outcome.value), "parseNumber gives a finite value");

  const std::string_view looked = windowOf(text);
  const std::string_view head =
      text.substr(0, static_cast<std::size_t>(looked.data() - text.data()) + looked.size());
  fuzz::check(parsed(head) == outcome, "only 128 characters after the leading blanks count");

  if (looked.empty() || looked[0] != '&') {
    if (const std::optional<PlainDecimal> plain = plainDecimalOf(looked)) {
      if (plain->after != '@')
        fuzz::check(outcome == expectedDecimal(*plain), "decimal as strtod reads it");
    }
  } else if (const std::optional<Outcome> expected = expectedOtherBase(looked)) {
    fuzz::check(outcome == *expected, "base 16 or 8 as the digits say");
  }

  if (outcome.error == 0) checkSingle(outcome.value);
  if (size >= sizeof(double)) {
    double raw = 0.0;
    std::memcpy(&raw, data, sizeof raw);
    if (!std::isnan(raw)) checkSingle(raw);
  }
  return 0;
}
