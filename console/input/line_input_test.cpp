/*
 * Runs readLine on a console fed by a scripted device and checks the returned text, the cells on
 * the grid, the cursor and the beeps. A test first places the cursor and queues its keys, then
 * calls readLine, which takes them one by one until Enter returns the line or a break key throws
 * BreakStop. Each script therefore needs one of those keys. The device also records the cursor
 * shown at each wait, which the final screen can't tell. Rows and columns count from 1.
 */
#include "console/input/line_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen/scan_codes.hpp"
#include "console/testing/scripted_device.hpp"
#include "console/testing/grid_text.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

using boxdot::testing::rowText;

// The unnamed namespace keeps this apart from the helper of the same name in the line editor's
// test.
KeyValue ext(int scanCode) { return extendedKey(static_cast<std::uint8_t>(scanCode)); }
const KeyValue enter = "\r", esc = "\x1b", backspace = "\b", ctrlC = "\x03",
               home = ext(scan::home), left = ext(scan::left), insert = ext(scan::insert),
               del = ext(scan::del), up = ext(scan::up), f1 = ext(scan::f1),
               ctrlBreak = ext(scan::ctrlBreak);

// Has 54 characters, so from column 10 it ends in column 63 and the input starts in column 64.
const std::string dotsAcrossQuestion = "How long will each line be? 65 is the largest number. ";
// Has 61 characters, so from column 10 it ends in column 70. The input starts in column 71 and has
// ten cells before it wraps.
const std::string linesDownPrompt =
    "How many lines down the paper do you want? No more than 132. ";

struct CursorView {
  int row;
  int column;
  bool visible;
  CursorShape shape;
  // Lets EXPECT_EQ compare whole lists of views.
  friend bool operator==(const CursorView&, const CursorView&) = default;
};

// GoogleTest finds this by its name and argument type and uses it in failure messages. Any shape
// other than underline is printed as halfBlock.
void PrintTo(const CursorView& v, std::ostream* os) {
  *os << "(" << v.row << "," << v.column << (v.visible ? " shown " : " hidden ")
      << (v.shape == CursorShape::underline ? "underline)" : "halfBlock)");
}

// Keeps the cursor that the display showed at each wait for a key.
class WatchingDevice : public testing::ScriptedDevice {
 public:
  // One entry for each wait, in order, collected over the whole test, even across several readLine
  // calls.
  std::vector<CursorView> atWaits;
  KeyValue waitKey() override {
    // Recorded before the key is taken, because readLine hides the cursor as soon as waitKey
    // returns.
    atWaits.push_back({shown.cursorRow(), shown.cursorColumn(), shown.cursorVisible,
                       shown.cursorShape});
    return ScriptedDevice::waitKey();
  }
  void typeText(const std::string& text) {
    // Appends to the queue, so text and single keys can be added in turn.
    for (char c : text) keys.push_back(KeyValue::character(static_cast<std::uint8_t>(c)));
  }
};

class ReadLineTest : public ::testing::Test {
 protected:
  // Declared before the console, which takes it in its constructor; screen in turn refers into
  // console. Members are built in this order.
  WatchingDevice device;
  Console console{device};
  ConsoleState& screen = console.screen();

  void SetUp() override {
    // Shows up in the cell attributes as 0x17: 7 in the low four bits and 1 in the high ones.
    screen.setColours(7, 1);
    screen.clearScreen();
  }

  // The dots-across screen up to the line input: the question at (15, 10).
  void askDotsAcross() {
    screen.moveCursor(15, 10);
    screen.printText("", false);
    screen.printText(dotsAcrossQuestion, false);
  }
  // The lines-down screen: the prompt is readLine's own, from (15, 10).
  std::string askLinesDown() {
    screen.moveCursor(15, 10);
    screen.printText("", false);
    return readLine(console, linesDownPrompt, true);
  }
  CellPosition cursor() const { return screen.cursor(); }
};

// The question is already on the screen, so readLine gets an empty prompt and starts at column 64.
// "12" fills 64 and 65, and without a line end the cursor stays at 66.
TEST_F(ReadLineTest, DotsAcrossTextFollowsTheQuestionAndTheCursorStaysBehindIt) {
  askDotsAcross();
  device.typeText("12");
  device.keys.push_back(enter);
  EXPECT_EQ(readLine(console, "", false), "12");
  EXPECT_EQ(rowText(screen, 15, 10, 66), dotsAcrossQuestion + "12 ");
  EXPECT_EQ(screen.cell(15, 64).attribute, 0x17);
  EXPECT_EQ(cursor(), (CellPosition{15, 66}));
  EXPECT_FALSE(screen.cursorVisible);
  EXPECT_EQ(device.atWaits.front(), (CursorView{15, 64, true, CursorShape::underline}));
}

// The blanks, prompt and answer account for the full row: 9 + 61 + 10 = 80. With lineEndAfter set,
// Enter moves on to row 16.
TEST_F(ReadLineTest, LinesDownPromptIsWrittenAsIsAndEnterEndsTheLine) {
  ASSERT_EQ(linesDownPrompt.size(), 61u);
  device.typeText("10");
  device.keys.push_back(enter);
  EXPECT_EQ(askLinesDown(), "10");
  EXPECT_EQ(rowText(screen, 15), std::string(9, ' ') + linesDownPrompt + "10        ");
  EXPECT_EQ(device.atWaits.front().column, 71);
  EXPECT_EQ(cursor(), (CellPosition{16, 1}));
  EXPECT_EQ(rowText(screen, 16), std::string(80, ' '));
}

// Enter leaves the cursor at its own index, not at the end of the text: two steps left from 3 give
// index 1, column 65.
TEST_F(ReadLineTest, EnterInsideTheTextLeavesTheCursorThere) {
  askDotsAcross();
  device.typeText("123");
  device.keys.insert(device.keys.end(), {left, left, enter});
  EXPECT_EQ(readLine(console, "", false), "123");
  EXPECT_EQ(cursor(), (CellPosition{15, 65}));
}

// Blanks at both ends and the comma come back untouched. Codes 1 and 127 have the indexes 6 and 7,
// hence columns 70 and 71.
TEST_F(ReadLineTest, ReturnsTheLineExactlyAsTypedWithControlCodesAsGlyphs) {
  askDotsAcross();
  device.typeText(" 1,2 \"\x01\x7f ");
  device.keys.push_back(enter);
  EXPECT_EQ(readLine(console, "", false), " 1,2 \"\x01\x7f ");
  EXPECT_EQ(screen.cell(15, 70).code, 1);
  EXPECT_EQ(screen.cell(15, 71).code, 127);
}

// Ten of the 15 letters fill columns 71 to 80 and five go onto row 16. Deleting the first shifts
// the rest, and index 14, now past the end, is blanked in column 5: offset 70 + 14 = 84, and 84 %
// 80 + 1 = 5.
TEST_F(ReadLineTest, TextWrapsOntoTheNextRowAndAShorterRedrawBlanksTheRest) {
  device.typeText("abcdefghijklmno");
  device.keys.insert(device.keys.end(), {home, del});
  device.keys.push_back(enter);
  EXPECT_EQ(askLinesDown(), "bcdefghijklmno");
  EXPECT_EQ(rowText(screen, 15, 71), "bcdefghijk");
  EXPECT_EQ(rowText(screen, 16, 1, 6), "lmno  ");
  EXPECT_EQ(screen.cell(16, 5).attribute, 0x17);  // blanked in the current colours
  EXPECT_EQ(cursor(), (CellPosition{16, 1}));       // Enter at index 0, then the line end
}

// Esc leaves an empty line, so the redraw must blank all 14 old cells, four of them on row 16. The
// 7 typed afterwards goes back into column 71.
TEST_F(ReadLineTest, EscEmptiesTheLineAndStaysInThePrompt) {
  device.typeText("abcdefghijklmn");
  device.keys.push_back(esc);
  device.typeText("7");
  device.keys.push_back(enter);
  EXPECT_EQ(askLinesDown(), "7");
  EXPECT_EQ(rowText(screen, 15, 71), "7         ");
  EXPECT_EQ(rowText(screen, 16), std::string(80, ' '));
  EXPECT_EQ(cursor(), (CellPosition{16, 1}));
}

// "X" makes the line "Xabc" with the cursor at 1. The first backspace removes it again; the
// second, at index 0, deletes the "a" under the cursor. Both freed cells at the end must turn
// blank.
TEST_F(ReadLineTest, InsertModeRedrawsTheShiftedTail) {
  askDotsAcross();
  device.typeText("abc");
  device.keys.insert(device.keys.end(), {home, insert, "X", backspace, backspace, enter});
  EXPECT_EQ(readLine(console, "", false), "bc");
  EXPECT_EQ(rowText(screen, 15, 64, 68), "bc   ");
}

TEST_F(ReadLineTest, ShowsTheCursorShapeOfTheModeAtEachWait) {
  askDotsAcross();
  device.keys.insert(device.keys.end(), {"a", insert, "b", left, enter});
  EXPECT_EQ(readLine(console, "", false), "ab");
  using S = CursorShape;
  // One view per key, taken before the key acts. The half block first appears at the wait after
  // insert, and left brings the underline back because it ends insert mode.
  const std::vector<CursorView> expected = {
      {15, 64, true, S::underline}, {15, 65, true, S::underline}, {15, 65, true, S::halfBlock},
      {15, 66, true, S::halfBlock}, {15, 65, true, S::underline},
  };
  EXPECT_EQ(device.atWaits, expected);
  EXPECT_FALSE(screen.cursorVisible);
}

TEST_F(ReadLineTest, RefusedKeysBeepAndChangeNothing) {
  askDotsAcross();
  device.keys.insert(device.keys.end(), {up, "a", f1, "\x07", enter});
  // Read after the question is printed, so only beeps made by readLine count.
  const std::uint64_t before = screen.beepCount();
  EXPECT_EQ(readLine(console, "", false), "a");
  // up and code 7 are refused; F1 is ignored without a sound.
  EXPECT_EQ(screen.beepCount() - before, 2u);
  EXPECT_EQ(rowText(screen, 15, 64, 66), "a  ");
}

// Unlike Enter, a break moves the cursor behind the text: it stood at index 0 after two steps
// left, yet ends at column 64 + 2 = 66.
TEST_F(ReadLineTest, BreakLeavesTheCursorBehindTheText) {
  for (const KeyValue& breakKey : {ctrlC, ctrlBreak}) {
    screen.clearScreen();
    askDotsAcross();
    device.keys.insert(device.keys.end(), {"1", "2", left, left, breakKey, "9"});
    EXPECT_THROW(readLine(console, "", false), BreakStop);
    EXPECT_EQ(rowText(screen, 15, 64, 66), "12 ");
    EXPECT_EQ(cursor(), (CellPosition{15, 66}));
    EXPECT_FALSE(screen.cursorVisible);
    EXPECT_EQ(device.keys.size(), 1u);  // the key after the break is not taken
    // Removes the "9" left over, which would otherwise be the first key of the next pass.
    device.keys.clear();
  }
}

// From column 75, "abcdef" fills the row up to column 80 and "gh" goes onto row 16, so the field
// starts in column 3 there.
TEST_F(ReadLineTest, PromptWrapsPastColumn80AndTheFieldFollowsIt) {
  screen.moveCursor(15, 75);
  device.keys.insert(device.keys.end(), {"x", enter});
  EXPECT_EQ(readLine(console, "abcdefgh", false), "x");
  EXPECT_EQ(rowText(screen, 15, 75), "abcdef");
  EXPECT_EQ(rowText(screen, 16, 1, 4), "ghx ");

  // A prompt that ends in column 80 starts the field on the next row.
  screen.moveCursor(18, 75);
  device.keys.insert(device.keys.end(), {"y", enter});
  EXPECT_EQ(readLine(console, "abcdef", false), "y");
  EXPECT_EQ(rowText(screen, 18, 75), "abcdef");
  EXPECT_EQ(rowText(screen, 19, 1, 2), "y ");
  EXPECT_EQ(cursor(), (CellPosition{19, 2}));
}

// A text that ends in column 80 puts the cursor on the next row's first cell,
// and that is where Enter and a break leave the console's position.
TEST_F(ReadLineTest, TextEndingInColumn80LeavesTheCursorOnTheNextRow) {
  device.typeText("0123456789");
  device.keys.push_back(enter);
  EXPECT_EQ(askLinesDown(), "0123456789");
  EXPECT_EQ(device.atWaits.back(), (CursorView{16, 1, true, CursorShape::underline}));
  EXPECT_EQ(cursor(), (CellPosition{17, 1}));

  // On row 24 the cursor's row is made by scrolling rows 1 to 24.
  screen.clearScreen();
  screen.moveCursor(24, 71);
  device.typeText("0123456789");
  device.keys.push_back(ctrlC);
  EXPECT_THROW(readLine(console, "", false), BreakStop);
  EXPECT_EQ(rowText(screen, 23, 71), "0123456789");
  EXPECT_EQ(device.atWaits.back(), (CursorView{24, 1, true, CursorShape::underline}));
  EXPECT_EQ(cursor(), (CellPosition{24, 1}));
}

// The line takes 255 characters, three full rows and 15 cells, so the field scrolls three times:
// it starts on row 24 and ends up on row 21, and "row 4" reaches row 1. The 256th x makes the only
// beep. After home, the y overwrites index 0 and leaves the cursor at column 2.
TEST_F(ReadLineTest, LongLineOnRow24ScrollsRows1To24Only) {
  for (int row = 1; row <= 23; ++row) {
    screen.moveCursor(row, 1);
    screen.printText("row " + std::to_string(row), false);
  }
  screen.moveCursor(25, 20);
  screen.printText("Press <ENTER> without a number to start again.", false);
  // Kept to show that none of the scrolling touches row 25.
  const std::string bottom = rowText(screen, 25);

  screen.moveCursor(24, 1);
  device.typeText(std::string(256, 'x'));
  device.keys.insert(device.keys.end(), {home, "y", enter});
  EXPECT_EQ(readLine(console, "", false), "y" + std::string(254, 'x'));

  EXPECT_EQ(screen.beepCount(), 1u);
  EXPECT_EQ(rowText(screen, 1, 1, 6), "row 4 ");
  EXPECT_EQ(rowText(screen, 20, 1, 6), "row 23");
  EXPECT_EQ(rowText(screen, 21), "y" + std::string(79, 'x'));  // the field moved up with it
  for (int row = 22; row <= 23; ++row) EXPECT_EQ(rowText(screen, row), std::string(80, 'x'));
  EXPECT_EQ(rowText(screen, 24), std::string(15, 'x') + std::string(65, ' '));
  EXPECT_EQ(screen.cell(24, 80).attribute, 0x17);
  EXPECT_EQ(rowText(screen, 25), bottom);
  EXPECT_EQ(cursor(), (CellPosition{21, 2}));
}

// The grid wraps row 25 onto row 24 by scrolling rows 1 to 24; the field
// follows the same road and row 25 keeps its first part.
TEST_F(ReadLineTest, FieldOnRow25ContinuesOnRow24) {
  screen.moveCursor(24, 1);
  screen.printText("above", false);
  screen.moveCursor(25, 75);
  device.typeText("0123456789");
  device.keys.insert(device.keys.end(), {home, del, enter});
  EXPECT_EQ(readLine(console, "", false), "123456789");
  EXPECT_EQ(rowText(screen, 25, 75), "123456");
  EXPECT_EQ(rowText(screen, 24, 1, 5), "789  ");
  EXPECT_EQ(rowText(screen, 23, 1, 5), "above");
  EXPECT_EQ(cursor(), (CellPosition{25, 75}));
}

}  // namespace
}  // namespace boxdot
