#pragma once
// How a single-precision value is shown: a sign character and at most seven
// significant digits; on the screen it is followed by one blank.

#include "console/screen/console_state.hpp"
#include "console/screen/text.hpp"

namespace boxdot {

// The number text: sign character (blank or "-") and digits, no trailing blank.
Text formatNumber(float value);
// Writes the number item (number text and one blank) under the fit rule.
void printNumber(ConsoleState& screen, float value, bool endLine);

}  // namespace boxdot
