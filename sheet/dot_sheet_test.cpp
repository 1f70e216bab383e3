/*
 * Drives printSheet with one object that is both printer and progress listener, so one list holds
 * the printed items and the progress reports in the order they came. Tests read that list whole,
 * or filtered down to the bytes or to the progress alone. The fixture starts each print with an
 * emptied recorder, and the table tests compare its bytes, and the extents and descriptions worked
 * out without printing, with expected values.
 */
#include "sheet/dot_sheet.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Keeps every item apart, a line end as "|", and what the generator told of
// its progress in between ("start", "row 2", "dot 3"); fails with `failure`
// at item `failAt` (from 1).
struct StringSink : PrinterSink, SheetProgress {
  std::vector<std::string> items;
  // At 0 no item fails, since the count is already 1 when the first item is compared with it.
  int failAt = 0;
  ErrorNumber failure = 0;
  void printerWrite(std::string_view text) override { take(std::string(text)); }
  void printerEndLine() override { take("|"); }
  void sheetStarted(const SheetPattern& pattern) override {
    items.push_back(pattern.gap == bigPenPattern.gap ? "start big" : "start small");
  }
  // The counter arrives as a float holding a whole number; the cast makes the entry "row 2" and
  // not "row 2.000000".
  void rowStarted(float row) override { items.push_back("row " + std::to_string(int(row))); }
  void dotStarted(float dot) override { items.push_back("dot " + std::to_string(int(dot))); }
  void take(std::string item) {
    // Only printed items pass through here, so progress entries do not shift the failing position.
    // The raise comes before the push, which keeps the failed item out of the list.
    if (++taken == failAt) raiseFatalError(failure);
    items.push_back(std::move(item));
  }
  std::string bytes() const {
    std::string out;
    for (const std::string& item : items) {
      // Printed text holds nothing but blanks and full stops, while each progress entry has
      // letters; that alone tells them apart. A new progress text must keep a letter in it or it
      // would count as printed.
      if (item == "|") out += "\r\n";
      else if (item.find_first_not_of(" .") == std::string::npos) out += item;
    }
    return out;
  }
  // The progress alone.
  std::vector<std::string> told() const {
    std::vector<std::string> out;
    for (const std::string& item : items) {
      // A line end also has a character other than blank or full stop, so it has to be ruled out
      // by itself.
      if (item != "|" && item.find_first_not_of(" .") != std::string::npos) out.push_back(item);
    }
    return out;
  }
  int taken = 0;
};

class DotSheetTest : public ::testing::Test {
 protected:
  // The sheet's bytes as the printer would receive them.
  std::string print(float dotsAcross, float linesDown, float bigPens) {
    // Some tests print several times; without a new sink the items and the count of the sheet
    // before would run on into this one.
    printer = StringSink{};
    printSheet(printer, dotsAcross, linesDown, penSizeFor(bigPens), printer);
    return printer.bytes();
  }

  StringSink printer;
};

struct SheetCase {
  float dotsAcross;
  float linesDown;
  float bigPens;
  std::string bytes;
};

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

TEST_F(DotSheetTest, SendsTheGapAndTheDotAsItemsOfTheirOwnAfterTheirProgress) {
  print(2, 2, 1);
  // The first row has no entries of its own, and "row 1" stands before the second printed row.
  EXPECT_EQ(printer.items,
            (std::vector<std::string>{"start big", "  ", ".", "  ", ".", "|", "|", "row 1",
                                      "dot 1", "  ", ".", "dot 2", "  ", ".", "|", "|"}));
}

TEST_F(DotSheetTest, DescribesTheSheetAsItsLoopsCountIt) {
  // For 20 by 10 with big pens a row is 20 * 3 = 60 columns and the line ends are 10 * 2 = 20, so
  // the bytes counted at the end are 10 * 60 + 2 * 20 = 640.
  const struct {
    float dotsAcross, linesDown, bigPens;
    int columns, lineEnds, columnsPerDot, linesPerRow, dots, rows;
  } cases[] = {
      {20, 10, 1, 60, 20, 3, 2, 20, 10},
      {65, 132, 0, 130, 132, 2, 1, 65, 132},
      {2.5f, 2.5f, 0, 4, 2, 2, 1, 2, 2},
      {-5, 3, 1, 0, 6, 3, 2, 0, 3},
      // The first row goes out anyway.
      {4, 0, 0, 8, 1, 2, 1, 4, 1},
  };
  for (const auto& c : cases) {
    const SheetPattern& pattern = sheetPatternFor(penSizeFor(c.bigPens));
    const SheetDescription d = describeSheet(pattern, c.dotsAcross, c.linesDown);
    EXPECT_EQ(std::vector<int>({d.columns, d.lineEnds, d.columnsPerDot, d.linesPerRow,
                                d.dotsAcross, d.rows}),
              std::vector<int>({c.columns, c.lineEnds, c.columnsPerDot, c.linesPerRow, c.dots,
                                c.rows}))
        << c.dotsAcross << " x " << c.linesDown;
    // Compares addresses: the description points at the pattern it was given and holds no copy.
    EXPECT_EQ(d.pens, &pattern);
    // What the loops print, counted.
    EXPECT_EQ(static_cast<int>(print(c.dotsAcross, c.linesDown, c.bigPens).size()),
              d.rows * d.columns + 2 * d.lineEnds);
  }
}

// Whole dots and rows as the loops print them, for a page that draws the
// same sheet.
TEST(DotSheetExtent, CountsAsTheLoopsPrint) {
  struct Case {
    float dotsAcross, linesDown;
    int dots, rows;
  };
  // For 2.9 lines the count is 1 + the passes up to 1.9, which is 2; for 0.4 or -5 lines no pass
  // follows and the first row alone is left.
  const Case cases[] = {
      {20, 10, 20, 10}, {65, 132, 65, 132}, {2.5f, 1, 2, 1},  {3, 2.9f, 3, 2},
      {-5, 2, 0, 2},    {0.4f, 10, 0, 10},  {1, -5, 1, 1},    {1, 0.4f, 1, 1},
  };
  for (const Case& c : cases) {
    const SheetExtent extent = sheetExtent(c.dotsAcross, c.linesDown);
    EXPECT_EQ(extent.dotsAcross, c.dots) << c.dotsAcross;
    EXPECT_EQ(extent.rows, c.rows) << c.linesDown;
  }
}

TEST_F(DotSheetTest, ProgressOnlyForRowsAfterTheFirst) {
  print(4, 1, 1);
  EXPECT_EQ(printer.told(), (std::vector<std::string>{"start big"}));
  print(-5, 3, 0);
  EXPECT_EQ(printer.told(), (std::vector<std::string>{"start small", "row 1", "row 2"}));
  print(20, 10, 1);
  // One start entry, then for each of the 9 rows after the first a row entry and 20 dot entries:
  // 190.
  EXPECT_EQ(printer.told().size(), 1u + 9u * 21u);
  EXPECT_EQ(printer.told().back(), "dot 20");
}

TEST_F(DotSheetTest, PrinterFailureEndsTheSheetWhereItHappened) {
  // In row 3, at its second dot's full stop (the 4th item of the row): the
  // progress told last is that dot's.
  printer = StringSink{};
  // A row is 3 dots of 2 items and one line end, 7 items; two full rows and 4 more make the 18th
  // item.
  printer.failAt = 3 * 2 + 1 + 3 * 2 + 1 + 4;
  printer.failure = error::outOfPaper;
  try {
    printSheet(printer, 3, 5, PenSize::small, printer);
    ADD_FAILURE() << "the failure ends the sheet";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number, error::outOfPaper);
  }
  // The gap before the failed full stop had already been sent, hence the blank at the end.
  EXPECT_EQ(printer.bytes(), " . . .\r\n . . .\r\n . ");
  EXPECT_EQ(printer.told().back(), "dot 2");
  // The last three entries are "row 2", "dot 1" and "dot 2"; the third printed row is told as row
  // 2.
  EXPECT_EQ(printer.told()[printer.told().size() - 3], "row 2");
}

}  // namespace
}  // namespace boxdot
