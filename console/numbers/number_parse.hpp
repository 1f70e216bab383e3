#pragma once
// Typed text to number, by the rules of a general number reader.

#include <string_view>

namespace boxdot {

// The number at the start of the text, or 0. Errors 6 and 13 are raised.
double parseNumber(std::string_view text);
// Nearest single (ties to even); error 6 when it would be infinite.
float toSingle(double value);

}  // namespace boxdot
