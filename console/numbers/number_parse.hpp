#pragma once
// Typed text to number, by the rules of a general number reader.

#include <cstddef>
#include <string_view>

namespace boxdot {

// The number at the start of the text, or 0. Errors 6 and 13 are raised.
double parseNumber(std::string_view text);

// The same, with how many characters of the text the number took: leading
// blanks, the number with its blanks and a type suffix. Text after them is
// what the number reader ignores.
struct NumberReading {
  double value = 0.0;
  std::size_t length = 0;
};
NumberReading readNumber(std::string_view text);
// Nearest single (ties to even); error 6 when it would be infinite.
float toSingle(double value);

}  // namespace boxdot
