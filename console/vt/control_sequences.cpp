/*
 * Builds cursor movement and shape sequences as byte strings, without any state of its own. The
 * two move functions seed a Shortest with the absolute form, then offer it the relative ones; on
 * equal length the earlier candidate stays.
 */
#include "console/vt/control_sequences.hpp"

namespace boxdot::sequences {

std::string cursorPosition(int row, int column) {
  std::string s(csi);
  // A row of 1 is still written when a column follows: (1, 5) gives CSI 1;5H, (7, 1) gives CSI 7H.
  if (row != 1 || column != 1) s += number(row);
  if (column != 1) {
    s += ';';
    s += number(column);
  }
  s += 'H';
  return s;
}

std::string withCount(int n, char final) {
  std::string s(csi);
  if (n != 1) s += number(n);
  s += final;
  return s;
}

std::string verticalMove(int fromRow, int toRow) {
  if (fromRow == toRow) return {};
  Shortest best(withCount(toRow, 'd'));  // VPA (8.3.158)
  if (toRow > fromRow) {
    best.consider(std::string(static_cast<std::size_t>(toRow - fromRow), '\n'));
    best.consider(withCount(toRow - fromRow, 'B'));  // CUD (8.3.19)
  } else {
    std::string reverse;
    // RI takes two bytes a row, so it wins for one row (CSI A takes three) but from 7 to 5 only
    // ties CSI 5d, which stays.
    for (int i = toRow; i < fromRow; ++i) reverse += "\x1bM";
    best.consider(std::move(reverse));
    best.consider(withCount(fromRow - toRow, 'A'));  // CUU (8.3.22)
  }
  return best.take();
}

std::string horizontalMove(int fromColumn, int toColumn) {
  if (fromColumn == toColumn) return {};
  Shortest best(withCount(toColumn, 'G'));  // CHA (8.3.9)
  // One byte, so no later candidate can replace it.
  if (toColumn == 1) best.consider("\r");  // CR (8.3.15)
  if (toColumn > fromColumn) {
    best.consider(withCount(toColumn - fromColumn, 'C'));  // CUF (8.3.20)
  } else {
    best.consider(std::string(static_cast<std::size_t>(fromColumn - toColumn), '\b'));  // BS
    best.consider(withCount(fromColumn - toColumn, 'D'));  // CUB (8.3.18)
  }
  return best.take();
}

std::string cursorShapeSequence(int code) {
  std::string s(csi);
  s += number(code);
  s += " q";
  return s;
}

int decscusrOf(CursorShape shape) {
  return shape == CursorShape::halfBlock ? 2 : 4;
}

std::string linuxCursorShapeSequence(CursorShape shape) {
  std::string s(csi);
  s += shape == CursorShape::halfBlock ? "?4c" : "?2c";
  return s;
}

}  // namespace boxdot::sequences
