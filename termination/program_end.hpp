#pragma once
// The three ends of the program. Each unwinds to the program's top, which
// runs the shutdown once.

#include <cstdint>

#include "console/console.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

// Thrown by endProgram: the normal end after the closing screen.
struct NormalEnd {};

// The normal end; exit status 0.
[[noreturn]] inline void endProgram() { throw NormalEnd{}; }
// Ctrl-C or Ctrl-Break while a line is typed; the cursor already stands
// behind the typed text.
[[noreturn]] inline void endOnBreak() { throw BreakStop{}; }

// Waits `seconds` (18.2 clock ticks a second) or until a key is pressed
// after the start; the key is left waiting. 0 or 131072 and more: no limit.
void pauseForKey(Console& console, std::uint32_t seconds);

}  // namespace boxdot
