#pragma once
// The screen flow: the program's only control loop.

#include "console/screen/console.hpp"
#include "printer/printer_channel.hpp"

namespace boxdot {

// Enters the title screen and never returns; the program ends by one of the
// ends of termination/program_end.hpp or by a run-time error.
[[noreturn]] void runProgram(Console& console, PrinterChannel& printer);

}  // namespace boxdot
