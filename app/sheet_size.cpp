#include "app/sheet_size.hpp"

#include "console/numbers/number_parse.hpp"

namespace boxdot {

float announcedWidth(float dotsAcross, float bigPens) {
  const double columnsPerDot = bigPens == 1.0f ? 3.0 : 2.0;
  return toSingle(static_cast<double>(dotsAcross) * columnsPerDot + 1.0);
}

}  // namespace boxdot
