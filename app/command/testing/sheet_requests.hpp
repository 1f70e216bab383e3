#pragma once
// Command-line sheets of big-pen boards for tests, and a sheet written with
// its output thrown away.

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "app/command/command_line.hpp"
#include "app/command/sheet_command.hpp"

namespace boxdot::testing {

inline SheetRequest bigPenBoards(float dots, float lines, int boards, bool score,
                                 std::optional<std::string> printer = std::nullopt) {
  SheetRequest request;
  request.dotsAcross = dots;
  request.linesDown = lines;
  request.pens = PenSize::big;
  request.boards = boards;
  request.score = score;
  request.printer = std::move(printer);
  return request;
}

inline SheetOutcome sheetToDevNull(const SheetRequest& request) {
  const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const SheetOutcome outcome = writeSheet(request, out);
  ::close(out);
  return outcome;
}

}  // namespace boxdot::testing
