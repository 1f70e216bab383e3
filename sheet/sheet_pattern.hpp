#pragma once
// The two spacings of a sheet, as printed and as announced by the width
// message.

#include <string_view>

namespace boxdot {

struct SheetPattern {
  std::string_view gap;  // printed before each dot
  int lineEndsPerRow;
  long lineLabelColumn;  // of the line label
  std::string_view dotLabel;

  static constexpr std::string_view dot = ".";
  static constexpr std::string_view lineLabel = "Line number ";
  // The counters: the line label on its row, the dot label at its place.
  static constexpr long lineLabelRow = 12;
  static constexpr long dotLabelRow = 15;
  static constexpr long dotLabelColumn = 10;

  // Printer columns a dot takes: its gap and itself.
  constexpr int columnsPerDot() const { return static_cast<int>(gap.size() + dot.size()); }
};

// "Postion" is how the big-pen label reads; it stays as written.
inline constexpr SheetPattern bigPenPattern{"  ", 2, 20, "Postion number "};
inline constexpr SheetPattern smallPenPattern{" ", 1, 10, "Position number "};

// Big pens only for exactly 1; any other value means small pens.
const SheetPattern& sheetPatternFor(float bigPens);

}  // namespace boxdot
