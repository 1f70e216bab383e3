/*
 * Computes a sheet's width as dots times the pen pattern's columns per dot, plus one, in single
 * precision.
 */
#include "app/sheet_size.hpp"

#include "console/numbers/number_parse.hpp"
#include "sheet/sheet_pattern.hpp"

namespace boxdot {

float announcedWidth(float dotsAcross, float bigPens) {
  const int columnsPerDot = sheetPatternFor(bigPens).columnsPerDot();
  return toSingle(static_cast<double>(dotsAcross) * columnsPerDot + 1.0);
}

}  // namespace boxdot
