#pragma once
// The line typed at a size prompt and what each key does to it. Pure state:
// where the line stands on the screen is readLine's business.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/screen/key_value.hpp"
#include "console/screen/text.hpp"

namespace boxdot {

inline constexpr std::size_t maxLineLength = 255;

enum class EditOutcome {
  none,         // edited, moved, or ignored without a sound
  refused,      // nothing changed; the key beeps
  finished,     // Enter: the line is done
  interrupted,  // Ctrl-C or Ctrl-Break
};

struct EditResult {
  EditOutcome outcome = EditOutcome::none;
  // The first index whose character may differ from before, when the text
  // changed; the redraw starts there.
  std::optional<std::size_t> firstChanged;
};

class LineEditor {
 public:
  // Applies one key value: a character code, or 0 and a scan code.
  EditResult applyKey(KeyValue key);

  const Text& line() const { return line_; }
  std::size_t cursorIndex() const { return cursorIndex_; }
  bool insertMode() const { return insertMode_; }

 private:
  EditResult typeChars(std::uint8_t code, std::size_t count);
  EditResult eraseFrom(std::size_t index);
  EditResult deleteAt(std::size_t index);
  void moveWordLeft();
  void moveWordRight();

  Text line_;
  std::size_t cursorIndex_ = 0;
  bool insertMode_ = false;
};

}  // namespace boxdot
