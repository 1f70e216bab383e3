#pragma once

#include "console/screen/console.hpp"

namespace boxdot {

// Draws the closing screen, pauses three seconds or until a key, and ends
// the program normally.
[[noreturn]] void drawClosingScreenAndEnd(Console& console);

}  // namespace boxdot
