#pragma once
// What one sheet is asked to be: its size and pens, what it becomes and
// where it goes. Both the screens and the command line make one.

#include <algorithm>
#include <optional>
#include <string>

#include "sheet/board_sheet.hpp"
#include "sheet/printer_sink.hpp"
#include "sheet/sheet_description.hpp"
#include "sheet/sheet_pattern.hpp"
#include "sheet/sheet_progress.hpp"
#include "units/paper.hpp"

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
  // For a PDF; the system's paper when not given. No dot nearer its edge
  // than `margin` mm; a file's own margin when not given.
  std::optional<NamedPaper> paper;
  std::optional<float> margin;
  // Boards of the size on one sheet, and a score line under each. With
  // several sizes (the first of them in dotsAcross and linesDown), one
  // board of each, in turn, `boards` times.
  int boards = 1;
  std::vector<BoardSize> sizes;
  bool score = false;
  Players players;
  // Column letters above and row numbers beside the dots; text only.
  bool coordinates = false;
  // Printer columns the boards share (text), or the dot pitch in mm
  // instead of the natural one (pages).
  std::optional<int> width;
  std::optional<float> pitch;
  // Pages: the largest pitch that fits one page instead (--pitch fit), the
  // dots' diameter in mm, and the paper upright or turned (else whichever
  // needs fewer pages, then gives the larger pitch).
  bool pitchFit = false;
  std::optional<float> dot;
  // The dots of pages black or grey; the text is the printer's own.
  DotInk ink = DotInk::black;
  // A heading of the user's own, and the rules of the game, on the sheet.
  std::string heading;
  bool rules = false;
  // Beside each board a numbered table of its moves.
  bool record = false;
  std::optional<Orientation> orientation;
  // Pages: each saying what it is and how its tiles join; else bare dots.
  bool words = true;
  // With a queue for the printer: the job followed until it ends.
  bool wait = false;
  // With a queue for the printer: the job's IPP copies; unset, the queue's
  // own (lpoptions, the server's default).
  std::optional<int> copies;
};

// Printer columns a sheet of boards shares when no width is asked for.
inline constexpr int defaultWidth = 80;

// Whether the text is printed as boards (a grid with its score lines, width
// or coordinates) rather than as the sheet alone.
inline bool printsAsBoards(const SheetRequest& request) {
  return request.boards > 1 || request.sizes.size() > 1 || request.score ||
         request.width.has_value() || request.coordinates || request.record;
}

// Whether the sheet's name counts its boards: coordinates alone leave the
// sheet a sheet, not a board.
inline bool namedAsBoards(const SheetRequest& request) {
  return request.boards > 1 || request.sizes.size() > 1 || request.score ||
         request.width.has_value() || request.record;
}

// The boards of the sheet: of each size in turn, `boards` times.
inline int boardCount(const SheetRequest& request) {
  return request.boards * std::max(1, static_cast<int>(request.sizes.size()));
}

// A request worked out once, and handed on to the printer, the pages and
// the words about it.
struct PlannedSheet {
  SheetRequest request;
  // The boards the text prints; set when printsAsBoards(request).
  std::optional<BoardSheet> boards;
  // What its printer and its pages are told, titled.
  SheetDescription description;
};

PlannedSheet planSheet(const SheetRequest& request);

// "1 board", "6 boards".
std::string boardsText(int boards);

// A sheet's size as it prints, not as typed: "10 x 2 big pens" for 10.6 x
// 2.5; of one board for a sheet of boards.
std::string sheetSizeText(const SheetDescription& sheet);

// Tells `printer` what the sheet is, sends its items (a sheet of boards
// needs one board to fit its width) and tells it the sheet is over.
void printPlannedSheet(PrinterSink& printer, const PlannedSheet& sheet, SheetProgress& progress);
// The same with no counters to show.
void printPlannedSheet(PrinterSink& printer, const PlannedSheet& sheet);

}  // namespace boxdot
