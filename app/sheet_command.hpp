#pragma once
// One sheet without the screens, for scripts and for the spooler.

#include <string>

#include "app/command_line.hpp"

namespace boxdot {

struct SheetOutcome {
  int exitStatus = 0;  // 0; 2 for a bad printer setting; 255 after a failure
  std::string error;   // the failure, one line, when exitStatus is not 0
};

// Writes the sheet's bytes, exactly as the printer would get them, to
// `outputFd`; or, with `request.printer` set, sends them to that printer
// through the printer channel.
SheetOutcome writeSheet(const SheetRequest& request, int outputFd);

}  // namespace boxdot
