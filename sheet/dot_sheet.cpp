#include "sheet/dot_sheet.hpp"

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

}  // namespace

SheetDescription describeSheet(const SheetPattern& pattern, float dotsAcross, float linesDown) {
  const SheetExtent extent = sheetExtent(dotsAcross, linesDown);
  SheetDescription sheet;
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

}  // namespace

// The first row prints before the row loop, which runs linesDown - 1 times.
SheetExtent sheetExtent(float dotsAcross, float linesDown) {
  return {passesUpTo(dotsAcross), 1 + passesUpTo(linesDown - 1.0f)};
}

void printSheet(PrinterSink& printer, float dotsAcross, float linesDown, PenSize pens,
                SheetProgress& progress) {
  const SheetPattern& pattern = sheetPatternFor(pens);
  progress.sheetStarted(pattern);

  // The first row goes out before any number is shown.
  countUpTo(dotsAcross, [&](float) { sendDot(printer, pattern); });
  endRow(printer, pattern);

  countUpTo(linesDown - 1.0f, [&](float rowCounter) {
    progress.rowStarted(rowCounter);
    countUpTo(dotsAcross, [&](float dotCounter) {
      progress.dotStarted(dotCounter);
      sendDot(printer, pattern);
    });
    endRow(printer, pattern);
  });
}

void printSheet(PrinterSink& printer, float dotsAcross, float linesDown, PenSize pens) {
  SheetProgress nobody;
  printSheet(printer, dotsAcross, linesDown, pens, nobody);
}

}  // namespace boxdot
