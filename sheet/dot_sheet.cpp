#include "sheet/dot_sheet.hpp"

#include <string>
#include <string_view>

#include "console/numbers/number_text.hpp"
#include "sheet/sheet_pattern.hpp"

namespace boxdot {

namespace {

// Counts a single-precision counter from 1 in steps of 1 while it is not
// greater than `limit`, which is fixed before the first pass.
template <typename Body>
void countUpTo(float limit, Body body) {
  for (float counter = 1.0f; counter <= limit; counter += 1.0f) body(counter);
}

int passesUpTo(float limit) {
  int passes = 0;
  countUpTo(limit, [&](float) { ++passes; });
  return passes;
}

std::string numberWithoutBlank(float value) {
  const Text text = formatNumber(value);
  std::string shown = text;
  if (!shown.empty() && shown.front() == ' ') shown.erase(0, 1);
  return shown;
}

}  // namespace

SheetDescription describeSheet(const SheetPattern& pattern, float dotsAcross, float linesDown) {
  const SheetExtent extent = sheetExtent(dotsAcross, linesDown);
  SheetDescription sheet;
  sheet.title = "boxdot " + numberWithoutBlank(dotsAcross) + " x " + numberWithoutBlank(linesDown) +
                " " + std::string(pattern.penName);
  sheet.columnsPerDot = pattern.columnsPerDot();
  sheet.linesPerRow = pattern.lineEndsPerRow;
  sheet.columns = extent.dotsAcross * sheet.columnsPerDot;
  sheet.lineEnds = extent.rows * pattern.lineEndsPerRow;
  sheet.dotsAcross = extent.dotsAcross;
  sheet.rows = extent.rows;
  sheet.pens = &pattern;
  return sheet;
}

namespace {

void sendDot(PrinterSink& printer, const SheetPattern& pattern) {
  printer.printerWrite(pattern.gap);
  printer.printerWrite(SheetPattern::dot);
}

void endRow(PrinterSink& printer, const SheetPattern& pattern) {
  for (int i = 0; i < pattern.lineEndsPerRow; ++i) printer.printerEndLine();
}

// Shows `value` after `label` at the given place and brings the display up
// to date, so the screen keeps pace with the printer.
void showProgress(Console& console, long row, long column, std::string_view label,
                  float value) {
  ConsoleState& screen = console.screen();
  screen.moveCursor(row, column);
  screen.printText(label, false);
  printNumber(screen, value, true);
  console.present();
}

}  // namespace

// The first row prints before the row loop, which runs linesDown - 1 times.
SheetExtent sheetExtent(float dotsAcross, float linesDown) {
  return {passesUpTo(dotsAcross), 1 + passesUpTo(linesDown - 1.0f)};
}

std::string sheetTitle(float dotsAcross, float linesDown, PenSize pens) {
  return describeSheet(sheetPatternFor(pens), dotsAcross, linesDown).title;
}

void printSheet(Console& console, PrinterSink& printer, float dotsAcross, float linesDown,
                PenSize pens) {
  const SheetPattern& pattern = sheetPatternFor(pens);
  printer.beginSheet(describeSheet(pattern, dotsAcross, linesDown));
  console.screen().clearScreen();
  console.present();

  // The first row goes out before any number is shown.
  countUpTo(dotsAcross, [&](float) { sendDot(printer, pattern); });
  endRow(printer, pattern);

  countUpTo(linesDown - 1.0f, [&](float rowCounter) {
    showProgress(console, SheetPattern::lineLabelRow, pattern.lineLabelColumn,
                 SheetPattern::lineLabel, rowCounter);
    countUpTo(dotsAcross, [&](float dotCounter) {
      showProgress(console, SheetPattern::dotLabelRow, SheetPattern::dotLabelColumn,
                   pattern.dotLabel, dotCounter);
      sendDot(printer, pattern);
    });
    endRow(printer, pattern);
  });
  printer.endSheet();
}

}  // namespace boxdot
