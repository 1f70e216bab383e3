#include "sheet/sheet_request.hpp"

#include <algorithm>

#include "sheet/dot_sheet.hpp"

namespace boxdot {

namespace {

// Without --width the boards stand side by side within 80 columns, and a
// board wider than that (one alone above all) takes its own width.
BoardSheet boardSheetOf(const SheetRequest& request) {
  BoardSheet sheet{request.dotsAcross, request.linesDown, request.pens,
                   boardCount(request), request.width.value_or(defaultWidth), request.score,
                   request.players,    request.coordinates};
  if (request.sizes.size() > 1) sheet.sizes = request.sizes;
  if (!request.width) sheet.width = std::max(defaultWidth, boardColumns(sheet));
  return sheet;
}

}  // namespace

std::string boardsText(int boards) {
  return std::to_string(boards) + (boards == 1 ? " board" : " boards");
}

std::string sheetSizeText(const SheetDescription& sheet) {
  const auto size = [](int dots, int rows) {
    return std::to_string(dots) + " x " + std::to_string(rows);
  };
  std::string text;
  for (const BoardSize& board : sheet.sizes) {
    text += (text.empty() ? "" : ", ") + size(board.dotsAcross, board.rows);
  }
  if (text.empty()) text = size(sheet.dotsAcross, sheet.rows);
  return text + " " + std::string(sheet.pens->penName);
}

// The one place a sheet is named, as a spooler job and a page carry it.
PlannedSheet planSheet(const SheetRequest& request) {
  PlannedSheet sheet{request, std::nullopt, {}};
  if (printsAsBoards(request)) {
    sheet.boards = boardSheetOf(request);
    sheet.description = describeBoardSheet(*sheet.boards);
  } else {
    sheet.description =
        describeSheet(sheetPatternFor(request.pens), request.dotsAcross, request.linesDown);
  }
  sheet.description.ink = request.ink;
  sheet.description.title = "boxdot " + sheetSizeText(sheet.description);
  if (namedAsBoards(request)) sheet.description.title += ", " + boardsText(boardCount(request));
  return sheet;
}

void printPlannedSheet(PrinterSink& printer, const PlannedSheet& sheet, SheetProgress& progress) {
  printer.beginSheet(sheet.description);
  if (sheet.boards) {
    printBoardSheet(printer, *sheet.boards);
  } else {
    const SheetRequest& request = sheet.request;
    printSheet(printer, request.dotsAcross, request.linesDown, request.pens, progress);
  }
  printer.endSheet();
}

void printPlannedSheet(PrinterSink& printer, const PlannedSheet& sheet) {
  SheetProgress nobody;
  printPlannedSheet(printer, sheet, nobody);
}

}  // namespace boxdot
