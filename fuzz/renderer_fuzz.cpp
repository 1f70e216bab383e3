// Renderer against a real terminal emulator (libvterm): fuzzed grids, frame
// sequences, resizes and other programs' output in between. After every
// frame on a terminal of at least 80x25 the emulator shows exactly the grid,
// cursor included, and black blanks around it; a frame of an unchanged grid
// is empty; bells sound when beeps were asked for, and never more of them;
// the leave sequence shows the cursor where the grid has it and keeps the
// cells.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "console/screen/console_state.hpp"
#include "console/vt/renderer.hpp"
#include "console/testing/terminal_emulator.hpp"
#include "fuzz/fuzz_check.hpp"

namespace boxdot {
namespace {

using testing::firstDifference;
using testing::firstDifferenceAround;
using testing::TestTerminal;

struct TerminalSize {
  int rows, columns;                  // the emulator's
  int reportedRows, reportedColumns;  // what the renderer is told; 0: unknown
};
constexpr TerminalSize sizes[] = {
    {25, 80, 25, 80}, {30, 100, 30, 100}, {24, 80, 24, 80}, {10, 30, 10, 30},
    {26, 81, 26, 81}, {2, 6, 2, 6},       {25, 80, 0, 0},   {40, 132, 40, 132},
};

// What another program may leave on the terminal between two frames.
constexpr std::string_view otherOutput[] = {
    "\x1b[0;1;7;4m", "\x1b(0",   "\x1b(B",        "\x1b[H",           "qqqq",     "\x1b[2J",
    "\x1b[?25h",     "\x1b[1 q", "\x1b[5;10r",    "\x1b[44m",         "text\r\n", "\x1b[?25l",
    "\x1b[?7l",      "\x1b[?7h", "\x1b[28;90Hzz", "\x1b[38;2;1;2;3m", "\x1b[5m",  "\xe2\x96\x88",
};

// A terminal resets its scroll region on a resize (xterm, VTE); libvterm
// keeps it, and a region below the new last row makes it overrun a buffer.
void resize(TestTerminal& t, const TerminalSize& size) {
  t.resize(size.rows, size.columns);
  t.feed("\x1b[r");
}

bool showsGrid(const TerminalSize& size) {
  return size.reportedRows <= 0 || (size.rows >= screenRows && size.columns >= screenColumns);
}

void checkShown(const TestTerminal& t, const ConsoleState& s, const TerminalSize& size,
                const RenderOptions& options) {
  if (!showsGrid(size)) return;
  if (const std::string d = firstDifference(t, s, options); !d.empty()) {
    fuzz::fail("the terminal shows the grid: " + d);
  }
  if (const std::string d = firstDifferenceAround(t, size.rows, size.columns, options);
      !d.empty()) {
    fuzz::fail("black blanks around the grid: " + d);
  }
}

}  // namespace
}  // namespace boxdot

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace boxdot;
  fuzz::Choices in(data, size);
  const std::uint8_t flags = in.byte();
  RenderOptions options{(flags & 1) != 0, (flags & 2) != 0};
  options.backgroundErase = (flags & 8) == 0;
  TerminalSize terminalSize = sizes[0];
  // The strictest terminal of its kind: all of G0 mapped, no bce where asked.
  TestTerminal t(terminalSize.rows, terminalSize.columns, options.utf8,
                 {options.backgroundErase, !options.utf8});
  if ((flags & 4) != 0) t.feed("\x1b[?7l");  // no auto-wrap: any reliance on it shows
  Renderer r(options);
  ConsoleState s;
  t.feed(r.enterSequence());
  std::uint64_t beepsAtFrame = 0;

  auto frame = [&] {
    const int bellsBefore = t.bells;
    t.feed(r.frame(s, terminalSize.reportedRows, terminalSize.reportedColumns));
    const auto owed = static_cast<int>(s.beepCount() - beepsAtFrame);
    const int rung = t.bells - bellsBefore;
    fuzz::check((rung > 0) == (owed > 0) && rung <= owed, "bells sound for beeps, never more");
    beepsAtFrame = s.beepCount();
    checkShown(t, s, terminalSize, options);
    fuzz::check(r.frame(s, terminalSize.reportedRows, terminalSize.reportedColumns).empty(),
                "an unchanged grid sends nothing");
  };

  for (int op = 0; op < 64 && !in.empty(); ++op) {
    switch (in.byte() % 10) {
      case 0: {  // a run of characters, wrapping late and scrolling
        s.setColours(in.pick(0, 31), in.pick(0, 7));
        s.moveCursor(in.pick(1, screenRows), in.pick(1, screenColumns));
        const auto code = static_cast<std::uint8_t>(in.byte());
        const bool scattered = (code & 1) != 0;
        for (int n = in.pick(1, 200); n > 0; --n) {
          s.writeChar(scattered ? in.byte() : code);
        }
        break;
      }
      case 1:  // one cell, any code in any attribute
        s.setColours(in.pick(0, 31), in.pick(0, 15));
        s.moveCursor(in.pick(1, screenRows), in.pick(1, screenColumns));
        s.writeChar(in.byte());
        break;
      case 2:
        s.setColours(in.pick(0, 31), in.pick(0, 7));
        s.clearScreen();
        break;
      case 3:
        for (int n = in.pick(1, 30); n > 0; --n) s.newLine();
        break;
      case 4: {
        std::string text;
        for (int n = in.pick(0, 40); n > 0; --n) text += static_cast<char>(in.byte());
        const std::uint8_t how = in.byte();
        if ((how & 2) != 0) {
          s.writeTeletype(text);
        } else {
          s.printText(text, (how & 1) != 0);
        }
        break;
      }
      case 5:
        s.placeCursor(in.pick(1, screenRows), in.pick(1, screenColumns + 1));
        s.cursorVisible = (in.byte() & 1) != 0;
        s.cursorShape = (in.byte() & 1) != 0 ? CursorShape::halfBlock : CursorShape::underline;
        break;
      case 6:
        for (int n = in.pick(1, 3); n > 0; --n) s.beep();
        break;
      case 7:
        terminalSize = sizes[in.index(std::size(sizes))];
        resize(t, terminalSize);
        r.invalidate();  // as the terminal device does on SIGWINCH
        break;
      case 8:  // another program wrote; the renderer is told to forget
        for (int n = in.pick(1, 6); n > 0; --n) {
          t.feed(otherOutput[in.index(std::size(otherOutput))]);
        }
        r.invalidate();
        break;
      default: frame(); break;
    }
  }
  if (!showsGrid(terminalSize)) {
    terminalSize = sizes[0];
    resize(t, terminalSize);
    r.invalidate();
  }
  frame();

  t.feed(r.leaveSequence(s, 4));
  ConsoleState left = s;
  left.cursorVisible = true;
  left.cursorShape = CursorShape::underline;  // DECSCUSR 4, a steady underline
  if (const std::string d = firstDifference(t, left, options); !d.empty()) {
    fuzz::fail("leaving keeps the cells and shows the cursor: " + d);
  }
  return 0;
}
