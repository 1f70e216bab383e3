// One file on purpose: every renderer test replays bytes into the same
// libvterm terminal and shares its cell-by-cell comparison.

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
      s.setColours((i * 7) % 32, (i / 3) % 8);
      s.moveCursor(r, c);
      s.writeChar(static_cast<std::uint8_t>(i % 256));
    }
  }
  s.moveCursor(12, 40);
  return s;
}

std::size_t count(std::string_view haystack, std::string_view needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++n;
  }
  return n;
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
  for (int run = pick(0, 6); run > 0; --run) {
    s.setColours(pick(0, 31), pick(0, 7));
    s.moveCursor(pick(1, 25), pick(1, 80));
    const int code = pick(0, 255);
    for (int n = pick(1, 90); n > 0; --n) {
      s.printText(std::string(1, static_cast<char>(pick(0, 3) == 0 ? pick(0, 255) : code)),
                  false);
    }
  }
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
  s.printText("a b", false);
  const std::string diff = r.frame(s, screenRows, screenColumns);
  t.feed(diff);
  EXPECT_EQ(firstDifference(t, s, {}), "");
  EXPECT_EQ(diff, "\x1b[5;10Ha b");  // the unchanged blank costs one byte, a move three
}

TEST(Renderer, TakesTheCheapestMoveFromWhereTheLastCellLeftTheCursor) {
  struct Case {
    int fromRow, fromColumn, toRow, toColumn;
    std::string_view move;
  };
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
    s.moveCursor(c.fromRow, c.fromColumn - 1);
    s.writeChar('a');  // leaves the terminal's cursor at the "from" cell
    t.feed(r.frame(s, screenRows, screenColumns));
    s.moveCursor(c.toRow, c.toColumn);
    s.writeChar('b');
    const std::string frame = r.frame(s, screenRows, screenColumns);
    t.feed(frame);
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
    if (n > 1 && n % 10 != 0) {
      ASSERT_EQ(frame, "\b" + std::to_string(n % 10)) << n;
    }
    total += frame.size();
  }
  EXPECT_LT(total, 1200u * 3);
}

TEST(Renderer, BiggerTerminalShowsTheGridTopLeftOnBlack) {
  const ConsoleState s = everyCodeAndColour();
  for (const RenderOptions options : {RenderOptions{true, false}, RenderOptions{true, true}}) {
    TestTerminal t(30, 100, true);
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
  EXPECT_EQ(t.rowText(2, 40), "make it larger." + std::string(25, ' '));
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
            "make it larger." +
                std::string(65, ' '));
  EXPECT_FALSE(t.cursorVisible);
  s.beep();
  EXPECT_EQ(r.frame(s, 24, 80), "\a") << "the message stands; beeps still sound";

  // Narrower still: the message is wrapped by words to fit.
  t.resize(10, 30);
  t.feed(r.frame(s, 10, 30));
  EXPECT_EQ(t.rowText(1, 30), "boxdot needs a terminal of 80 ");
  EXPECT_EQ(t.rowText(3, 30), "has 30 x 10. Please make it   ");
  EXPECT_EQ(t.rowText(4, 30), "larger.                       ");
  EXPECT_EQ(t.rowText(5, 30), std::string(30, ' '));

  // The size is never broken over two lines.
  t.resize(20, 70);
  t.feed(r.frame(s, 20, 70));
  EXPECT_EQ(t.rowText(1, 70),
            "boxdot needs a terminal of 80 columns and 25 rows; this one has" + std::string(7, ' '));
  EXPECT_EQ(t.rowText(2, 31), "70 x 20. Please make it larger.");

  t.resize(25, 80);
  t.feed(r.frame(s, 25, 80));
  EXPECT_EQ(firstDifference(t, s, {}), "");
}

TEST(Renderer, TinyTerminalGetsWhatFitsOfTheMessage) {
  TestTerminal t(2, 6, true);
  Renderer r({});
  t.feed(r.frame(ConsoleState{}, 2, 6));
  EXPECT_EQ(t.rowText(1, 6), "boxdot");
  EXPECT_EQ(t.rowText(2, 6), "needs ");
}

TEST(Renderer, BlinkGoesOnAndOffWithTheAttribute) {
  ConsoleState s;
  s.clearScreen();
  TestTerminal t(screenRows, screenColumns, true);
  Renderer r({});
  for (const long foreground : {20L, 4L, 31L, 15L}) {  // 16-31 blink
    s.setColours(foreground, 1);
    s.moveCursor(3, 3);
    s.printText("AB", false);
    t.feed(r.frame(s, screenRows, screenColumns));
    EXPECT_EQ(firstDifference(t, s, {}), "") << foreground;
    EXPECT_EQ(t.cell(3, 4).attrs.blink != 0, foreground >= 16);
  }
}

// The parameters of every SGR sequence in `bytes`, in order.
std::vector<std::string> sgrParameters(std::string_view bytes) {
  std::vector<std::string> found;
  for (auto at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const auto end = bytes.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ`abcdefghijklmnopqrstuvwxyz{|}~",
                                         at + 2);
    if (end == std::string_view::npos || bytes[end] != 'm') continue;
    std::string_view list = bytes.substr(at + 2, end - at - 2);
    while (!list.empty()) {
      const auto semicolon = std::min(list.find(';'), list.size());
      found.emplace_back(list.substr(0, semicolon));
      list.remove_prefix(std::min(semicolon + 1, list.size()));
    }
  }
  return found;
}

TEST(Renderer, NoColourSendsNoColourAndShowsBrightForegroundsAsBold) {
  ConsoleState s;
  s.setColours(15, 4);
  s.clearScreen();
  s.moveCursor(4, 26);
  s.printText("TITLE", false);
  s.setColours(7, 1);
  s.printText(" plain", false);
  s.setColours(31, 1);  // bright and blinking
  s.printText("!", false);
  s.cursorVisible = true;
  for (const bool utf8 : {true, false}) {
    RenderOptions options;
    options.utf8 = utf8;
    options.trueColour = true;  // COLORTERM says nothing against NO_COLOR
    options.noColour = true;
    TestTerminal t(screenRows, screenColumns, utf8);
    Renderer r(options);
    const std::string bytes = r.frame(s, screenRows, screenColumns);
    t.feed(bytes);
    EXPECT_EQ(firstDifference(t, s, options), "");
    EXPECT_TRUE(t.cell(4, 26).attrs.bold);
    EXPECT_FALSE(t.cell(4, 32).attrs.bold);
    EXPECT_TRUE(t.cell(4, 37).attrs.bold && t.cell(4, 37).attrs.blink);
    EXPECT_EQ(describe(t.cell(1, 1).bg, true), "default");
    for (const std::string& p : sgrParameters(bytes)) {
      EXPECT_TRUE(p == "0" || p == "1" || p == "22" || p == "5" || p == "25" || p == "7" ||
                  p == "27")
          << "SGR " << p;
    }
  }
}

TEST(Renderer, CursorShowsVisibilityShapeAndPendingWrap) {
  ConsoleState s;
  s.clearScreen();
  TestTerminal t(screenRows, screenColumns, true);
  Renderer r({});
  t.feed(r.frame(s, screenRows, screenColumns));
  EXPECT_FALSE(t.cursorVisible);

  s.moveCursor(7, 75);
  s.printText("abcdef", false);  // fills the row to column 80: wrap pending
  s.cursorVisible = true;
  t.feed(r.frame(s, screenRows, screenColumns));
  EXPECT_EQ(t.cursor(), (std::pair{7, 80}));
  EXPECT_TRUE(t.cursorVisible);
  EXPECT_EQ(t.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);

  s.cursorShape = CursorShape::halfBlock;
  t.feed(r.frame(s, screenRows, screenColumns));
  EXPECT_EQ(t.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);

  s.cursorVisible = false;
  t.feed(r.frame(s, screenRows, screenColumns));
  EXPECT_FALSE(t.cursorVisible);
  EXPECT_EQ(firstDifference(t, s, {}), "");
}

TEST(Renderer, LinuxConsoleTakesTheShapeFromItsOwnSequence) {
  ConsoleState s;
  s.cursorVisible = true;
  RenderOptions options;
  options.linuxConsole = true;
  Renderer r(options);
  const std::string underline = r.frame(s, screenRows, screenColumns);
  EXPECT_EQ(count(underline, "\x1b[?2c"), 1u);
  s.cursorShape = CursorShape::halfBlock;
  const std::string halfBlock = r.frame(s, screenRows, screenColumns);
  EXPECT_EQ(count(halfBlock, "\x1b[?4c"), 1u);
  EXPECT_EQ(count(underline + halfBlock, " q"), 0u) << "no DECSCUSR";
  EXPECT_EQ(r.frame(s, screenRows, screenColumns), "") << "the shape is remembered";
}

TEST(Renderer, OneBellPerFrameWhateverTheBeepsSinceTheLast) {
  ConsoleState s;
  TestTerminal t(screenRows, screenColumns, true);
  Renderer r({});
  for (int i = 0; i < 1000; ++i) s.beep();  // a paste of refused keys
  t.feed(r.frame(s, screenRows, screenColumns));
  EXPECT_EQ(t.bells, 1);
  t.feed(r.frame(s, screenRows, screenColumns));
  EXPECT_EQ(t.bells, 1) << "nothing owed";
  s.beep();
  EXPECT_EQ(count(r.frame(s, screenRows, screenColumns), "\a"), 1u);
}

TEST(Renderer, AsciiFallbackDrawsBoxesWithOneSwitchOfGraphicsSet) {
  ConsoleState s;
  s.setColours(15, 1);
  s.clearScreen();
  s.moveCursor(2, 2);
  s.printText(joinText(charFromCode(201), joinText(repeatChar(30, 205), charFromCode(187))), false);
  s.setColours(4, 1);
  s.moveCursor(3, 2);
  s.printText("\xdb\xdb caf\x82", false);  // two full blocks and "café"
  TestTerminal t(screenRows, screenColumns, false);
  Renderer r({false, false});
  const std::string bytes = r.frame(s, screenRows, screenColumns);
  t.feed(bytes);
  EXPECT_EQ(firstDifference(t, s, {false, false}), "");
  EXPECT_EQ(t.glyph(2, 2), U'┌');
  EXPECT_EQ(t.glyph(2, 10), U'─');
  EXPECT_EQ(t.glyph(2, 33), U'┐');
  EXPECT_EQ(describe(t.cell(3, 2).bg, true), "index 1") << "the block shows in red";
  EXPECT_EQ(t.rowText(3, 8), "    cafe");
  EXPECT_EQ(count(bytes, "\x1b(0"), 1u);
  EXPECT_EQ(count(bytes, "\x1b(B"), 2u);  // at the start, then for the letters
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(),
                          [](char b) { return static_cast<unsigned char>(b) < 0x80; }));
}

// A title row without UTF-8, in a terminal that maps all of G0: the lines
// in DEC special graphics, the blanks and letters between them in ASCII.
TEST(Renderer, AsciiFallbackSwitchesToLineDrawingOnlyForTheLines) {
  ConsoleState s;
  s.setColours(15, 4);
  s.clearScreen();
  s.moveCursor(4, 26);
  s.printText(joinText(charFromCode(186), joinText(" CREATE 0+,-.", charFromCode(186))), false);
  TestTerminal t(screenRows, screenColumns, false, {true, true});
  Renderer r({false, false});
  const std::string bytes = r.frame(s, screenRows, screenColumns);
  t.feed(bytes);
  EXPECT_EQ(firstDifference(t, s, {false, false}), "");
  EXPECT_EQ(t.glyph(4, 26), U'│');
  EXPECT_EQ(t.rowText(4, 39).substr(26, 12), " CREATE 0+,-");
  EXPECT_EQ(t.glyph(4, 40), U'│');
  EXPECT_NE(bytes.find("\x1b(0x\x1b(B CREATE 0+,-.\x1b(0x"), std::string::npos)
      << ::testing::PrintToString(bytes);
}

// A full block is a blank in its colour where a background can show that
// colour: no font leaves a gap in it. Without colour a block shows in the
// terminal's foreground, but a black one (a shadow) not at all.
TEST(Renderer, FullBlockIsDrawnAsABlankInItsColourWhereThatLooksTheSame) {
  struct Case {
    RenderOptions options;
    long foreground;
    const char* glyph;
    const char* background;
    bool reverse;
  };
  RenderOptions trueColour;
  trueColour.trueColour = true;
  RenderOptions noColour;
  noColour.noColour = true;
  const Case cases[] = {
      {{}, 4, " ", "index 1", false},
      {{}, 0, " ", "index 0", false},
      {{}, 12, "\u2588", "index 1", false},  // no bright background on every terminal
      {{}, 20, "\u2588", "index 1", false},  // blinking shows only in a foreground
      {trueColour, 12, " ", "rgb 255,85,85", false},
      {noColour, 7, " ", "default", true},
      {noColour, 0, " ", "default", false},
  };
  for (const Case& c : cases) {
    ConsoleState s;
    s.setColours(c.foreground, 4);
    s.printText(charFromCode(219), false);
    TestTerminal t(screenRows, screenColumns, true);
    Renderer r(c.options);
    t.feed(r.frame(s, screenRows, screenColumns));
    EXPECT_EQ(firstDifference(t, s, c.options), "") << c.foreground;
    const VTermScreenCell cell = t.cell(1, 1);
    EXPECT_EQ(t.glyph(1, 1), testing::decodeUtf8(c.glyph)) << c.foreground;
    EXPECT_EQ(describe(cell.bg, true), c.background) << c.foreground;
    EXPECT_EQ(cell.attrs.reverse != 0, c.reverse) << c.foreground;
  }
}

TEST(Renderer, GrowRequestAsksASmallTerminalForTheGridKeepingLargerSides) {
  struct Case {
    int rows, columns;
    std::string_view bytes;
  };
  for (const Case& c : {Case{24, 80, "\x1b[8;25;80t"}, Case{25, 79, "\x1b[8;25;80t"},
                        Case{20, 132, "\x1b[8;25;132t"}, Case{50, 40, "\x1b[8;50;80t"},
                        Case{25, 80, ""}, Case{60, 200, ""}, Case{0, 0, ""}}) {
    EXPECT_EQ(Renderer::growRequest(c.rows, c.columns), c.bytes) << c.rows << "x" << c.columns;
  }
}

TEST(Renderer, EnterSetsTheScrollRegionAndLeaveHandsTheTerminalBack) {
  ConsoleState s;
  s.setColours(15, 4);
  s.clearScreen();
  s.moveCursor(25, 1);
  s.printText("bye", false);
  s.moveCursor(25, 80);
  s.writeChar(205);  // drawn last, so the fallback ends in the DEC set
  for (const bool utf8 : {true, false}) {
    TestTerminal t(30, 80, utf8);
    Renderer r({utf8, false});
    t.feed("\x1b[28Hbelow");
    t.feed(r.enterSequence());
    EXPECT_FALSE(t.cursorVisible);
    EXPECT_EQ(t.cursor(), (std::pair{1, 1}));
    t.feed("top\x1b[25H\n");  // a line end on row 25 scrolls rows 1-25 only
    EXPECT_EQ(t.rowText(28, 5), "below");
    EXPECT_EQ(t.rowText(1, 3), "   ");

    s.moveCursor(25, 4);
    t.feed(r.frame(s, 30, 80));
    t.feed(r.leaveSequence(s, 4));
    EXPECT_TRUE(t.cursorVisible);
    EXPECT_EQ(t.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_EQ(t.cursor(), (std::pair{25, 4}));
    t.feed("q\x1b[30H\n");  // the shell's text, then a line end that scrolls all 30 rows
    EXPECT_EQ(t.rowText(24, 4), "byeq");
    EXPECT_EQ(describe(t.cell(24, 4).fg, false), "default");
    EXPECT_EQ(describe(t.cell(24, 4).bg, true), "default");
    EXPECT_EQ(describe(t.cell(24, 1).bg, true), "index 1") << "the red screen is kept";
  }
}

}  // namespace
}  // namespace boxdot
