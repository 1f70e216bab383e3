#include "sheet/sheet_pattern.hpp"

namespace boxdot {

static_assert(bigPenPattern.columnsPerDot() == 3 && smallPenPattern.columnsPerDot() == 2);

const SheetPattern& sheetPatternFor(float bigPens) {
  return bigPens == 1.0f ? bigPenPattern : smallPenPattern;
}

}  // namespace boxdot
