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
  std::string_view penName;  // in a spooler job's title
  // The width message's opening and its column; the two differ in their
  // first word and both stand as written.
  std::string_view widthMessage;
  long widthMessageColumn;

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
inline constexpr SheetPattern bigPenPattern{"  ", 2, 20, "Postion number ", "big pens",
                                            "Your pig pens will be ", 12};
inline constexpr SheetPattern smallPenPattern{" ", 1, 10, "Position number ", "small pens",
                                              "You pig pens will be ", 10};

enum class PenSize { big, small };

// The pen-size setting as the screens keep it: big pens only for exactly 1,
// any other value means small pens.
PenSize penSizeFor(float bigPens);
const SheetPattern& sheetPatternFor(PenSize pens);

}  // namespace boxdot
