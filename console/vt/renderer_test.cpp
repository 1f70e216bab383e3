// The renderer's frames replayed into a libvterm terminal and compared cell
// by cell: whole frames, diffs, moves and sizes. How each look is drawn
// (attributes, cursor, fallback, blocks, entering and leaving) is
// renderer_looks_test's.

#include "console/vt/renderer.hpp"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/testing/terminal_emulator.hpp"
#include "console/vt/cp437.hpp"

namespace boxdot {
namespace {

using testing::describe;
using testing::firstDifference;
using testing::firstDifferenceAround;
using testing::TestTerminal;

// Every code and every attribute, blinking included, spread over the grid.
ConsoleState everyCodeAndColour() {
  ConsoleState s;
  for (int r = 1; r <= screenRows; ++r) {
    for (int c = 1; c <= screenColumns; ++c) {
      const int i = (r - 1) * screenColumns + (c - 1);
      // Foreground 7i mod 32 passes through all 32 values in 32 cells, because 7 and 32 share no
      // factor, while the background changes every third cell. For i = 5 that gives foreground 3
      // on background 1. Neighbouring cells thus need different pens, which keeps the pen changes
      // under test.
      s.setColours((i * 7) % 32, (i / 3) % 8);
      s.moveCursor(r, c);
      // The grid has 2000 cells, so each of the 256 codes appears at least seven times. As 256 is
      // a multiple of 32, a code meets the same foreground each time, but its background varies.
      s.writeChar(static_cast<std::uint8_t>(i % 256));
    }
  }
  s.moveCursor(12, 40);
  return s;
}

class RendererModes : public ::testing::TestWithParam<RenderOptions> {
 protected:
  // The strictest terminal of each kind: without UTF-8 one that maps all of
  // G0 in DEC special graphics, without bce one that erases to its own
  // colours.
  static TestTerminal terminal(int rows = screenRows, int columns = screenColumns) {
    const RenderOptions& o = GetParam();
    return TestTerminal(rows, columns, o.utf8, {o.backgroundErase, !o.utf8});
  }
};

INSTANTIATE_TEST_SUITE_P(Modes, RendererModes,
                         ::testing::Values(RenderOptions{true, false}, RenderOptions{true, true},
                                           RenderOptions{false, false},
                                           RenderOptions{false, true},
                                           RenderOptions{true, false, false, true},
                                           RenderOptions{false, false, false, true},
                                           RenderOptions{true, false, false, false, false},
                                           RenderOptions{false, false, false, false, false}),
                         [](const auto& mode) {
                           std::string name = mode.param.utf8 ? "utf8" : "ascii";
                           if (mode.param.noColour) {
                             name += "NoColour";
                           } else {
                             name += mode.param.trueColour ? "TrueColour" : "Palette";
                           }
                           return mode.param.backgroundErase ? name : name + "NoBce";
                         });

TEST_P(RendererModes, FullFrameShowsEveryGlyphAndColourWithoutAutoWrap) {
  const ConsoleState s = everyCodeAndColour();
  TestTerminal t = terminal();
  t.feed("\x1b[?7l");  // a terminal that does not wrap shows any reliance on it
  Renderer r(GetParam());
  t.feed(r.enterSequence() + r.frame(s, screenRows, screenColumns));
  EXPECT_EQ(firstDifference(t, s, GetParam()), "");
}

// Random changes as the screens make them: runs of one glyph or scattered
// codes in random colours, the cursor anywhere, shown or hidden.
void scribble(ConsoleState& s, std::mt19937& random) {
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // Zero runs is a valid draw: the frame then carries at most cursor changes, which covers the
  // path where all rows are skipped as equal.
  for (int run = pick(0, 6); run > 0; --run) {
    s.setColours(pick(0, 31), pick(0, 7));
    s.moveCursor(pick(1, 25), pick(1, 80));
    const int code = pick(0, 255);
    // A run may be longer than the rest of its row, so text also goes past column 80. About one
    // character in four gets its own random code; the others repeat the run's code, giving both
    // long equal stretches and isolated changes.
    for (int n = pick(1, 90); n > 0; --n) {
      s.printText(std::string(1, static_cast<char>(pick(0, 3) == 0 ? pick(0, 255) : code)),
                  false);
    }
  }
  // Column 81 is the grid's pending wrap, which the renderer has to show at column 80.
  s.placeCursor(pick(1, 25), pick(1, 81));
  s.cursorVisible = pick(0, 2) == 0;
  s.cursorShape = pick(0, 1) == 0 ? CursorShape::underline : CursorShape::halfBlock;
}

TEST_P(RendererModes, RandomChangesStayExactFrameAfterFrame) {
  std::mt19937 random(20240601);
  ConsoleState s = everyCodeAndColour();
  TestTerminal t = terminal();
  Renderer r(GetParam());
  t.feed(r.enterSequence() + r.frame(s, screenRows, screenColumns));
  for (int frame = 0; frame < 200; ++frame) {
    scribble(s, random);
    t.feed(r.frame(s, screenRows, screenColumns));
    ASSERT_EQ(firstDifference(t, s, GetParam()), "") << "after frame " << frame;
  }
}

// While the terminal has not taken a frame, the grids presented meanwhile
// are never rendered: the next frame bridges all their changes at once, and
// the terminal gets the frames only later, one after the other.
TEST_P(RendererModes, FramesMadeWhileBytesWerePendingStillEndExact) {
  std::mt19937 random(20261222);
  ConsoleState s = everyCodeAndColour();
  TestTerminal t = terminal();
  Renderer r(GetParam());
  std::string pending = r.enterSequence() + r.frame(s, screenRows, screenColumns);
  for (int burst = 0; burst < 60; ++burst) {
    for (int skipped = std::uniform_int_distribution<int>(1, 8)(random); skipped > 0; --skipped) {
      scribble(s, random);
      if (skipped % 3 == 0) s.beep();
    }
    pending += r.frame(s, screenRows, screenColumns);
    if (burst % 3 != 2) continue;  // the terminal takes nothing yet
    t.feed(pending);
    pending.clear();
    ASSERT_EQ(firstDifference(t, s, GetParam()), "") << "after burst " << burst;
  }
}

TEST_P(RendererModes, InvalidateRepaintsWhatAnotherProgramOverwrote) {
  const ConsoleState s = everyCodeAndColour();
  TestTerminal t = terminal();
  Renderer r(GetParam());
  t.feed(r.frame(s, screenRows, screenColumns));
  t.feed("\x1b[0;1;7;4m\x1b(0\x1b[Hqqqq\x1b[2J\x1b[?25h\x1b[1 q");  // a shell in between
  EXPECT_EQ(r.frame(s, screenRows, screenColumns), "");
  r.invalidate();
  t.feed(r.frame(s, screenRows, screenColumns));
  EXPECT_EQ(firstDifference(t, s, GetParam()), "");
}

TEST(Renderer, DiffFrameWritesFarFewerBytesAndStaysExact) {
  ConsoleState s = everyCodeAndColour();
  TestTerminal t(screenRows, screenColumns, true);
  Renderer r({});
  const std::string full = r.frame(s, screenRows, screenColumns);
  t.feed(full);
  EXPECT_EQ(r.frame(s, screenRows, screenColumns), "") << "nothing changed";

  // A progress display: two numbers rewritten on row 25, the cursor after them.
  s.setColours(15, 1);
  s.moveCursor(25, 10);
  s.printText("12 ", false);
  s.moveCursor(25, 30);
  s.printText("7 ", false);
  // The bytes add up to 26: 8 for the absolute move to row 25, column 10, 8 for the colours
  // (97;44), 3 for the first text, 5 for the jump to column 30 and 2 for the second text. The
  // cells between have other pens, so rewriting them is not an option.
  const std::string diff = r.frame(s, screenRows, screenColumns);
  t.feed(diff);
  EXPECT_EQ(firstDifference(t, s, {}), "");
  EXPECT_LT(diff.size(), 40u) << "full frame took " << full.size();
}

TEST(Renderer, ShortGapsAreRewrittenRatherThanJumped) {
  ConsoleState s;
  s.clearScreen();
  TestTerminal t(screenRows, screenColumns, true);
  Renderer r({});
  t.feed(r.frame(s, screenRows, screenColumns));
  s.moveCursor(5, 10);
  // The blank between the letters equals what is already shown, so the diff skips it and moveTo
  // has to get from column 11 to column 12.
  s.printText("a b", false);
  const std::string diff = r.frame(s, screenRows, screenColumns);
  t.feed(diff);
  EXPECT_EQ(firstDifference(t, s, {}), "");
  EXPECT_EQ(diff, "\x1b[5;10Ha b");  // the unchanged blank costs one byte, a move three
}

TEST(Renderer, TakesTheCheapestMoveFromWhereTheLastCellLeftTheCursor) {
  // The "from" cell is where the terminal's cursor rests before the frame, the "to" cell is the
  // one that changes, and `move` is the exact byte string expected between them.
  struct Case {
    int fromRow, fromColumn, toRow, toColumn;
    std::string_view move;
  };
  // Shortest replaces its choice only for a strictly shorter string, so on a tie the first
  // candidate wins. From column 28 to 50, CHA and CUF 22 both take five bytes and CHA is offered
  // first. From 15,28 to 12,33, CUU 3 plus CUF 5 takes eight bytes, as does CUP, and CUP stays. A
  // change in the order of candidates would therefore break these expectations without making any
  // frame longer.
  const Case cases[] = {
      {15, 28, 15, 27, "\b"},            // BS
      {15, 28, 15, 26, "\b\b"},          // cheaper than CUB
      {15, 28, 16, 1, "\n\r"},           // LF below the region's last row
      {24, 28, 25, 28, "\n"},            // onto row 25, which does not scroll
      {15, 28, 17, 28, "\n\n"},
      {15, 28, 20, 28, "\x1b[5B"},       // CUD beats five LFs
      {15, 28, 14, 28, "\x1bM"},         // RI
      {2, 28, 1, 28, "\x1bM"},           // onto row 1, which does not scroll
      {15, 28, 15, 3, "\r  "},           // CR, then two blanks rewritten
      {15, 28, 15, 31, "   "},           // the blanks between rewritten
      {15, 28, 15, 37, "\x1b[9C"},       // CUF
      {15, 28, 15, 50, "\x1b[50G"},      // CHA
      {15, 28, 3, 40, "\x1b[3;40H"},     // CUP
      {15, 28, 12, 33, "\x1b[12;33H"},
  };
  for (const Case& c : cases) {
    ConsoleState s;
    s.clearScreen();
    TestTerminal t(screenRows, screenColumns, true);
    Renderer r({});
    t.feed(r.enterSequence() + r.frame(s, screenRows, screenColumns));
    // One column to the left, because writing the 'a' advances the terminal's cursor by one.
    s.moveCursor(c.fromRow, c.fromColumn - 1);
    s.writeChar('a');  // leaves the terminal's cursor at the "from" cell
    t.feed(r.frame(s, screenRows, screenColumns));
    s.moveCursor(c.toRow, c.toColumn);
    s.writeChar('b');
    const std::string frame = r.frame(s, screenRows, screenColumns);
    t.feed(frame);
    // Both letters use the pen already set, so the frame holds the move and the letter with no SGR
    // between them.
    EXPECT_EQ(frame, std::string(c.move) + "b")
        << c.fromRow << "," << c.fromColumn << " to " << c.toRow << "," << c.toColumn;
    EXPECT_EQ(firstDifference(t, s, {}), "");
    EXPECT_EQ(t.cursor(), (std::pair{c.toRow, c.toColumn + 1}));
  }
}

TEST(Renderer, ACountingNumberCostsADigitAndABackspace) {
  ConsoleState s;
  s.setColours(7, 1);
  s.clearScreen();
  TestTerminal t(screenRows, screenColumns, true);
  Renderer r({});
  t.feed(r.enterSequence() + r.frame(s, screenRows, screenColumns));
  std::size_t total = 0;
  for (int n = 1; n <= 1200; ++n) {
    s.moveCursor(15, 10);
    s.printText("Postion number ", false);
    s.printText(" " + std::to_string(n) + " ", true);  // the cursor, hidden, goes to row 16
    const std::string frame = r.frame(s, screenRows, screenColumns);
    t.feed(frame);
    ASSERT_EQ(firstDifference(t, s, {}), "") << n;
    // Leaves out the first frame, which draws the whole text, and the multiples of ten, where more
    // than the last digit changes: 9 to 10 sends "\b10", and 19 to 20 sends "\b\b20". Otherwise
    // the cursor still stands just after the old last digit, so one backspace reaches it.
    if (n > 1 && n % 10 != 0) {
      ASSERT_EQ(frame, "\b" + std::to_string(n % 10)) << n;
    }
    total += frame.size();
  }
  // Nine frames in ten take two bytes, which leaves room under an average of three for the longer
  // carries and the first frame.
  EXPECT_LT(total, 1200u * 3);
}

TEST(Renderer, BiggerTerminalShowsTheGridTopLeftOnBlack) {
  const ConsoleState s = everyCodeAndColour();
  for (const RenderOptions options : {RenderOptions{true, false}, RenderOptions{true, true}}) {
    TestTerminal t(30, 100, true);
    // One character short of 3000, so the last cell is not written and the text cannot scroll the
    // terminal. The blue background stays set, so the erase gives black only if the pen is changed
    // before it.
    t.feed("\x1b[44m" + std::string(30 * 100 - 1, 'x'));  // what the shell left
    Renderer r(options);
    t.feed(r.frame(s, 30, 100));
    EXPECT_EQ(firstDifference(t, s, options), "");
    EXPECT_EQ(firstDifferenceAround(t, 30, 100, options), "");
  }
}

// GNU screen has no bce: cells are never erased there, but written as
// blanks in their colours, the grid's, the black around it and the size
// message's.
TEST(Renderer, WithoutBackgroundEraseEveryCellIsWrittenInItsColours) {
  RenderOptions options;
  options.backgroundErase = false;
  const ConsoleState s = everyCodeAndColour();
  TestTerminal t(30, 100, true, {false, false});
  t.feed("\x1b[44m" + std::string(30 * 100 - 1, 'x'));  // what the shell left
  Renderer r(options);
  std::string bytes = r.frame(s, 30, 100);
  t.feed(bytes);
  EXPECT_EQ(firstDifference(t, s, options), "");
  EXPECT_EQ(firstDifferenceAround(t, 30, 100, options), "");

  t.resize(24, 80);
  const std::string message = r.frame(s, 24, 80);
  t.feed(message);
  bytes += message;
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(describe(t.cell(row, column).bg, true), "index 0") << row << "," << column;
    }
  }
  EXPECT_EQ(t.rowText(2, 40), "make it larger, or press Esc to leave." + std::string(2, ' '));
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos);
}

TEST(Renderer, TooSmallTerminalShowsTheSizeNeededThenRepaintsWhenGrown) {
  ConsoleState s = everyCodeAndColour();
  TestTerminal t(24, 80, true);
  Renderer r({});
  t.feed(r.frame(s, 24, 80));
  EXPECT_EQ(t.rowText(1, 80) + t.rowText(2, 80),
            "boxdot needs a terminal of 80 columns and 25 rows; this one has 80 x 24. Please "
            "make it larger, or press Esc to leave." +
                std::string(42, ' '));
  EXPECT_FALSE(t.cursorVisible);
  s.beep();
  EXPECT_EQ(r.frame(s, 24, 80), "\a") << "the message stands; beeps still sound";

  // Narrower still: the message is wrapped by words to fit.
  t.resize(10, 30);
  t.feed(r.frame(s, 10, 30));
  EXPECT_EQ(t.rowText(1, 30), "boxdot needs a terminal of 80 ");
  EXPECT_EQ(t.rowText(3, 30), "has 30 x 10. Please make it   ");
  EXPECT_EQ(t.rowText(4, 30), "larger, or press Esc to leave.");
  EXPECT_EQ(t.rowText(5, 30), std::string(30, ' '));

  // The size is never broken over two lines.
  t.resize(20, 70);
  t.feed(r.frame(s, 20, 70));
  EXPECT_EQ(t.rowText(1, 70),
            "boxdot needs a terminal of 80 columns and 25 rows; this one has" + std::string(7, ' '));
  EXPECT_EQ(t.rowText(2, 54), "70 x 20. Please make it larger, or press Esc to leave.");

  t.resize(25, 80);
  t.feed(r.frame(s, 25, 80));
  EXPECT_EQ(firstDifference(t, s, {}), "");
}

TEST(Renderer, TinyTerminalGetsWhatFitsOfTheMessage) {
  TestTerminal t(2, 6, true);
  Renderer r({});
  t.feed(r.frame(ConsoleState{}, 2, 6));
  EXPECT_EQ(t.rowText(1, 6), "boxdot");
  // "needs a" would take seven columns, so the line ends after "needs". Further lines are dropped
  // because the terminal has two rows.
  EXPECT_EQ(t.rowText(2, 6), "needs ");
}

// Left at the size message, the shell goes on under the message, not where
// the hidden grid has its cursor; once grown, at the grid's cursor again.
TEST(Renderer, LeftAtTheSizeMessageTheCursorStandsUnderIt) {
  ConsoleState s;
  s.moveCursor(25, 1);
  TestTerminal t(24, 80, true);
  Renderer r({});
  t.feed(r.frame(s, 24, 80));
  t.feed(r.leaveSequence(s, 0));
  EXPECT_EQ(t.cursor(), std::make_pair(3, 1));
  EXPECT_TRUE(t.cursorVisible);

  t.resize(25, 80);
  t.feed(r.frame(s, 25, 80));
  t.feed(r.leaveSequence(s, 0));
  EXPECT_EQ(t.cursor(), std::make_pair(25, 1));
}

}  // namespace
}  // namespace boxdot
