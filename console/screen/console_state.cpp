/*
 * Keeps the cursor, the current attribute and the cells in step as text is written. Characters go
 * in at the cursor in the current colours, and a filled row leaves the cursor at column 81 until
 * the next write wraps it. Item printing wraps through newLine, which scrolls rows 1 to 24;
 * teletype output does its own wrapping and scrolls all 25.
 */
#include "console/screen/console_state.hpp"

#include <algorithm>

#include "termination/run_time_error.hpp"

namespace boxdot {

void ConsoleState::setColours(std::optional<long> foreground, std::optional<long> background) {
  if ((foreground && (*foreground < 0 || *foreground > 31)) ||
      (background && (*background < 0 || *background > 15))) {
    raiseFatalError(error::illegalFunctionCall);
  }
  // Stored only after both values have passed, so a bad background cannot leave a new foreground
  // behind. Foreground 20 on background 9 gives 128 + 16 + 4 = 148.
  if (foreground) foreground_ = static_cast<int>(*foreground);
  if (background) background_ = static_cast<int>(*background);
  // 16-31 is the blinking form of 0-15; backgrounds 8-15 show as 0-7.
  attribute_ = static_cast<std::uint8_t>((foreground_ >= 16 ? 128 : 0) + (background_ % 8) * 16 +
                                         foreground_ % 16);
}

void ConsoleState::clearScreen() {
  cells_.fill(Cell{32, attribute_});
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void ConsoleState::moveCursor(long row, long column) {
  if (row < 1 || row > screenRows || column < 1 || column > screenColumns) {
    raiseFatalError(error::illegalFunctionCall);
  }
  cursorRow_ = static_cast<int>(row);
  cursorColumn_ = static_cast<int>(column);
}

void ConsoleState::placeCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, screenRows);
  cursorColumn_ = std::clamp(column, 1, screenColumns + 1);
}

void ConsoleState::printText(std::string_view text, bool endLine) {
  // Cells left on the row, the cursor's own included: 10 at column 71, 0 at column 81. An item
  // starting in column 1 is not moved, so one longer than 80 runs on through writeChar.
  const auto left = static_cast<std::size_t>(screenColumns + 1 - cursorColumn_);
  if (cursorColumn_ != 1 && text.size() > left) newLine();
  for (char c : text) writeChar(static_cast<std::uint8_t>(c));
  if (endLine) newLine();
}

void ConsoleState::newLine() {
  cursorColumn_ = 1;
  // Stepping from row 25 to row 24 first makes the next test scroll, and row 25 keeps its text.
  if (cursorRow_ == screenRows) cursorRow_ = scrollingRows;
  if (cursorRow_ == scrollingRows) {
    scrollUp(scrollingRows);
  } else {
    ++cursorRow_;
  }
}

void ConsoleState::writeChar(std::uint8_t code) {
  if (cursorColumn_ > screenColumns) newLine();
  at(cursorRow_, cursorColumn_) = Cell{code, attribute_};
  ++cursorColumn_;
}

void ConsoleState::writeTeletype(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\r') {
      cursorColumn_ = 1;
    } else if (c == '\n') {
      if (cursorRow_ == screenRows) {
        scrollUp(screenRows);
      } else {
        ++cursorRow_;
      }
    } else {
      if (cursorColumn_ > screenColumns) {
        cursorColumn_ = 1;
        if (cursorRow_ == screenRows) {
          scrollUp(screenRows);
        } else {
          ++cursorRow_;
        }
      }
      at(cursorRow_, cursorColumn_) = Cell{static_cast<std::uint8_t>(c), attribute_};
      ++cursorColumn_;
    }
  }
}

// Moves rows 2..lastRow up one row; lastRow becomes blank.
void ConsoleState::scrollUp(int lastRow) {
  const auto begin = cells_.begin();
  // The ranges overlap; a forward copy is sound because the destination begins before the source.
  std::copy(begin + screenColumns, begin + lastRow * screenColumns, begin);
  std::fill(begin + (lastRow - 1) * screenColumns, begin + lastRow * screenColumns,
            Cell{32, attribute_});
}

}  // namespace boxdot
