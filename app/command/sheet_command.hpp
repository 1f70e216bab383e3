#pragma once
// One sheet without the screens, for scripts and for the spooler.

#include <string>

#include "app/command/command_line.hpp"

namespace boxdot {

// The exit statuses of --wait for a job that did not print.
inline constexpr int jobCancelledStatus = 3;
inline constexpr int jobAbortedStatus = 4;
inline constexpr int jobGoneStatus = 5;

struct SheetOutcome {
  // 0; 2 for a bad printer setting or a PDF for a terminal; 255 after a failure
  int exitStatus = 0;
  std::string error;   // the failure, one line, when exitStatus is not 0
};

// Writes the sheet's bytes, exactly as the printer would get them, to
// `outputFd`; or, with `request.printer` set, sends them to that printer
// through the printer channel. A PDF or SVG goes to `outputFd` alone. A
// job handed to a spooler is named on `outputFd` ("request id is raw-7 (1
// file(s))", as lp says it) and, with `request.wait`, followed until it ends.
SheetOutcome writeSheet(const SheetRequest& request, int outputFd);

}  // namespace boxdot
