#pragma once
// The three ends of the program. Each unwinds to the program's top, which
// runs the shutdown once.

#include "termination/run_time_error.hpp"

namespace boxdot {

// Thrown by endProgram: the normal end after the closing screen.
struct NormalEnd {};

// The normal end; exit status 0.
[[noreturn]] inline void endProgram() { throw NormalEnd{}; }
// Ctrl-C or Ctrl-Break while a line is typed; the cursor already stands
// behind the typed text.
[[noreturn]] inline void endOnBreak() { throw BreakStop{}; }

}  // namespace boxdot
