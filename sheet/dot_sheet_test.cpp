/*
 * Checks the single dot sheet from both of its sides: the items sent to the printer and the
 * progress shown on the screen. The fixture runs printSheet with a console on a recording device
 * and a sink that can fail at a chosen item. The tests compare bytes, item order, description and
 * counted sizes, then the screens presented along the way. The last one makes the printer fail in
 * the middle of a row and looks at what both sides were left with.
 */
#include "sheet/dot_sheet.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/testing/grid_text.hpp"
#include "console/testing/scripted_device.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

using testing::errorRaisedBy;

using testing::repeat;

std::string rowText(const ConsoleState& screen, int row) {
  return testing::trimmedRowText(screen, row);
}

// Keeps the progress rows of every screen shown.
struct ProgressRecorder : boxdot::testing::ScriptedDevice {
  std::vector<std::pair<std::string, std::string>> progress;
  void present(const ConsoleState& screen) override {
    // The base class still has to run, because the fixture's shown() reads the screen from it.
    ScriptedDevice::present(screen);
    progress.emplace_back(rowText(screen, 12), rowText(screen, 15));
  }
};

// Keeps every item apart, a line end as "|", and the sheet's beginning and
// end as "<title>" and "end"; fails with `failure` at item `failAt` (from 1).
struct StringSink : PrinterSink {
  std::vector<std::string> items;
  int failAt = 0;
  ErrorNumber failure = 0;
  void beginSheet(const SheetDescription& sheet) override {
    items.push_back("<" + sheet.title + ">");
    description = sheet;
  }
  void printerWrite(std::string_view text) override { take(std::string(text)); }
  void printerEndLine() override { take("|"); }
  void endSheet() override { items.emplace_back("end"); }
  void take(std::string item) {
    // Counts texts and line ends from 1, but not the sheet's beginning and end, so the default
    // `failAt` of 0 matches nothing. The error is raised before the item is stored: a failed item
    // does not show up in `items`.
    if (++taken == failAt) raiseFatalError(failure);
    items.push_back(std::move(item));
  }
  std::string bytes() const {
    std::string out;
    for (const std::string& item : items) {
      // Turns the markers back into bytes: "|" becomes a line end, while the title and "end" are
      // left out because they are not printed text.
      if (item == "|") out += "\r\n";
      else if (item != "end" && !item.starts_with("<")) out += item;
    }
    return out;
  }
  SheetDescription description;
  int taken = 0;
};

class DotSheetTest : public ::testing::Test {
 protected:
  // Sets foreground 7 on background 1, which the screen test below finds again as attribute 0x17.
  DotSheetTest() { console.screen().setColours(7, 1); }

  // The sheet's bytes as the printer would receive them.
  std::string print(float dotsAcross, float linesDown, float bigPens) {
    // A new sink for each call, so items and the failure count start afresh. The device is kept,
    // and its recorded progress goes on growing.
    printer = StringSink{};
    printSheet(console, printer, dotsAcross, linesDown, penSizeFor(bigPens));
    return printer.bytes();
  }
  const ConsoleState& shown() const { return device.shown; }

  ProgressRecorder device;
  // Built on `device`, which therefore has to be declared before it.
  Console console{device};
  StringSink printer;
};

struct SheetCase {
  float dotsAcross;
  float linesDown;
  float bigPens;
  std::string bytes;
};

// Fractions count as the loops do, so 2.5 dots print two. With -5 dots no dot is printed but the
// rows still end: 3 big-pen rows of 2 line ends give six.
const SheetCase sheetCases[] = {
    {3, 2, 0, " . . .\r\n . . .\r\n"},
    {3, 2, 1, "  .  .  .\r\n\r\n  .  .  .\r\n\r\n"},
    {20, 10, 1, repeat(repeat("  .", 20) + "\r\n\r\n", 10)},  // the typical road
    {65, 2, 0, repeat(repeat(" .", 65) + "\r\n", 2)},         // 130 columns
    {65, 2, 1, repeat(repeat("  .", 65) + "\r\n\r\n", 2)},    // 195 columns
    {2.5f, 2, 0, " . .\r\n . .\r\n"},
    {-5, 3, 1, "\r\n\r\n\r\n\r\n\r\n\r\n"},
    {4, 1, 0, " . . . .\r\n"},
    {4, 0, 0, " . . . .\r\n"},  // the first row goes out whatever follows
    {4, 2.5f, 0, " . . . .\r\n . . . .\r\n"},
    {2, 2, 2, " . .\r\n . .\r\n"},  // only 1 means big pens
};

TEST_F(DotSheetTest, SendsEachPatternByteForByte) {
  for (const SheetCase& c : sheetCases) {
    EXPECT_EQ(print(c.dotsAcross, c.linesDown, c.bigPens), c.bytes)
        << c.dotsAcross << " dots, " << c.linesDown << " lines, pens " << c.bigPens;
  }
}

TEST_F(DotSheetTest, SendsTheGapAndTheDotAsItemsOfTheirOwnBetweenBeginAndEnd) {
  print(2, 2, 1);
  // Gap and dot arrive separately, unlike on the board sheet, where a whole row is one item. A
  // big-pen row closes with two line ends.
  EXPECT_EQ(printer.items,
            (std::vector<std::string>{"<boxdot 2 x 2 big pens>", "  ", ".", "  ", ".", "|", "|",
                                      "  ", ".", "  ", ".", "|", "|", "end"}));
}

TEST_F(DotSheetTest, DescribesTheSheetAsItsLoopsCountIt) {
  const struct {
    float dotsAcross, linesDown, bigPens;
    std::string title;
    int columns, lineEnds, columnsPerDot, linesPerRow, dots, rows;
  } cases[] = {
      {20, 10, 1, "boxdot 20 x 10 big pens", 60, 20, 3, 2, 20, 10},
      {65, 132, 0, "boxdot 65 x 132 small pens", 130, 132, 2, 1, 65, 132},
      {2.5f, 2.5f, 0, "boxdot 2.5 x 2.5 small pens", 4, 2, 2, 1, 2, 2},
      {-5, 3, 1, "boxdot -5 x 3 big pens", 0, 6, 3, 2, 0, 3},
      // The first row goes out anyway.
      {4, 0, 0, "boxdot 4 x 0 small pens", 8, 1, 2, 1, 4, 1},
  };
  // Columns are whole dots times columns per dot, 20 * 3 = 60 in the first case, and line ends are
  // rows times line ends per row, 10 * 2 = 20. The title keeps the sizes as given, even -5 or 2.5,
  // while the numbers hold what is printed.
  for (const auto& c : cases) {
    print(c.dotsAcross, c.linesDown, c.bigPens);
    const SheetDescription& d = printer.description;
    EXPECT_EQ(d.title, c.title);
    EXPECT_EQ(std::vector<int>({d.columns, d.lineEnds, d.columnsPerDot, d.linesPerRow,
                                d.dotsAcross, d.rows}),
              std::vector<int>({c.columns, c.lineEnds, c.columnsPerDot, c.linesPerRow, c.dots,
                                c.rows}))
        << c.title;
    // Compares addresses: the description has to point at the shared pattern itself, not at an
    // equal copy.
    EXPECT_EQ(d.pens, c.bigPens == 1 ? &bigPenPattern : &smallPenPattern) << c.title;
  }
}

// Whole dots and rows as the loops print them, for a page that draws the
// same sheet; and its name.
TEST(DotSheetExtent, CountsAsTheLoopsPrint) {
  struct Case {
    float dotsAcross, linesDown;
    int dots, rows;
  };
  // Rows are 1 plus the passes up to lines - 1. For 2.9 lines the limit is 1.9, which allows one
  // pass and gives 2 rows; for 0.4 or -5 there is no pass and the first row remains. Dots have no
  // such first one, so 0.4 gives 0.
  const Case cases[] = {
      {20, 10, 20, 10}, {65, 132, 65, 132}, {2.5f, 1, 2, 1},  {3, 2.9f, 3, 2},
      {-5, 2, 0, 2},    {0.4f, 10, 0, 10},  {1, -5, 1, 1},    {1, 0.4f, 1, 1},
  };
  for (const Case& c : cases) {
    const SheetExtent extent = sheetExtent(c.dotsAcross, c.linesDown);
    EXPECT_EQ(extent.dotsAcross, c.dots) << c.dotsAcross;
    EXPECT_EQ(extent.rows, c.rows) << c.linesDown;
  }
  EXPECT_EQ(sheetTitle(20, 10, PenSize::big), "boxdot 20 x 10 big pens");
  EXPECT_EQ(sheetTitle(2.5f, 132, PenSize::small), "boxdot 2.5 x 132 small pens");
}

TEST_F(DotSheetTest, ScreenCountsRowsAndDotsAsTheyPrint) {
  print(3, 2, 0);
  // One screen for the clearing, then for the second row one with its line number and one for each
  // of its three dots. The line number is 1 there because the first row is not counted.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"", ""},  // cleared while the first row prints
      {"         Line number  1", ""},
      {"         Line number  1", "         Position number  1"},
      {"         Line number  1", "         Position number  2"},
      {"         Line number  1", "         Position number  3"},
  };
  EXPECT_EQ(device.progress, expected);
}

TEST_F(DotSheetTest, TypicalRoadLeavesTheLastCountsOnABlueScreen) {
  ConsoleState& screen = console.screen();
  // Text put on the screen beforehand shows that printSheet clears it: the loop below expects rows
  // other than 12 and 15 to be empty.
  screen.printText("left over from the prompts", true);
  print(20, 10, 1);
  for (int row = 1; row <= screenRows; ++row) {
    // Ten rows leave 9 as the last line number, since counting starts with the second. The big-pen
    // pattern has its own column for the line label and its own dot label, so these texts differ
    // from the small-pen ones.
    const std::string expected = row == 12   ? std::string(19, ' ') + "Line number  9"
                                 : row == 15 ? std::string(9, ' ') + "Postion number  20"
                                             : "";
    EXPECT_EQ(rowText(shown(), row), expected) << "row " << row;
    for (int column = 1; column <= screenColumns; ++column) {
      ASSERT_EQ(shown().cell(row, column).attribute, 0x17) << row << "," << column;
    }
  }
  // The last number was printed on row 15, and the cursor is left at the start of the row after
  // it.
  EXPECT_EQ(shown().cursorRow(), 16);
  EXPECT_EQ(shown().cursorColumn(), 1);
  // The cleared screen, then 9 counted rows with one screen for the line number and 20 for the
  // dots: 190.
  EXPECT_EQ(device.progress.size(), 1u + 9u * 21u);
}

TEST_F(DotSheetTest, ProgressOnlyForRowsAfterTheFirst) {
  print(4, 1, 1);
  EXPECT_EQ(device.progress, (std::vector<std::pair<std::string, std::string>>{{"", ""}}));

  // Without this the screens of the first call would still be in the list, as print renews the
  // sink alone.
  device.progress.clear();
  print(-5, 3, 0);
  // With no dots to count, the position row stays empty and the two rows after the first show just
  // their line numbers.
  EXPECT_EQ(device.progress, (std::vector<std::pair<std::string, std::string>>{
                                 {"", ""},
                                 {"         Line number  1", ""},
                                 {"         Line number  2", ""},
                             }));
}

TEST_F(DotSheetTest, PrinterFailureEndsTheSheetWhereItHappened) {
  // In row 3, at its second dot's full stop (the 4th item of the row): the
  // screen shows that dot, and the sheet is not ended.
  printer = StringSink{};
  // A row is 3 dots of 2 items and a line end, 7 items, so this is item 7 + 7 + 4 = 18.
  printer.failAt = 3 * 2 + 1 + 3 * 2 + 1 + 4;
  printer.failure = error::outOfPaper;
  EXPECT_EQ(errorRaisedBy([&] { printSheet(console, printer, 3, 5, PenSize::small); }), error::outOfPaper);
  // The failed full stop is missing, but the gap sent just before it is there.
  EXPECT_EQ(printer.bytes(), " . . .\r\n . . .\r\n . ");
  EXPECT_NE(printer.items.back(), "end");
  // The third row has line number 2. The dot's number is already on the screen because progress is
  // shown before the dot is sent.
  EXPECT_EQ(rowText(shown(), 12), "         Line number  2");
  EXPECT_EQ(rowText(shown(), 15), "         Position number  2");
}

}  // namespace
}  // namespace boxdot
