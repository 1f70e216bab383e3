/*
 * Chooses a sheet's spacing from the pen-size setting and checks at compile time that dots take 3
 * or 2 columns.
 */
#include "sheet/sheet_pattern.hpp"

namespace boxdot {

static_assert(bigPenPattern.columnsPerDot() == 3 && smallPenPattern.columnsPerDot() == 2);

PenSize penSizeFor(float bigPens) { return bigPens == 1.0f ? PenSize::big : PenSize::small; }

const SheetPattern& sheetPatternFor(PenSize pens) {
  return pens == PenSize::big ? bigPenPattern : smallPenPattern;
}

}  // namespace boxdot
