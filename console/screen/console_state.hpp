#pragma once
// The emulated 80x25 text screen: cells, cursor and colours. Pure state; it
// knows no terminal. Every rule about where text lands lives here.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/screen/text.hpp"

namespace boxdot {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;
inline constexpr int scrollingRows = 24;  // rows 1 to 24 scroll; row 25 never

// A place on the grid: row 1-25 and column 1-80 (81 where a wrap is pending).
struct CellPosition {
  int row;
  int column;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// Attribute byte: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
struct Cell {
  std::uint8_t code = 32;
  std::uint8_t attribute = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape {
  underline,  // overwrite mode: a line at the bottom of the cell
  halfBlock,  // insert mode: a block over the lower half of the cell
};

class ConsoleState {
 public:
  using Grid = std::array<Cell, screenRows * screenColumns>;

  // Omitted numbers keep their field. Out of range: error 5, nothing changes.
  void setColours(std::optional<long> foreground, std::optional<long> background);
  // Blanks every cell with the current attribute; cursor to (1, 1).
  void clearScreen();
  // Row 1-25, column 1-80, else error 5. A pending wrap is given up.
  void moveCursor(long row, long column);
  // One item under the fit rule, then a line end if asked.
  void printText(std::string_view text, bool endLine);
  // Column 1 of the next row; rows 1-24 scroll on row 24 (and 25).
  void newLine();
  // The character rule: wrap late, at column 81, then write and advance.
  void writeChar(std::uint8_t code);
  // Counts the beeps asked for; whoever shows the screen sounds them.
  void beep() { ++beeps_; }

  // Writes bytes as a teletype would, bypassing the item rules: CR to column
  // 1, LF down a row, LF on row 25 scrolls all 25 rows. Used by the report
  // that is written to standard output when that is the terminal.
  void writeTeletype(std::string_view bytes);

  const Cell& cell(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * screenColumns + (column - 1))];
  }
  const Grid& cells() const { return cells_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }  // 81: wrap pending
  CellPosition cursor() const { return {cursorRow_, cursorColumn_}; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  std::uint8_t attribute() const { return attribute_; }
  std::uint64_t beepCount() const { return beeps_; }

  bool cursorVisible = false;
  CursorShape cursorShape = CursorShape::underline;

  // Places the cursor without the range check of moveCursor; column 81 is
  // allowed (a full row). Used when the cursor must stand where a line
  // editor left it.
  void placeCursor(int row, int column);

 private:
  Cell& at(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * screenColumns + (column - 1))];
  }
  void scrollUp(int lastRow);

  Grid cells_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  std::uint8_t attribute_ = 7;
  std::uint64_t beeps_ = 0;
};

}  // namespace boxdot
