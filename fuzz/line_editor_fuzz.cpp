// Line editor: fuzzed key sequences. After every key the line holds at most
// 255 characters, the cursor index stands within it, and only codes that can
// be typed are in it; a refused key changes nothing; the first changed index
// is reported whenever the text changed, with the text before it untouched;
// a character key types itself at the cursor, refused only when the line
// would pass 255.

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/input/line_editor.hpp"
#include "console/screen/scan_codes.hpp"
#include "fuzz/fuzz_check.hpp"

namespace boxdot {
namespace {

// The control codes that go into the line as characters.
bool isTypedControl(std::uint8_t code) {
  switch (code) {
    case 1:
    case 4:
    case 15:
    case 16:
    case 17:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26: return true;
    default: return false;
  }
}

// The next key value: a byte is that character; 0 and a byte an extended
// key; 0xFE and a byte no key (a quarter of the bytes), or 0xFE.
KeyValue nextKey(fuzz::Choices& in) {
  const std::uint8_t b = in.byte();
  if (b == 0) return KeyValue::extended(in.byte());
  if (b != 0xFE) return KeyValue::character(b);
  return in.byte() % 4 == 0 ? KeyValue{} : KeyValue::character(0xFE);
}

void checkState(const LineEditor& editor) {
  fuzz::check(editor.line().size() <= maxLineLength, "the line holds at most 255 characters");
  fuzz::check(editor.cursorIndex() <= editor.line().size(), "the cursor index is within the line");
  for (char c : editor.line()) {
    const auto code = static_cast<std::uint8_t>(c);
    fuzz::check(code >= 32 || isTypedControl(code), "the line holds only codes that can be typed");
  }
}

}  // namespace
}  // namespace boxdot

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace boxdot;
  fuzz::Choices in(data, size);
  LineEditor editor;
  while (!in.empty()) {
    const KeyValue key = nextKey(in);
    const Text before = editor.line();
    const std::size_t cursorBefore = editor.cursorIndex();
    const bool insertBefore = editor.insertMode();
    const EditResult result = editor.applyKey(key);
    checkState(editor);
    const Text& after = editor.line();

    // Right switches insert mode off before it acts, also when the blank it
    // types at the end of a full line is refused.
    const bool right = key == KeyValue::character(0x1c) || key == KeyValue::extended(scan::right);
    if (result.outcome == EditOutcome::refused) {
      fuzz::check(after == before && editor.cursorIndex() == cursorBefore &&
                      (editor.insertMode() == insertBefore || (right && !editor.insertMode())),
                  "a refused key changes nothing");
    }
    if (result.firstChanged) {
      const std::size_t first = *result.firstChanged;
      fuzz::check(first <= before.size() && first <= after.size(),
                  "the first changed index is within both lines");
      fuzz::check(after.compare(0, first, before, 0, first) == 0,
                  "nothing before the first changed index changed");
    } else {
      fuzz::check(after == before, "a change of the text reports where it starts");
    }

    const bool character = key.isCharacter() && key.code() >= 32;
    if (character) {
      const bool full =
          insertBefore ? before.size() == maxLineLength : cursorBefore == maxLineLength;
      if (full) {
        fuzz::check(result.outcome == EditOutcome::refused, "a character past 255 is refused");
      } else {
        fuzz::check(result.outcome == EditOutcome::none &&
                        editor.cursorIndex() == cursorBefore + 1 && static_cast<std::uint8_t>(after[cursorBefore]) == key.code() &&
                        after.size() == (insertBefore ? before.size() + 1
                                                      : std::max(before.size(), cursorBefore + 1)),
                    "a character goes in at the cursor");
        fuzz::check(insertBefore
                        ? after.compare(cursorBefore + 1, Text::npos, before, cursorBefore) == 0
                        : after.compare(cursorBefore + 1, Text::npos, before,
                                        std::min(before.size(), cursorBefore + 1)) == 0,
                    "the rest of the line stays");
      }
    }
  }
  return 0;
}
