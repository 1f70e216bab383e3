#include "console/numbers/number_parse.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "termination/run_time_error.hpp"

namespace boxdot {

namespace {

// Only this much of the text, counted from the end of the leading blanks.
constexpr std::size_t windowLength = 128;
// Digits past these still move the decimal point but add nothing.
constexpr int significantDigits = 19;
constexpr long exponentCap = 32767;

constexpr int endOfText = -1;

bool isLeadingBlank(int c) { return c == ' ' || c == '\t' || c == '\n'; }
// Inside a decimal number a carriage return is skipped as well.
bool isBlank(int c) { return isLeadingBlank(c) || c == '\r'; }
bool isDecimalDigit(int c) { return c >= '0' && c <= '9'; }

// Value of c as a digit of `base`, or -1.
int digitValue(int c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  int peek() const {
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : endOfText;
  }
  void advance() { ++position_; }
  std::size_t position() const { return position_; }
  // Takes the next character if it is `wanted`, in either case for a letter.
  bool take(char wanted) {
    const int c = peek();
    if (c != wanted && c != std::tolower(wanted)) return false;
    advance();
    return true;
  }
  // Takes "+" or "-"; true after "-".
  bool takeNegativeSign() {
    if (take('-')) return true;
    take('+');
    return false;
  }
  void skipBlanks() {
    while (isBlank(peek())) advance();
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// What a decimal number looked like, kept for the type-suffix checks.
struct DecimalReading {
  bool negative = false;
  bool hasSign = false;
  bool hasDigit = false;
  bool hasPoint = false;
  bool hasExponent = false;
  int fractionDigits = 0;      // typed after the point, all of them
  std::uint64_t mantissa = 0;  // the significant digits kept
  long pointShift = 0;         // value = mantissa * 10^(pointShift + exponent)
  long exponent = 0;
};

void readMantissa(Cursor& cursor, DecimalReading& number) {
  int kept = 0;
  for (;;) {
    cursor.skipBlanks();
    const int c = cursor.peek();
    if (c == '.') {
      if (number.hasPoint) return;  // a second point ends the number
      number.hasPoint = true;
    } else if (isDecimalDigit(c)) {
      const auto digit = static_cast<std::uint64_t>(c - '0');
      const bool leadingZero = kept == 0 && digit == 0;
      number.hasDigit = true;
      if (number.hasPoint) ++number.fractionDigits;
      if (kept < significantDigits) {
        if (!leadingZero) {
          number.mantissa = number.mantissa * 10 + digit;
          ++kept;
        }
        if (number.hasPoint) --number.pointShift;
      } else if (!number.hasPoint) {
        ++number.pointShift;  // dropped, not rounded, but it still counts
      }
    } else {
      return;
    }
    cursor.advance();
  }
}

// E or D, in either case, is always the exponent letter, digits or not.
void readExponent(Cursor& cursor, DecimalReading& number) {
  cursor.skipBlanks();
  if (!cursor.take('E') && !cursor.take('D')) return;
  number.hasExponent = true;
  cursor.skipBlanks();
  const bool negative = cursor.takeNegativeSign();
  long size = 0;
  for (;;) {
    cursor.skipBlanks();
    const int c = cursor.peek();
    if (!isDecimalDigit(c)) break;
    size = std::min(size * 10 + (c - '0'), exponentCap);
    cursor.advance();
  }
  number.exponent = negative ? -size : size;
}

// mantissa * 10^(pointShift + exponent) rounded once to the nearest double: strtod is
// correctly rounded, and the digit string handed to it is built here so no
// locale or stray character can reach it.
double decimalValue(const DecimalReading& number) {
  if (number.mantissa == 0) return 0.0;  // +0 whatever the sign
  const std::string canonical = (number.negative ? "-" : "") + std::to_string(number.mantissa) +
                                "e" + std::to_string(number.pointShift + number.exponent);
  const double value = std::strtod(canonical.c_str(), nullptr);
  // Infinite exactly when rounding carries past the largest double; a tiny
  // value comes back as the nearest double or 0, which stands.
  if (std::isinf(value)) raiseFatalError(error::overflow);
  return value;
}

// The at sign holds a 64-bit count of ten-thousandths: the exact typed value,
// not its double, decides whether it fits.
bool fitsTenThousandths(const DecimalReading& number) {
  if (number.mantissa == 0) return true;
  const std::uint64_t limit = (std::uint64_t{1} << 63) - (number.negative ? 0 : 1);
  std::uint64_t scaled = number.mantissa;
  // No exponent and at most four digits after the point: the shift is >= -4.
  for (long i = number.pointShift + 4; i > 0; --i) {
    if (scaled > limit / 10) return false;
    scaled *= 10;
  }
  return scaled <= limit;
}

bool inRange(double value, double low, double high) { return value >= low && value <= high; }

void checkDecimalSuffix(Cursor& cursor, const DecimalReading& number, double value) {
  const bool integerForm =
      !number.hasPoint && !number.hasExponent && !(number.hasSign && !number.hasDigit);
  switch (cursor.peek()) {
    case '%':
      if (!integerForm || !inRange(value, -32768.0, 32767.0)) raiseFatalError(error::typeMismatch);
      break;
    case '&':
      if (!integerForm || !inRange(value, -2147483648.0, 2147483647.0)) {
        raiseFatalError(error::typeMismatch);
      }
      break;
    case '@':
      if (number.hasExponent || number.fractionDigits > 4 || !fitsTenThousandths(number)) {
        raiseFatalError(error::typeMismatch);
      }
      break;
    default:  // "!", "#" and anything else leave the value as it is
      break;
  }
}

double readDecimal(Cursor& cursor) {
  DecimalReading number;
  cursor.skipBlanks();
  const int signCharacter = cursor.peek();
  number.hasSign = signCharacter == '+' || signCharacter == '-';
  number.negative = cursor.takeNegativeSign();
  readMantissa(cursor, number);
  readExponent(cursor, number);
  const double value = decimalValue(number);
  cursor.skipBlanks();
  checkDecimalSuffix(cursor, number, value);
  return value;
}

// Hexadecimal and octal: no blanks, an optional sign after the prefix.
double readOtherBase(Cursor& cursor) {
  unsigned base = 8;
  if (cursor.take('H')) {
    base = 16;
  } else {
    cursor.take('O');
  }
  const bool negative = cursor.takeNegativeSign();
  // Digits beyond 32 bits keep the low 32 bits, the same wrap-around that
  // makes FFFFFFFF read as -1. The full value, held to just over 32 bits,
  // is what the "&" suffix checks, since it is not wrapped.
  constexpr std::uint64_t fullCap = std::uint64_t{1} << 33;
  std::uint32_t low = 0;
  std::uint64_t full = 0;
  for (int digit = digitValue(cursor.peek(), base); digit >= 0;
       digit = digitValue(cursor.peek(), base)) {
    low = low * base + static_cast<std::uint32_t>(digit);
    full = std::min(full * base + static_cast<std::uint64_t>(digit), fullCap);
    cursor.advance();
  }
  const std::uint32_t word = negative ? 0u - low : low;
  // Taken as signed 32-bit, or as signed 16-bit when the upper half is 0.
  const double value = (word >> 16) == 0 ? static_cast<std::int16_t>(word)
                                         : static_cast<std::int32_t>(word);
  switch (cursor.peek()) {
    case '%':
      if (!inRange(value, -32768.0, 32767.0)) raiseFatalError(error::typeMismatch);
      return value;
    case '&': {
      const double unwrapped = negative ? -static_cast<double>(full) : static_cast<double>(full);
      if (!inRange(unwrapped, -2147483648.0, 2147483647.0)) raiseFatalError(error::typeMismatch);
      return unwrapped + 0.0;  // -0 from "&H-0&" is 0
    }
    default:  // "!", "#", and "@", which any 32-bit integer fits
      return value;
  }
}

}  // namespace

NumberReading readNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && isLeadingBlank(static_cast<unsigned char>(text[start]))) ++start;
  Cursor cursor(text.substr(start, windowLength));
  const double value = cursor.take('&') ? readOtherBase(cursor) : readDecimal(cursor);
  // The suffix is looked at, not taken: it belongs to the number all the same.
  const bool suffix =
      std::string_view("!#%&@").find(static_cast<char>(cursor.peek())) != std::string_view::npos;
  return {value, start + cursor.position() + (suffix ? 1 : 0)};
}

double parseNumber(std::string_view text) { return readNumber(text).value; }

float toSingle(double value) {
  // (2 - 2^-24) * 2^127, halfway between the largest single and 2^128: from
  // there on the nearest single would be infinite.
  constexpr double overflowThreshold = 0x1.ffffffp127;
  if (!(std::fabs(value) < overflowThreshold) && !std::isnan(value)) {
    raiseFatalError(error::overflow);
  }
  return static_cast<float>(value);
}

}  // namespace boxdot
