/*
 * Checks where text lands, when rows scroll and which attribute cells receive, through the public
 * calls of ConsoleState alone. A table of print cases covers the fit rule; the other tests cover
 * pending wraps, scrolling, colours, rejected values and teletype output. The scrolling tests
 * first mark each row with its own letter, so a cell's letter tells which row it came from.
 */
#include "console/screen/console_state.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "termination/run_time_error.hpp"
#include "console/testing/grid_text.hpp"

namespace boxdot {
namespace {

using boxdot::testing::rowText;

// Writes a marker in column 1 of every row so that scrolling shows.
void markRows(ConsoleState& s) {
  // Row 1 gets 'A', row 24 'X' and row 25 'Y'. The cursor ends at (25, 2), so callers move it
  // before they act.
  for (int r = 1; r <= screenRows; ++r) {
    s.moveCursor(r, 1);
    s.writeChar(static_cast<std::uint8_t>('A' + r - 1));
  }
}

// One item printed on a cleared screen. For example, 72 characters at (17, 20) find only 61 cells
// left, so the item starts at (18, 1) and the cursor ends at column 73.
struct PrintCase {
  int row, column;
  int length;
  bool endLine;
  int firstRow, firstColumn;  // where the first character lands
  int rowAfter, columnAfter;
};

class PrintTextWorkedCases : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintTextWorkedCases, PlacesTheItemAndTheCursor) {
  const PrintCase& c = GetParam();
  ConsoleState s;
  s.clearScreen();
  s.moveCursor(c.row, c.column);
  s.printText(std::string(static_cast<std::size_t>(c.length), 'x'), c.endLine);
  if (c.length > 0) {
    EXPECT_EQ(s.cell(c.firstRow, c.firstColumn).code, 'x');
    // A blank just before the item shows that it did not begin too early.
    if (c.firstColumn > 1) {
      EXPECT_EQ(s.cell(c.firstRow, c.firstColumn - 1).code, ' ');
    }
  }
  // An item that moved down must do so whole, leaving nothing on the row it was printed from.
  if (c.firstRow != c.row) {
    EXPECT_EQ(rowText(s, c.row), std::string(80, ' '));
  }
  EXPECT_EQ(s.cursorRow(), c.rowAfter);
  EXPECT_EQ(s.cursorColumn(), c.columnAfter);
}

// The last case fills the 80 cells of row 5, wraps at the 81st character and puts 20 on row 6, so
// the cursor ends at column 21.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintTextWorkedCases,
    ::testing::Values(PrintCase{3, 25, 34, false, 3, 25, 3, 59},
                      PrintCase{4, 59, 2, false, 4, 59, 4, 61},
                      PrintCase{15, 2, 45, true, 15, 2, 16, 1},
                      PrintCase{17, 20, 72, false, 18, 1, 18, 73},
                      PrintCase{3, 9, 64, true, 3, 9, 4, 1},
                      PrintCase{18, 1, 79, true, 18, 1, 19, 1},
                      PrintCase{7, 1, 80, true, 7, 1, 8, 1},
                      PrintCase{25, 14, 52, false, 25, 14, 25, 66},
                      PrintCase{25, 1, 0, false, 25, 1, 25, 1},
                      // exactly fits: stays on the row, wrap pending
                      PrintCase{10, 71, 10, false, 10, 71, 10, 81},
                      // longer than a row from column 1: runs on
                      PrintCase{5, 1, 100, false, 5, 1, 6, 21}));

TEST(ConsoleState, PendingWrapMakesTheNextItemStartANewRow) {
  ConsoleState s;
  s.clearScreen();
  s.moveCursor(10, 71);
  s.printText("0123456789", false);
  // The cursor stands at column 81 with 0 cells left, so even two characters start a new row.
  s.printText("ab", false);
  EXPECT_EQ(s.cell(11, 1).code, 'a');
  EXPECT_EQ(s.cursorRow(), 11);
  EXPECT_EQ(s.cursorColumn(), 3);
  s.moveCursor(12, 80);
  s.writeChar('z');
  s.printText("", false);  // an empty item never moves the cursor
  EXPECT_EQ(s.cursorColumn(), 81);
  s.moveCursor(12, 5);  // gives the pending wrap up
  s.writeChar('q');
  EXPECT_EQ(s.cell(12, 5).code, 'q');
}

TEST(ConsoleState, EmptyTextWithLineEndMakesABlankLine) {
  ConsoleState s;
  s.clearScreen();
  markRows(s);
  s.moveCursor(9, 1);
  s.printText("", true);
  // The mark of row 9 is still there: a line end moves the cursor and erases nothing.
  EXPECT_EQ(s.cell(9, 1).code, 'I');
  EXPECT_EQ(s.cursorRow(), 10);
  EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(ConsoleState, LineEndOnRow24Or25ScrollsRows1To24Only) {
  for (int row : {24, 25}) {
    ConsoleState s;
    s.setColours(7, 1);
    s.clearScreen();
    markRows(s);
    // A background different from the one used to clear tells the cells apart: the row scrolled in
    // has 0x47, while row 25 keeps 0x17.
    s.setColours(std::nullopt, 4);
    s.moveCursor(row, 3);
    s.newLine();
    EXPECT_EQ(s.cell(1, 1).code, 'B') << row;
    EXPECT_EQ(s.cell(23, 1).code, 'X') << row;
    EXPECT_EQ(s.cell(24, 1), (Cell{' ', 0x47})) << "new row takes the attribute";
    EXPECT_EQ(s.cell(25, 1), (Cell{'Y', 0x17})) << "row 25 never scrolls";
    EXPECT_EQ(s.cursorRow(), 24);
    EXPECT_EQ(s.cursorColumn(), 1);
  }
}

TEST(ConsoleState, CharacterAtColumn81OfRow25WrapsOntoRow24) {
  ConsoleState s;
  s.clearScreen();
  markRows(s);
  s.moveCursor(25, 80);
  s.writeChar('1');
  // The cursor is at column 81, so this write calls newLine first. That scrolls rows 1 to 24,
  // taking 'X' to row 23, and '2' lands on the new row 24.
  s.writeChar('2');
  EXPECT_EQ(s.cell(25, 80).code, '1');
  EXPECT_EQ(s.cell(24, 1).code, '2');
  EXPECT_EQ(s.cell(23, 1).code, 'X');
  EXPECT_EQ(s.cell(25, 1).code, 'Y');
  EXPECT_EQ(s.cursorRow(), 24);
  EXPECT_EQ(s.cursorColumn(), 2);
}

TEST(ConsoleState, ClearScreenBlanksEveryRowInTheCurrentColours) {
  ConsoleState s;
  // Marks written in the starting colours give the clear both characters and attributes to
  // replace.
  markRows(s);
  s.setColours(15, 1);
  s.moveCursor(20, 20);
  s.clearScreen();
  for (const Cell& c : s.cells()) ASSERT_EQ(c, (Cell{' ', 31}));
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(ConsoleState, SetColoursMakesTheAttributeOfTheScreens) {
  struct Step {
    std::optional<long> fg, bg;
    int attribute;
  };
  // The steps build on each other, since an omitted value keeps what an earlier step set: {0,
  // nullopt} still has background 4, giving 64, and the last step still has background 9, which
  // counts as 1.
  const Step steps[] = {{15, 1, 31}, {15, 4, 79}, {0, std::nullopt, 64},
                        {std::nullopt, 0, 0}, {7, 1, 23}, {7, 0, 7},
                        {15, std::nullopt, 7 + 8},  // over background 0
                        {std::nullopt, 9, 0x1F},   // background 8-15 shows as 0-7
                        {20, std::nullopt, 128 + 16 + 4}};
  ConsoleState s;
  EXPECT_EQ(s.attribute(), 7);
  for (const Step& st : steps) {
    s.setColours(st.fg, st.bg);
    EXPECT_EQ(s.attribute(), st.attribute);
  }
}

TEST(ConsoleState, OutOfRangeValuesRaiseError5AndChangeNothing) {
  ConsoleState s;
  s.setColours(7, 1);
  s.moveCursor(3, 4);
  EXPECT_EQ(testing::errorRaisedBy([&] { s.setColours(32, 1); }), 5);
  // The foreground here is valid, so the check below that it is still 7 shows that nothing is
  // stored before both are tested.
  EXPECT_EQ(testing::errorRaisedBy([&] { s.setColours(15, 16); }), 5);
  EXPECT_EQ(testing::errorRaisedBy([&] { s.setColours(-1, std::nullopt); }), 5);
  EXPECT_EQ(testing::errorRaisedBy([&] { s.setColours(300, std::nullopt); }), 5);
  EXPECT_EQ(s.foreground(), 7);
  EXPECT_EQ(s.background(), 1);
  EXPECT_EQ(s.attribute(), 23);
  for (auto [r, c] : {std::pair{26L, 1L}, {0L, 5L}, {5L, 0L}, {5L, 81L}, {256L, 1L}}) {
    EXPECT_EQ(testing::errorRaisedBy([&] { s.moveCursor(r, c); }), 5) << r << "," << c;
  }
  EXPECT_EQ(s.cursorRow(), 3);
  EXPECT_EQ(s.cursorColumn(), 4);
  // Row 25 is accepted. This comes last because it moves the cursor checked above.
  EXPECT_EQ(testing::errorRaisedBy([&] { s.moveCursor(25, 1); }), 0);
}

TEST(ConsoleState, TeletypeLineFeedOnRow25ScrollsAll25Rows) {
  ConsoleState s;
  s.clearScreen();
  markRows(s);
  s.moveCursor(25, 5);
  // The line feed on row 25 moves 'Y' up to row 24, unlike newLine, and "OK" goes onto the blanked
  // bottom row.
  s.writeTeletype("\r\nOK");
  EXPECT_EQ(s.cell(1, 1).code, 'B');
  EXPECT_EQ(s.cell(24, 1).code, 'Y');
  EXPECT_EQ(s.cell(25, 1).code, 'O');
  EXPECT_EQ(s.cell(25, 2).code, 'K');
  EXPECT_EQ(s.cursorRow(), 25);
  EXPECT_EQ(s.cursorColumn(), 3);
}

}  // namespace
}  // namespace boxdot
