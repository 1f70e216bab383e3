#include "app/common/sheet_size.hpp"

#include "console/numbers/number_parse.hpp"
#include "sheet/sheet_pattern.hpp"

namespace boxdot {

float announcedWidth(float dotsAcross, PenSize pens) {
  const int columnsPerDot = sheetPatternFor(pens).columnsPerDot();
  return toSingle(static_cast<double>(dotsAcross) * columnsPerDot + 1.0);
}

}  // namespace boxdot
