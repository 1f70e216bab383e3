#include "sheet/sheet_request.hpp"

#include <algorithm>

#include "sheet/dot_sheet.hpp"
#include "sheet/sheet_words.hpp"

namespace boxdot {

namespace {

// The rules of a narrower sheet still take lines of this many columns.
constexpr int rulesColumns = 40;

// Without --width the boards stand side by side within 80 columns, and a
// board wider than that (one alone above all) takes its own width.
BoardSheet boardSheetOf(const SheetRequest& request) {
  BoardSheet sheet{request.dotsAcross, request.linesDown, request.pens,
                   boardCount(request), request.width.value_or(defaultWidth), request.score,
                   request.players,    request.coordinates};
  if (request.sizes.size() > 1) sheet.sizes = request.sizes;
  sheet.record = request.record;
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
  sheet.description.heading = request.heading;
  sheet.description.rules = request.rules;
  sheet.description.record = request.record;
  // The heading's line and an empty one before the sheet, the rules after
  // an empty line, within the sheet's width (a narrow one's, 40).
  SheetDescription& described = sheet.description;
  if (!request.heading.empty()) {
    described.lineEnds += 2;
    described.columns = std::max(described.columns, static_cast<int>(request.heading.size()));
  }
  if (request.rules) {
    const std::vector<std::string> lines = rulesLines(std::max(described.columns, rulesColumns));
    described.lineEnds += 1 + static_cast<int>(lines.size());
    for (const std::string& line : lines) {
      described.columns = std::max(described.columns, static_cast<int>(line.size()));
    }
  }
  sheet.description.title = "boxdot " + sheetSizeText(sheet.description);
  if (namedAsBoards(request)) sheet.description.title += ", " + boardsText(boardCount(request));
  return sheet;
}

void printPlannedSheet(PrinterSink& printer, const PlannedSheet& sheet, SheetProgress& progress) {
  printer.beginSheet(sheet.description);
  const SheetRequest& request = sheet.request;
  if (!request.heading.empty()) {
    printer.printerWrite(request.heading);
    printer.printerEndLine();
    printer.printerEndLine();
  }
  if (sheet.boards) {
    printBoardSheet(printer, *sheet.boards);
  } else {
    printSheet(printer, request.dotsAcross, request.linesDown, request.pens, progress);
  }
  if (request.rules) {
    printer.printerEndLine();
    for (const std::string& line : rulesLines(std::max(sheet.description.columns, rulesColumns))) {
      printer.printerWrite(line);
      printer.printerEndLine();
    }
  }
  printer.endSheet();
}

void printPlannedSheet(PrinterSink& printer, const PlannedSheet& sheet) {
  SheetProgress nobody;
  printPlannedSheet(printer, sheet, nobody);
}

}  // namespace boxdot
