#pragma once
// Code page 437 double-line box drawing, for the framed screens.

#include "console/screen/text.hpp"

namespace boxdot::box {

inline constexpr long topLeft = 201;      // ╔
inline constexpr long topRight = 187;     // ╗
inline constexpr long bottomLeft = 200;   // ╚
inline constexpr long bottomRight = 188;  // ╝
inline constexpr long horizontal = 205;   // ═
inline constexpr long vertical = 186;     // ║
inline constexpr long fullBlock = 219;    // █, for shadows

// A border row: a corner, `innerWidth` double lines, the other corner.
inline Text borderRow(long left, long right, long innerWidth) {
  return joinText(joinText(charFromCode(left), repeatChar(innerWidth, horizontal)),
                  charFromCode(right));
}

// A text between two double verticals.
inline Text framedRow(const Text& inside) {
  return joinText(joinText(charFromCode(vertical), inside), charFromCode(vertical));
}

}  // namespace boxdot::box
