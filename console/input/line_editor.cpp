#include "console/input/line_editor.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/screen/scan_codes.hpp"

namespace boxdot {

namespace {

enum class Action {
  type,  // the key's own character goes into the line
  // These switch insert mode off before they act.
  finish,
  eraseLine,
  left,
  right,
  home,
  end,
  wordLeft,
  wordRight,
  eraseToEnd,
  lineFeed,  // switches insert mode off and does nothing else
  interrupt,
  // These leave insert mode as it is.
  backspace,
  deleteChar,
  tab,
  toggleInsert,
  ignore,  // no effect and no sound
  refuse,  // a beep and no effect
};

bool switchesInsertOff(Action action) {
  return action >= Action::finish && action <= Action::interrupt;
}

// What each control code does. The ones typed into the line are the codes a
// user can mean as characters; Ctrl-T has no editing job and is ignored.
constexpr std::array<Action, 32> controlActions = {
    Action::ignore,        // 0: not a key value on its own
    Action::type,          // 1 Ctrl-A
    Action::wordLeft,      // 2 Ctrl-B
    Action::interrupt,     // 3 Ctrl-C
    Action::type,          // 4 Ctrl-D
    Action::eraseToEnd,    // 5 Ctrl-E
    Action::wordRight,     // 6 Ctrl-F
    Action::refuse,        // 7 Ctrl-G
    Action::backspace,     // 8 Backspace, Ctrl-H
    Action::tab,           // 9 Tab, Ctrl-I
    Action::lineFeed,      // 10 Ctrl-J
    Action::home,          // 11 Ctrl-K
    Action::refuse,        // 12 Ctrl-L
    Action::finish,        // 13 Enter, Ctrl-M
    Action::end,           // 14 Ctrl-N
    Action::type,          // 15 Ctrl-O
    Action::type,          // 16 Ctrl-P
    Action::type,          // 17 Ctrl-Q
    Action::toggleInsert,  // 18 Ctrl-R
    Action::type,          // 19 Ctrl-S
    Action::ignore,        // 20 Ctrl-T
    Action::eraseLine,     // 21 Ctrl-U
    Action::type,          // 22 Ctrl-V
    Action::type,          // 23 Ctrl-W
    Action::type,          // 24 Ctrl-X
    Action::type,          // 25 Ctrl-Y
    Action::type,          // 26 Ctrl-Z
    Action::eraseLine,     // 27 Esc
    Action::right,         // 28 Ctrl-backslash
    Action::left,          // 29 Ctrl-]
    Action::refuse,        // 30 Ctrl-^
    Action::refuse,        // 31 Ctrl-_
};

// What an extended key (0 and a PC scan code) does.
Action extendedAction(std::uint8_t scanCode) {
  switch (scanCode) {
    case scan::ctrlBreak: return Action::interrupt;
    case scan::home: return Action::home;
    case scan::left: return Action::left;
    case scan::right: return Action::right;
    case scan::end: return Action::end;
    case scan::insert: return Action::toggleInsert;
    case scan::del: return Action::deleteChar;
    case scan::ctrlLeft: return Action::wordLeft;
    case scan::ctrlRight: return Action::wordRight;
    case scan::ctrlEnd: return Action::eraseToEnd;
    case scan::f11:
    case scan::f12:
      return Action::ignore;
    default:
      return scanCode >= scan::f1 && scanCode <= scan::f10 ? Action::ignore : Action::refuse;
  }
}

Action actionFor(KeyValue key) {
  if (key.isCharacter()) {
    return key.code() < controlActions.size() ? controlActions[key.code()] : Action::type;
  }
  if (key.isExtended()) return extendedAction(key.scanCode());
  return Action::ignore;  // no key
}

// Words are made of these only; every other code separates them.
bool isWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr EditResult refused{EditOutcome::refused, std::nullopt};
constexpr EditResult unchanged{EditOutcome::none, std::nullopt};

}  // namespace

EditResult LineEditor::applyKey(KeyValue key) {
  const Action action = actionFor(key);
  if (switchesInsertOff(action)) insertMode_ = false;
  switch (action) {
    case Action::type:
      return typeChars(key.code(), 1);
    case Action::finish:
      return {EditOutcome::finished, std::nullopt};
    case Action::eraseLine:
      cursorIndex_ = 0;
      return eraseFrom(0);
    case Action::left:
      if (cursorIndex_ > 0) --cursorIndex_;
      return unchanged;
    case Action::right:
      if (cursorIndex_ == line_.size()) return typeChars(' ', 1);
      ++cursorIndex_;
      return unchanged;
    case Action::home:
      cursorIndex_ = 0;
      return unchanged;
    case Action::end:
      cursorIndex_ = line_.size();
      return unchanged;
    case Action::wordLeft:
      moveWordLeft();
      return unchanged;
    case Action::wordRight:
      moveWordRight();
      return unchanged;
    case Action::eraseToEnd:
      return eraseFrom(cursorIndex_);
    case Action::lineFeed:
      return unchanged;
    case Action::interrupt:
      return {EditOutcome::interrupted, std::nullopt};
    case Action::backspace:
      if (cursorIndex_ == 0) return deleteAt(0);
      --cursorIndex_;
      return deleteAt(cursorIndex_);
    case Action::deleteChar:
      return deleteAt(cursorIndex_);
    case Action::tab:
      return typeChars(' ', 8 - cursorIndex_ % 8);
    case Action::toggleInsert:
      insertMode_ = !insertMode_;
      return unchanged;
    case Action::ignore:
      return unchanged;
    case Action::refuse:
      return refused;
  }
  return unchanged;
}

// Types `count` copies at the cursor, all of them or, when the line would
// pass its limit, none.
EditResult LineEditor::typeChars(std::uint8_t code, std::size_t count) {
  const std::size_t start = cursorIndex_;
  const std::size_t length = insertMode_ ? line_.size() + count
                                         : std::max(line_.size(), start + count);
  if (length > maxLineLength) return refused;
  const char c = static_cast<char>(code);
  if (insertMode_) {
    line_.insert(start, count, c);
  } else {
    line_.resize(length, c);
    std::fill_n(line_.begin() + static_cast<std::ptrdiff_t>(start), count, c);
  }
  cursorIndex_ = start + count;
  return {EditOutcome::none, start};
}

EditResult LineEditor::eraseFrom(std::size_t index) {
  if (index >= line_.size()) return unchanged;
  line_.erase(index);
  return {EditOutcome::none, index};
}

EditResult LineEditor::deleteAt(std::size_t index) {
  if (index >= line_.size()) return unchanged;
  line_.erase(index, 1);
  return {EditOutcome::none, index};
}

void LineEditor::moveWordLeft() {
  std::size_t i = cursorIndex_;
  while (i > 0 && !isWordChar(line_[i - 1])) --i;
  while (i > 0 && isWordChar(line_[i - 1])) --i;
  cursorIndex_ = i;
}

void LineEditor::moveWordRight() {
  std::size_t i = cursorIndex_;
  while (i < line_.size() && isWordChar(line_[i])) ++i;
  while (i < line_.size() && !isWordChar(line_[i])) ++i;
  cursorIndex_ = i;
}

}  // namespace boxdot
