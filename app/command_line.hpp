#pragma once
// The command line: the screens without arguments, or one sheet written
// straight away (for scripts and for the spooler).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/sheet_pattern.hpp"

namespace boxdot {

struct SheetRequest {
  float dotsAcross = 0.0f;
  float linesDown = 0.0f;
  PenSize pens = PenSize::small;
  // Where the bytes go instead of standard output.
  std::optional<std::string> printer;
};

struct CommandLine {
  enum class Mode { screens, help, version, sheet, wrong };
  Mode mode = Mode::screens;
  SheetRequest sheet;  // for Mode::sheet
  std::string error;   // for Mode::wrong: one line naming what is wrong
};

// The arguments after the program's name. Sizes are read and judged as the
// prompts read and judge them.
CommandLine parseCommandLine(const std::vector<std::string_view>& arguments);

}  // namespace boxdot
