#pragma once
// The command line: the screens without arguments, or one sheet written
// straight away (for scripts and for the spooler).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paper_size.hpp"
#include "sheet/board_sheet.hpp"
#include "sheet/sheet_pattern.hpp"

namespace boxdot {

// What a sheet from the command line becomes.
enum class SheetFormat {
  text,  // the printer's bytes
  pdf,   // pages of paper
  svg,   // one drawing of the whole grid
};

struct SheetRequest {
  float dotsAcross = 0.0f;
  float linesDown = 0.0f;
  PenSize pens = PenSize::small;
  // Where the bytes go instead of standard output; text only.
  std::optional<std::string> printer;
  SheetFormat format = SheetFormat::text;
  // For a PDF; the system's paper when not given.
  std::optional<PaperSize> paper;
  // Boards of the size on one sheet, and a score line under each.
  int boards = 1;
  bool score = false;
  Players players;
  // Column letters above and row numbers beside the dots; text only.
  bool coordinates = false;
  // Printer columns the boards share (text), or the dot pitch in mm
  // instead of the natural one (pages).
  std::optional<int> width;
  std::optional<float> pitch;
  // With a queue for the printer: the job followed until it ends.
  bool wait = false;
};

inline constexpr int boardsLimit = 12;
inline constexpr int defaultWidth = 80;
inline constexpr int widthLimit = 255;
inline constexpr float pitchLeast = 5.0f;
inline constexpr float pitchMost = 20.0f;

// Whether the sheet is one of boards rather than the sheet alone.
bool isBoardSheet(const SheetRequest& request);

struct CommandLine {
  enum class Mode { screens, help, version, sheet, wrong };
  Mode mode = Mode::screens;
  SheetRequest sheet;  // for Mode::sheet
  std::string error;   // for Mode::wrong: one line naming what is wrong
};

// The arguments after the program's name. Sizes are read and judged as the
// prompts read and judge them, except that a sheet must print a dot.
CommandLine parseCommandLine(const std::vector<std::string_view>& arguments);

}  // namespace boxdot
