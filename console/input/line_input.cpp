#include "console/input/line_input.hpp"

#include <algorithm>
#include <cstdint>

#include "console/input/line_editor.hpp"
#include "termination/program_end.hpp"

namespace boxdot {

namespace {

// Where the line stands on the grid: from the start cell along its row, then
// 80 cells a row on the rows below. Rows below row 24 are reached by
// scrolling rows 1 to 24, which carries the field up with them. A field that
// starts on row 25 stays there and continues on row 24, as the grid wraps.
class InputField {
 public:
  explicit InputField(ConsoleState& screen)
      : screen_(screen),
        startColumn_(screen.cursorColumn()),
        firstRow_(screen.cursorRow()),
        nextRow_(std::min(firstRow_, scrollingRows) + 1) {}

  // The cell of `index`, scrolling first if it lies below the scrolling area.
  CellPosition reach(std::size_t index) {
    while (lineOf(index) > 0 && rowOf(lineOf(index)) > scrollingRows) scrollUp();
    const auto offset = static_cast<std::size_t>(startColumn_ - 1) + index;
    return {rowOf(lineOf(index)), static_cast<int>(offset % screenColumns) + 1};
  }

  // Writes the line from `from` on and blanks what an older, longer text
  // left behind it, in the current colours.
  void redraw(const Text& line, std::size_t from, std::size_t oldLength) {
    const std::size_t end = std::max(line.size(), oldLength);
    for (std::size_t i = from; i < end; ++i) {
      const CellPosition at = reach(i);
      screen_.placeCursor(at.row, at.column);
      screen_.writeChar(i < line.size() ? static_cast<std::uint8_t>(line[i]) : ' ');
    }
  }

  // Puts the console's position on the cell of `index`.
  void placeCursorAt(std::size_t index) {
    const CellPosition at = reach(index);
    screen_.placeCursor(at.row, at.column);
  }

 private:
  int lineOf(std::size_t index) const {
    return static_cast<int>((static_cast<std::size_t>(startColumn_ - 1) + index) / screenColumns);
  }
  int rowOf(int fieldLine) const { return fieldLine == 0 ? firstRow_ : nextRow_ + fieldLine - 1; }

  // A line end on row 24 scrolls rows 1 to 24 and leaves row 25 alone.
  void scrollUp() {
    screen_.placeCursor(scrollingRows, 1);
    screen_.newLine();
    if (firstRow_ <= scrollingRows) --firstRow_;
    --nextRow_;
  }

  ConsoleState& screen_;
  int startColumn_;
  int firstRow_;  // row of the cells from the start column to column 80
  int nextRow_;   // row of the field's second screen line
};

void showCursor(ConsoleState& screen, InputField& field, const LineEditor& editor) {
  field.placeCursorAt(editor.cursorIndex());
  screen.cursorShape = editor.insertMode() ? CursorShape::halfBlock : CursorShape::underline;
  screen.cursorVisible = true;
}

}  // namespace

Text readLine(Console& console, std::string_view prompt, bool lineEndAfter) {
  ConsoleState& screen = console.screen();
  for (char c : prompt) screen.writeChar(static_cast<std::uint8_t>(c));
  // A full row puts the field at the start of the next one.
  if (screen.cursorColumn() > screenColumns) screen.newLine();

  InputField field(screen);
  LineEditor editor;
  for (;;) {
    showCursor(screen, field, editor);
    const KeyValue key = console.waitKey();
    screen.cursorVisible = false;

    const std::size_t oldLength = editor.line().size();
    const EditResult result = editor.applyKey(key);
    if (result.firstChanged) field.redraw(editor.line(), *result.firstChanged, oldLength);

    switch (result.outcome) {
      case EditOutcome::none:
        break;
      case EditOutcome::refused:
        screen.beep();
        break;
      case EditOutcome::finished:
        field.placeCursorAt(editor.cursorIndex());
        if (lineEndAfter) screen.newLine();
        return editor.line();
      case EditOutcome::interrupted:
        field.placeCursorAt(editor.line().size());
        endOnBreak();
    }
  }
}

}  // namespace boxdot
