#pragma once
// The closing screen's pause on the console.

#include <cstdint>

#include "console/screen/console.hpp"

namespace boxdot {

// Shows the screen, then waits `seconds` (18.2 clock ticks a second) or until
// a key is pressed after the start; the key is left waiting. 0 or 131072 and
// more: no limit.
void pauseForKey(Console& console, std::uint32_t seconds);

}  // namespace boxdot
