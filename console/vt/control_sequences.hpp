#pragma once
// The control sequences the renderer writes (ECMA-48 and the terminals'
// own), each the shortest form of itself. They remember nothing of what the
// terminal shows: that is the renderer's.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "console/screen/console_state.hpp"

namespace boxdot::sequences {

// ECMA-48 Control Sequence Introducer.
inline constexpr std::string_view csi = "\x1b[";

inline std::string number(int n) { return std::to_string(n); }

// CUP, CSI row ; column H (ECMA-48 8.3.21), omitting parameters that are 1.
std::string cursorPosition(int row, int column);

// A control sequence with one numeric parameter, omitted when it is 1.
std::string withCount(int n, char final);

// Keeps the shortest of the byte strings it is given.
class Shortest {
 public:
  explicit Shortest(std::string first) : best_(std::move(first)) {}
  void consider(std::string candidate) {
    if (candidate.size() < best_.size()) best_ = std::move(candidate);
  }
  std::size_t size() const { return best_.size(); }
  std::string take() { return std::move(best_); }

 private:
  std::string best_;
};

// Moves the cursor `rows` down (positive) or up within the scroll region
// (rows 1-25), keeping its column. LF (ECMA-48 8.3.74) and RI (ESC M,
// 8.3.104) scroll only at the region's last and first row, which a move
// inside the grid never starts from in that direction.
std::string verticalMove(int fromRow, int toRow);

// Moves the cursor within its row without writing anything.
std::string horizontalMove(int fromColumn, int toColumn);

// DECSCUSR, CSI Ps SP q: the cursor's shape.
std::string cursorShapeSequence(int code);

// The DECSCUSR code of a shape: terminals have no half block, so insert
// mode shows a steady block (2), overwrite a steady underline (4).
int decscusrOf(CursorShape shape);

// The Linux console ignores DECSCUSR but has a true half block: its own
// CSI ? Ps c, 4 the lower half, 2 an underline.
std::string linuxCursorShapeSequence(CursorShape shape);

}  // namespace boxdot::sequences
