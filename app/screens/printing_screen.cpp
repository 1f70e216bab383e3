/*
 * Shows a sheet's progress by drawing the row and dot counters at places taken from its pattern
 * and presenting the screen after every change.
 */
#include "app/screens/printing_screen.hpp"

#include "console/numbers/number_text.hpp"

namespace boxdot {

void ScreenProgress::sheetStarted(const SheetPattern& pattern) {
  // Kept by address: the pattern must outlive the row and dot calls that follow.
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
  screen.printText(label, false);
  printNumber(screen, value, true);
  console_.present();
}

}  // namespace boxdot
