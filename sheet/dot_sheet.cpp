#include "sheet/dot_sheet.hpp"

#include <string>
#include <string_view>

#include "console/numbers/number_text.hpp"

namespace boxdot {

namespace {

struct SheetPattern {
  std::string_view gap;  // printed before each dot
  int lineEndsPerRow;
  long lineLabelColumn;
  std::string_view dotLabel;
};

constexpr std::string_view dot = ".";
constexpr long lineLabelRow = 12;
constexpr long dotLabelRow = 15;
constexpr long dotLabelColumn = 10;

constexpr SheetPattern bigPenPattern{"  ", 2, 20, "Postion number "};
constexpr SheetPattern smallPenPattern{" ", 1, 10, "Position number "};

const SheetPattern& patternFor(float bigPens) {
  return bigPens == 1.0f ? bigPenPattern : smallPenPattern;
}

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

// What a spooler job needs before the first item: its name and the sheet's
// size.
SpoolerSheet describeSheet(const SheetPattern& pattern, float dotsAcross, float linesDown,
                           float bigPens) {
  SpoolerSheet sheet;
  sheet.title = "boxdot " + numberWithoutBlank(dotsAcross) + " x " + numberWithoutBlank(linesDown) +
                (bigPens == 1.0f ? " big pens" : " small pens");
  sheet.columnsPerDot = static_cast<int>(pattern.gap.size() + dot.size());
  sheet.linesPerRow = pattern.lineEndsPerRow;
  sheet.columns = passesUpTo(dotsAcross) * sheet.columnsPerDot;
  sheet.lineEnds = (1 + passesUpTo(linesDown - 1.0f)) * pattern.lineEndsPerRow;
  return sheet;
}

void sendDot(PrinterChannel& printer, const SheetPattern& pattern) {
  printer.printerWrite(pattern.gap);
  printer.printerWrite(dot);
}

void endRow(PrinterChannel& printer, const SheetPattern& pattern) {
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

void printSheet(Console& console, PrinterChannel& printer, float dotsAcross, float linesDown,
                float bigPens) {
  const SheetPattern& pattern = patternFor(bigPens);
  printer.beginSheet(describeSheet(pattern, dotsAcross, linesDown, bigPens));
  console.screen().clearScreen();
  console.present();

  // The first row goes out before any number is shown.
  countUpTo(dotsAcross, [&](float) { sendDot(printer, pattern); });
  endRow(printer, pattern);

  countUpTo(linesDown - 1.0f, [&](float rowCounter) {
    showProgress(console, lineLabelRow, pattern.lineLabelColumn, "Line number ", rowCounter);
    countUpTo(dotsAcross, [&](float dotCounter) {
      showProgress(console, dotLabelRow, dotLabelColumn, pattern.dotLabel, dotCounter);
      sendDot(printer, pattern);
    });
    endRow(printer, pattern);
  });
  printer.endSheet();
}

}  // namespace boxdot
