// How the renderer draws each look, replayed into a libvterm terminal and
// compared cell by cell: blink, colour or none, the cursor, the bell, the
// ASCII fallback, full blocks, and entering and leaving the terminal.

#include "console/vt/renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/testing/terminal_emulator.hpp"
#include "console/vt/cp437.hpp"

namespace boxdot {
namespace {

using testing::describe;
using testing::firstDifference;
using testing::TestTerminal;

std::size_t count(std::string_view haystack, std::string_view needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++n;
  }
  return n;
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
