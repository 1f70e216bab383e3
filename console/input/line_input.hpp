#pragma once
// The line editor of the two size prompts.

#include <string_view>

#include "console/screen/console.hpp"
#include "console/screen/text.hpp"

namespace boxdot {

// Writes the prompt, lets the user type and edit one line, returns it when
// Enter is pressed. Ctrl-C or Ctrl-Break ends the program (endOnBreak).
Text readLine(Console& console, std::string_view prompt, bool lineEndAfter);

}  // namespace boxdot
