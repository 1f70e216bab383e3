#include "sheet/board_sheet.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/dot_sheet.hpp"

namespace boxdot {
namespace {

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The bytes as the printer gets them, each item kept apart as well.
struct BytesSink : PrinterSink {
  void printerWrite(std::string_view text) override {
    bytes += text;
    items.emplace_back(text);
  }
  void printerEndLine() override {
    bytes += "\r\n";
    items.emplace_back("|");
  }
  std::string bytes;
  std::vector<std::string> items;
};

std::string printed(const BoardSheet& sheet) {
  BytesSink sink;
  printBoardSheet(sink, sheet);
  return sink.bytes;
}

BoardSheet boards(int count, PenSize pens, bool score, int width = 80) {
  // The values follow the order of BoardSheet's fields, so reordering that struct changes what
  // they set. Five dots take 10 columns with small pens and 15 with big ones.
  return {5, 3, pens, count, width, score, {}};
}

constexpr const char* small5 = " . . . . .";
constexpr const char* big5 = "  .  .  .  .  .";
// With 21 columns the labels do not fit, and the names get (21 - 13) / 2 = 4 columns.
constexpr const char* blankScore = "____ ____   ____ ____";

TEST(BoardSheet, BoardsSideBySideByteForByte) {
  // A slot is 21 columns wide with a score line: 10 of dots and 11 of fill, then the 3 blank
  // columns between boards. The last board in a row goes without this padding, because trailing
  // blanks are trimmed.
  const std::string smallPad = std::string(small5) + std::string(11, ' ') + "   ";
  // The same slot with big pens: 15 columns of dots and 6 of fill.
  const std::string bigPad = std::string(big5) + std::string(6, ' ') + "   ";
  const struct {
    const char* what;
    BoardSheet sheet;
    std::string bytes;
  } cases[] = {
      {"1 small", boards(1, PenSize::small, false), repeat(" . . . . .\r\n", 3)},
      {"2 small", boards(2, PenSize::small, false), repeat(" . . . . .    . . . . .\r\n", 3)},
      {"3 small", boards(3, PenSize::small, false),
       repeat(" . . . . .    . . . . .    . . . . .\r\n", 3)},
      {"1 big", boards(1, PenSize::big, false), repeat("  .  .  .  .  .\r\n\r\n", 3)},
      {"2 big", boards(2, PenSize::big, false),
       repeat("  .  .  .  .  .     .  .  .  .  .\r\n\r\n", 3)},
      {"3 big", boards(3, PenSize::big, false),
       repeat("  .  .  .  .  .     .  .  .  .  .     .  .  .  .  .\r\n\r\n", 3)},
      // A score line is wider than these boards: each board takes its width.
      {"1 small, score", boards(1, PenSize::small, true),
       repeat(" . . . . .\r\n", 3) + "____ ____   ____ ____\r\n"},
      {"2 small, score", boards(2, PenSize::small, true),
       repeat(smallPad + small5 + "\r\n", 3) + blankScore + "   " + blankScore + "\r\n"},
      {"3 small, score", boards(3, PenSize::small, true),
       repeat(smallPad + smallPad + small5 + "\r\n", 3) + blankScore + "   " + blankScore +
           "   " + blankScore + "\r\n"},
      {"1 big, score", boards(1, PenSize::big, true),
       repeat("  .  .  .  .  .\r\n\r\n", 3) + "____ ____   ____ ____\r\n"},
      {"2 big, score", boards(2, PenSize::big, true),
       repeat(bigPad + big5 + "\r\n\r\n", 3) + blankScore + "   " + blankScore + "\r\n"},
      {"3 big, score", boards(3, PenSize::big, true),
       repeat(bigPad + bigPad + big5 + "\r\n\r\n", 3) + blankScore + "   " + blankScore + "   " +
           blankScore + "\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(printed(c.sheet), c.bytes) << c.what;
}

// Rows of boards that do not fit side by side: two empty lines between
// them, a big-pen row's own empty line counted among them.
TEST(BoardSheet, RowsOfBoardsTwoEmptyLinesApart) {
  // Two fit, as (30 + 3) / (10 + 3) = 2, and the third board starts a new row. Small-pen rows end
  // in text, so both empty lines have to be added.
  EXPECT_EQ(printed(boards(3, PenSize::small, false, 30)),
            repeat(" . . . . .    . . . . .\r\n", 3) + "\r\n\r\n" + repeat(" . . . . .\r\n", 3));
  // Again two fit, as (40 + 3) / (15 + 3) = 2. The last big-pen row already ends with an empty
  // line, so a single one is added.
  EXPECT_EQ(printed(boards(3, PenSize::big, false, 40)),
            repeat("  .  .  .  .  .     .  .  .  .  .\r\n\r\n", 3) + "\r\n" +
                repeat("  .  .  .  .  .\r\n\r\n", 3));
  // One board fits, as (30 + 3) / (21 + 3) = 1. The score line comes after the big-pen row's empty
  // line, so two more follow it: of the three line ends here, the first closes the score line.
  EXPECT_EQ(printed(boards(2, PenSize::big, true, 30)),
            repeat("  .  .  .  .  .\r\n\r\n", 3) + blankScore + "\r\n\r\n\r\n" +
                repeat("  .  .  .  .  .\r\n\r\n", 3) + blankScore + "\r\n");
}

// One board and no score line: what printSheet prints, whatever the size.
TEST(BoardSheet, OneBoardIsTheSheetItself) {
  struct Size {
    float dots, lines;
  };
  for (const Size size : {Size{5, 3}, Size{65, 132}, Size{2.5f, 1}, Size{1, -5}, Size{20, 10.5f}}) {
    for (const PenSize pens : {PenSize::big, PenSize::small}) {
      BytesSink sheet;
      printSheet(sheet, size.dots, size.lines, pens);
      EXPECT_EQ(printed({size.dots, size.lines, pens, 1, 200, false, {}}), sheet.bytes)
          << size.dots << "x" << size.lines;
    }
  }
}

TEST(BoardSheet, EachRowIsOneItemAndTheSheetIsDescribed) {
  BytesSink sink;
  const BoardSheet sheet{6, 6, PenSize::big, 6, 80, true, {}};
  printBoardSheet(sink, sheet);
  const SheetDescription description = describeBoardSheet(sheet);
  EXPECT_EQ(description.boards, 6);
  EXPECT_TRUE(description.score);
  // Three across (21 + 3 + 21 + 3 + 21), two rows of boards.
  EXPECT_EQ(description.columns, 69);
  EXPECT_EQ(description.lineEnds, 2 * (6 * 2 + 1) + 2);
  EXPECT_EQ(description.columnsPerDot, 3);
  EXPECT_EQ(description.linesPerRow, 2);
  // Each board in a slot as wide as its score line.
  const std::string big6 = repeat("  .", 6);
  const std::string slot = big6 + "   " + "   ";
  EXPECT_EQ(sink.items.front(), slot + slot + big6);
  EXPECT_EQ(sink.items[1], "|");
  int lineEnds = 0;
  for (const std::string& item : sink.items) lineEnds += item == "|" ? 1 : 0;
  EXPECT_EQ(lineEnds, description.lineEnds);
}

TEST(BoardSheet, BoardsAcrossWithinTheWidth) {
  const struct {
    BoardSheet sheet;
    int columns, across;
  } cases[] = {
      {boards(3, PenSize::small, false, 80), 10, 3},
      {boards(12, PenSize::small, false, 80), 10, 6},   // 6 x 10 + 5 x 3 = 75
      {boards(12, PenSize::small, true, 80), 21, 3},    // 3 x 21 + 2 x 3 = 69
      {boards(2, PenSize::small, false, 23), 10, 2},    // exactly
      {boards(2, PenSize::small, false, 22), 10, 1},
      {boards(1, PenSize::small, false, 10), 10, 1},
      {boards(1, PenSize::small, false, 9), 10, 0},     // not even one
      {{65, 10, PenSize::big, 2, 80, false, {}}, 195, 0},
      {{65, 10, PenSize::big, 2, 195, true, {}}, 195, 1},
  };
  // The fit is (width + 3) / (slot + 3), rounded down: for a slot of 10, width 23 gives 26 / 13 =
  // 2, and 22 gives 1. At 195 columns one board of 65 big-pen dots fits exactly.
  for (const auto& c : cases) {
    EXPECT_EQ(boardColumns(c.sheet), c.columns) << c.sheet.width;
    EXPECT_EQ(boardsAcross(c.sheet), c.across) << c.sheet.width << " " << c.sheet.boards;
  }
  // When nothing fits, the result is an empty list and not a row cut to the width.
  EXPECT_TRUE(boardSheetRows(boards(1, PenSize::small, false, 9)).empty());
}

TEST(BoardSheet, ScoreLineFittedToTheBoard) {
  const struct {
    int columns;
    Players players;
    std::string line;
  } cases[] = {
      {51, {}, "Name ________ Score ____   Name ________ Score ____"},
      {52, {}, "Name ________ Score ____   Name ________ Score ____ "},
      {55, {}, "Name __________ Score ____   Name __________ Score ____"},
      {50, {}, "__________________ ____   __________________ ____ "},
      {21, {}, "____ ____   ____ ____"},
      {10, {}, "____ ____   ____ ____"},  // never narrower
      {51, {"Ann", "Bob"}, "Name Ann      Score ____   Name Bob      Score ____"},
      {21, {"Ann", "Bob"}, "Ann  ____   Bob  ____"},
      // A name longer than its field is cut to it.
      {51, {"Alexandra", "Bartholomew"}, "Name Alexandr Score ____   Name Bartholo Score ____"},
      {21, {"Alexandra", "B"}, "Alex ____   B    ____"},
  };
  // Both sides of the change at 51 columns are here: 50 drops the labels. 52 has one column too
  // few to widen both names, so it ends in a blank, while 55 gives each name 10 columns.
  for (const auto& c : cases) {
    EXPECT_EQ(scoreLine(c.columns, c.players), c.line) << c.columns;
  }
  // On the sheet the second board starts after 11 columns of fill and the gap of 3, hence 14
  // blanks. The score lines fill their slots, so only the gap parts them.
  EXPECT_EQ(printed({5, 1, PenSize::small, 2, 80, true, {"Ann", "Bob"}}),
            std::string(small5) + std::string(14, ' ') + small5 +
                "\r\nAnn  ____   Bob  ____   Ann  ____   Bob  ____\r\n");
}

// Three or four players: two to a line, the fields of the lines in line.
TEST(BoardSheet, ScoreLinesTwoPlayersALine) {
  const struct {
    Players players;
    std::vector<std::string> lines;
  } cases[] = {
      {{}, {"____ ____   ____ ____"}},
      {{"Ann", "Bob"}, {"Ann  ____   Bob  ____"}},
      {{"Ann", "Bob", "Cyd"}, {"Ann  ____   Bob  ____", "Cyd  ____            "}},
      {{"Ann", "Bob", "Cyd", "Dee"}, {"Ann  ____   Bob  ____", "Cyd  ____   Dee  ____"}},
  };
  for (const auto& c : cases) EXPECT_EQ(scoreLines(21, c.players), c.lines) << c.players[2];
  EXPECT_EQ(scoreLines(51, {"Ann", "Bob", "Cyd"}),
            (std::vector<std::string>{"Name Ann      Score ____   Name Bob      Score ____",
                                      "Name Cyd      Score ____" + std::string(27, ' ')}));
  EXPECT_EQ(printed({5, 1, PenSize::small, 2, 80, true, {"Ann", "Bob", "Cyd", "Dee"}}),
            std::string(small5) + std::string(14, ' ') + small5 +
                "\r\nAnn  ____   Bob  ____   Ann  ____   Bob  ____\r\n"
                "Cyd  ____   Dee  ____   Cyd  ____   Dee  ____\r\n");
}

// On a page the labels stay where two players a line leave no room for
// them but one a line does; a name cut there ends in an ellipsis, cut at a
// character of any UTF-8.
TEST(BoardSheet, LabelledScoreLinesOnePlayerALine) {
  const struct {
    int columns;
    Players players;
    std::vector<std::string> lines;
  } cases[] = {
      {51, {"Ann", "Bob"}, {"Name Ann      Score ____   Name Bob      Score ____"}},
      {25, {"Ann", "Bob"}, {"Name Ann       Score ____", "Name Bob       Score ____"}},
      {24, {}, {"Name ________ Score ____", "Name ________ Score ____"}},
      {25, {"Alexandrina", "Zo\xc3\xab", "Cyd"},
       {"Name Alexandr\u2026 Score ____", "Name Zo\xc3\xab       Score ____",
        "Name Cyd       Score ____"}},
      {25, {"\xc3\x9clrich\xc3\xb6\xc3\xa4\xc3\xbc\xc3\x9f", "B"},
       {"Name \xc3\x9clrich\xc3\xb6\xc3\xa4\u2026 Score ____", "Name B         Score ____"}},
      // Too narrow even for one: the bare fields, two a line.
      {23, {"Ann", "Bob"}, {"Ann   ____   Bob   ____"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(labelledScoreLines(c.columns, c.players), c.lines) << c.columns;
  }
}

TEST(BoardSheet, ColumnNames) {
  const struct {
    int column;
    const char* name;
  } cases[] = {{1, "a"}, {2, "b"}, {26, "z"}, {27, "aa"}, {28, "ab"}, {52, "az"},
               {53, "ba"}, {65, "bm"}, {702, "zz"}, {703, "aaa"}};
  for (const auto& c : cases) EXPECT_EQ(columnName(c.column), c.name) << c.column;
}

// Letters over the dots and numbers before the rows; the rows themselves
// as a plain sheet prints them.
TEST(BoardSheet, CoordinatesByteForByte) {
  const auto sheet = [](float dots, float lines, PenSize pens, int count = 1, bool score = false) {
    BoardSheet board{dots, lines, pens, count, 200, score, {}};
    board.coordinates = true;
    return board;
  };
  const std::string small27 = repeat(" .", 27);
  const std::string big28 = repeat("  .", 28);
  const struct {
    const char* what;
    BoardSheet sheet;
    std::string bytes;
  } cases[] = {
      {"small", sheet(5, 3, PenSize::small),
       "  a b c d e\r\n1 . . . . .\r\n2 . . . . .\r\n3 . . . . .\r\n"},
      {"big", sheet(5, 3, PenSize::big),
       "   a  b  c  d  e\r\n\r\n1  .  .  .  .  .\r\n\r\n2  .  .  .  .  .\r\n\r\n"
       "3  .  .  .  .  .\r\n\r\n"},
      // Row numbers as wide as the last one, right-aligned.
      {"ten rows", sheet(2, 10, PenSize::small),
       "   a b\r\n 1 . .\r\n 2 . .\r\n 3 . .\r\n 4 . .\r\n 5 . .\r\n"
       " 6 . .\r\n 7 . .\r\n 8 . .\r\n 9 . .\r\n10 . .\r\n"},
      // Two letters fit over a big-pen dot with a blank before them ...
      {"big, 28 across", sheet(28, 1, PenSize::big),
       "   a  b  c  d  e  f  g  h  i  j  k  l  m  n  o  p  q  r  s  t  u  v  w  x  y  z aa ab"
       "\r\n\r\n1" + big28 + "\r\n\r\n"},
      // ... but not over a small-pen one: there they stand upright.
      {"small, 27 across", sheet(27, 1, PenSize::small),
       std::string(54, ' ') + "a\r\n  a b c d e f g h i j k l m n o p q r s t u v w x y z a\r\n1" +
           small27 + "\r\n"},
      {"two boards, score", sheet(3, 2, PenSize::small, 2, true),
       "  a b c" + std::string(17, ' ') + "  a b c\r\n1 . . ." + std::string(17, ' ') +
           "1 . . .\r\n2 . . ." + std::string(17, ' ') + "2 . . .\r\n" +
           "____ ____   ____ ____   ____ ____   ____ ____\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(printed(c.sheet), c.bytes) << c.what;
  // The columns the printer is told of count the numbers in.
  const SheetDescription description = describeBoardSheet(sheet(5, 3, PenSize::big));
  EXPECT_EQ(description.columns, 16);
  EXPECT_EQ(description.lineEnds, 8);
  EXPECT_TRUE(description.coordinates);
}

}  // namespace
}  // namespace boxdot

namespace boxdot {
namespace {

// Boards of several sizes in turn, each in a slot as wide as the widest,
// the rows of boards as high as their tallest, score lines in line.
TEST(BoardSheet, BoardsOfSeveralSizesInTurn) {
  const auto sized = [](std::vector<BoardSize> sizes, int boards, bool score, int width) {
    BoardSheet sheet{1, 1, PenSize::small, boards, width, score, {}};
    sheet.sizes = std::move(sizes);
    return sheet;
  };
  const struct {
    const char* what;
    BoardSheet sheet;
    std::string bytes;
  } cases[] = {
      {"2x2 then 3x1", sized({{2, 2}, {3, 1}}, 2, false, 80), " . .      . . .\r\n . .\r\n"},
      {"3x1 then 2x2", sized({{3, 1}, {2, 2}}, 2, false, 80), " . . .    . .\r\n          . .\r\n"},
      // Three boards, two a row: the list goes on in the next row.
      {"three, two a row", sized({{2, 2}, {3, 1}}, 3, false, 15),
       " . .      . . .\r\n . .\r\n\r\n\r\n . .\r\n . .\r\n"},
      {"with score lines", sized({{1, 1}, {2, 2}}, 2, true, 80),
       " .                       . .\r\n                         . .\r\n" +
           std::string(blankScore) + "   " + blankScore + "\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(printed(c.sheet), c.bytes) << c.what;
  EXPECT_EQ(boardColumns(sized({{2, 2}, {9, 1}, {3, 3}}, 3, false, 80)), 18);
  const SheetDescription described = describeBoardSheet(sized({{2, 5}, {9, 1}}, 2, false, 80));
  EXPECT_EQ(described.dotsAcross, 9);
  EXPECT_EQ(described.rows, 5);
  EXPECT_EQ(described.sizes, (std::vector<BoardSize>{{2, 5}, {9, 1}}));
}

// A record beside each board: a move a line, numbered, never more moves
// than the board has lines (a 2 x 1 board has one), three players' fields
// when three are named.
TEST(BoardSheet, RecordBesideEachBoard) {
  const auto recorded = [](float dots, float rows, Players players, int boards) {
    BoardSheet sheet{dots, rows, PenSize::small, boards, 80, false, players};
    sheet.record = true;
    return sheet;
  };
  EXPECT_EQ(printed(recorded(2, 2, {}, 1)),
            " . .     1 _______ _______\r\n"
            " . .     2 _______ _______\r\n");
  EXPECT_EQ(printed(recorded(2, 1, {}, 2)),
            " . .     1 _______ _______    . .     1 _______ _______\r\n");
  EXPECT_EQ(printed(recorded(1, 3, {"A", "B", "C"}, 1)),
            "         A       B       C\r\n"
            " .     1 _______ _______ _______\r\n"
            " .     2 _______ _______ _______\r\n"
            " .\r\n");
  EXPECT_EQ(boardColumns(recorded(2, 2, {}, 1)), 4 + 3 + 3 + 2 * 8);
}

}  // namespace
}  // namespace boxdot
