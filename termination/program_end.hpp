#pragma once
// The ends of the program. Each unwinds to the program's top, which
// runs the shutdown once.

#include "termination/run_time_error.hpp"

namespace boxdot {

// Thrown by endProgram: the normal end after the closing screen.
struct NormalEnd {};

// Thrown where the main flow finds that a signal (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT) asked for the end, or that the terminal has gone (as SIGHUP): the
// program hands everything back and ends as that signal would.
struct SignalEnd {
  int signalNumber;
};

// Thrown where the user leaves at the size message with Esc: the terminal
// was smaller than the grid (`rows` x `columns`) and the screens never showed.
struct LeftTooSmall {
  int rows;
  int columns;
};

// The normal end; exit status 0.
[[noreturn]] inline void endProgram() { throw NormalEnd{}; }
// Ctrl-C or Ctrl-Break while a line is typed; the cursor already stands
// behind the typed text.
[[noreturn]] inline void endOnBreak() { throw BreakStop{}; }

}  // namespace boxdot
