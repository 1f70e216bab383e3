#include "console/numbers/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace boxdot {

namespace {

// A float widened to double is exact, and std::to_chars writes a double's
// exact decimal expansion when asked for enough digits, in the same text
// whatever the locale. A float's expansion has at most 112 significant
// digits (2^24 * 5^149), so 120 leaves nothing out.
constexpr int exactDigits = 120;

struct Decimal {
  std::string digits;  // significant digits, the first not zero
  int pointPosition;   // digits before the decimal point; 0 or less below 1
};

Decimal exactDecimal(float magnitude) {
  // d.ddd...e+XX: the digits, a point, an exponent of up to three digits.
  char buffer[exactDigits + 8];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(magnitude),
                                     std::chars_format::scientific, exactDigits - 1);
  Decimal result{{}, 0};
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') result.digits.push_back(*p);
  }
  int exponent = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), written.ptr, exponent);
  result.pointPosition = exponent + 1;
  return result;
}

// Keeps the first `count` digits, adding one when the digit after them is 5
// or more, whatever follows it. A carry out of all digits is one decade up.
void roundHalfUp(Decimal& number, std::size_t count) {
  const bool up = number.digits[count] >= '5';
  number.digits.resize(count);
  if (!up) return;
  for (std::size_t i = count; i-- > 0;) {
    if (number.digits[i] != '9') {
      ++number.digits[i];
      return;
    }
    number.digits[i] = '0';
  }
  number.digits.insert(number.digits.begin(), '1');
  number.digits.pop_back();
  ++number.pointPosition;
}

Text plainLayout(const std::string& digits, int p) {
  const int n = static_cast<int>(digits.size());
  if (p <= 0) return "." + std::string(static_cast<std::size_t>(-p), '0') + digits;
  if (p >= n) return digits + std::string(static_cast<std::size_t>(p - n), '0');
  const auto split = static_cast<std::size_t>(p);
  return digits.substr(0, split) + "." + digits.substr(split);
}

Text exponentLayout(const std::string& digits, int p) {
  Text layout(1, digits[0]);
  if (digits.size() > 1) layout += "." + digits.substr(1);
  const int exponent = p - 1;
  const int size = std::abs(exponent);
  layout += exponent >= 0 ? "E+" : "E-";
  if (size < 10) layout += '0';
  layout += std::to_string(size);
  return layout;
}

}  // namespace

Text formatNumber(float value) {
  if (value == 0.0f) return " 0";
  const Text sign = std::signbit(value) ? "-" : " ";
  // No screen shows these; a plain word keeps them readable.
  if (std::isinf(value)) return sign + "INF";
  if (std::isnan(value)) return " NAN";
  // A whole number of up to seven digits is its own exact expansion: no
  // rounding can change it. This is every number a sheet's progress shows,
  // thousands a second, so it skips the long expansion.
  if (const float magnitude = std::fabs(value);
      magnitude < 1e7f && magnitude == std::trunc(magnitude)) {
    return sign + std::to_string(static_cast<long>(magnitude));
  }
  Decimal number = exactDecimal(std::fabs(value));
  // Sixteen digits first, then seven decided by the eighth alone: the two
  // roundings in a row are the display's rule, not one rounding to seven.
  roundHalfUp(number, 16);
  roundHalfUp(number, 7);
  while (number.digits.back() == '0') number.digits.pop_back();
  const int n = static_cast<int>(number.digits.size());
  const int p = number.pointPosition;
  if (p > 7 || p - n < -7) return sign + exponentLayout(number.digits, p);
  return sign + plainLayout(number.digits, p);
}

void printNumber(ConsoleState& screen, float value, bool endLine) {
  screen.printText(formatNumber(value) + " ", endLine);
}

}  // namespace boxdot
