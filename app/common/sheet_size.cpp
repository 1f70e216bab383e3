/*
 * Converts dots to print columns and a limit to text, keeping no state.
 */
#include "app/common/sheet_size.hpp"

#include <charconv>

#include "console/numbers/number_parse.hpp"
#include "sheet/sheet_pattern.hpp"

namespace boxdot {

float announcedWidth(float dotsAcross, PenSize pens) {
  const int columnsPerDot = sheetPatternFor(pens).columnsPerDot();
  return toSingle(static_cast<double>(dotsAcross) * columnsPerDot + 1.0);
}

std::string limitText(float limit) {
  char text[32];
  // With no format given, to_chars writes the fewest digits that read back as the same single,
  // without a terminator; end.ptr marks the end.
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, limit);
  return std::string(text, end.ptr);
}

}  // namespace boxdot
