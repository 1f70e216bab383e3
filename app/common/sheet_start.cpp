/*
 * Turns a request into a description and printed items. Both steps choose between boards and a
 * plain sheet of dots with isBoardSheet, so what the printer is told matches what it gets.
 * printRequestedSheet sends the items between beginSheet and endSheet. During a plain sheet
 * ScreenProgress can listen: sheetStarted clears the screen and sets the pattern that the row and
 * dot counters then take their labels and places from.
 */
#include "app/common/sheet_start.hpp"

#include <algorithm>

#include "console/numbers/number_text.hpp"
#include "sheet/dot_sheet.hpp"

namespace boxdot {

std::string boardsText(int boards) {
  return std::to_string(boards) + (boards == 1 ? " board" : " boards");
}

// The sheet as it prints, not as typed: 10.6 x 2.5 prints 10 dots a row
// and 2 rows.
std::string sheetTitle(const SheetRequest& request) {
  const SheetExtent printed = sheetExtent(request.dotsAcross, request.linesDown);
  std::string title = "boxdot " + std::to_string(printed.dotsAcross) + " x " +
                      std::to_string(printed.rows) + " " +
                      std::string(sheetPatternFor(request.pens).penName);
  // Coordinates alone leave the sheet a sheet, not a board.
  if (request.boards > 1 || request.score || request.width) {
    title += ", " + boardsText(request.boards);
  }
  return title;
}

// Without --width the boards stand side by side within 80 columns, and a
// board wider than that (one alone above all) takes its own width.
BoardSheet boardSheetOf(const SheetRequest& request) {
  BoardSheet sheet{request.dotsAcross, request.linesDown, request.pens,
                   request.boards,     request.width.value_or(defaultWidth), request.score,
                   request.players,    request.coordinates};
  // boardColumns measures the sheet as filled in above, so the default width goes in first and is
  // raised afterwards. A requested width is kept unchanged.
  if (!request.width) sheet.width = std::max(defaultWidth, boardColumns(sheet));
  return sheet;
}

SheetDescription describeRequest(const SheetRequest& request) {
  SheetDescription sheet =
      isBoardSheet(request)
          ? describeBoardSheet(boardSheetOf(request))
          : describeSheet(sheetPatternFor(request.pens), request.dotsAcross, request.linesDown);
  sheet.title = sheetTitle(request);
  return sheet;
}

void ScreenProgress::sheetStarted(const SheetPattern& pattern) {
  // Only the address is kept, so the pattern must outlive the counter calls that follow.
  pattern_ = &pattern;
  console_.screen().clearScreen();
  console_.present();
}

void ScreenProgress::rowStarted(float rowCounter) {
  show(SheetPattern::lineLabelRow, pattern_->lineLabelColumn, SheetPattern::lineLabel,
       rowCounter);
}

void ScreenProgress::dotStarted(float dotCounter) {
  show(SheetPattern::dotLabelRow, SheetPattern::dotLabelColumn, pattern_->dotLabel, dotCounter);
}

void ScreenProgress::show(long row, long column, std::string_view label, float value) {
  ConsoleState& screen = console_.screen();
  screen.moveCursor(row, column);
  // The line is not ended here, so the number lands right behind its label.
  screen.printText(label, false);
  printNumber(screen, value, true);
  console_.present();
}

void printRequestedSheet(PrinterSink& printer, const SheetRequest& request,
                         SheetProgress& progress) {
  // A failure thrown while the items are sent skips endSheet, so an unfinished sheet is not told
  // as over.
  printer.beginSheet(describeRequest(request));
  if (isBoardSheet(request)) {
    // Boards are printed without the progress object, so no counters move for them.
    printBoardSheet(printer, boardSheetOf(request));
  } else {
    printSheet(printer, request.dotsAcross, request.linesDown, request.pens, progress);
  }
  printer.endSheet();
}

void printRequestedSheet(PrinterSink& printer, const SheetRequest& request) {
  SheetProgress nobody;
  printRequestedSheet(printer, request, nobody);
}

}  // namespace boxdot
