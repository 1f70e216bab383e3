#pragma once
// Small readers for tests of screen logic.

#include <ostream>
#include <string>
#include <string_view>

#include "console/screen/console_state.hpp"
#include "console/screen/key_value.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

// How a failed check shows a place on the grid.
inline void PrintTo(const CellPosition& at, std::ostream* out) {
  *out << "(" << at.row << ", " << at.column << ")";
}

// How a failed check shows a key: its code, or 0 and its scan code.
inline void PrintTo(const KeyValue& key, std::ostream* out) {
  if (key.none()) *out << "(no key)";
  else if (key.isCharacter()) *out << "(" << int{key.code()} << ")";
  else *out << "(0 " << int{key.scanCode()} << ")";
}

}  // namespace boxdot

namespace boxdot::testing {

// The character codes of columns first to last of a row, as bytes.
inline std::string rowText(const ConsoleState& screen, int row, int first = 1,
                           int last = screenColumns) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text.push_back(static_cast<char>(screen.cell(row, column).code));
  }
  return text;
}

// A row as text with its trailing blanks dropped.
inline std::string trimmedRowText(const ConsoleState& screen, int row) {
  const std::string text = rowText(screen, row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// `text` `times` times over.
inline std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The number of the run-time error that `action` raises, or 0.
inline int errorRaisedBy(auto&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number;
  }
  return 0;
}

}  // namespace boxdot::testing
