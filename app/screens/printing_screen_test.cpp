/*
 * Prints planned sheets into a recording sink while ScreenProgress draws on a scripted device,
 * then compares what both received. The device keeps the two counter rows at every present, so the
 * order and number of screen updates can be checked as well as the last picture. The sink keeps
 * the printed pieces in order and can raise an error at a chosen one, which shows the state a
 * broken sheet leaves behind.
 */
#include "app/screens/printing_screen.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/testing/grid_text.hpp"
#include "console/testing/scripted_device.hpp"
#include "sheet/testing/sheet_requests.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

using testing::errorRaisedBy;
using testing::sheetOf;

std::string rowText(const ConsoleState& screen, int row) {
  return testing::trimmedRowText(screen, row);
}

// Keeps the progress rows of every screen shown.
struct ProgressRecorder : boxdot::testing::ScriptedDevice {
  std::vector<std::pair<std::string, std::string>> progress;
  void present(const ConsoleState& screen) override {
    ScriptedDevice::present(screen);
    // Row 12 holds the line counter and row 15 the dot counter; a pair is added even if neither
    // changed, so the list's length counts the presents.
    progress.emplace_back(rowText(screen, 12), rowText(screen, 15));
  }
};

// Keeps the sheet's beginning and end as "<title>" and "end" among its
// bytes; fails with `failure` at item `failAt` (from 1).
struct FramedSink : PrinterSink {
  std::vector<std::string> items;
  SheetDescription description;
  // Counting starts at 1, so the default 0 matches no item and the sink never fails.
  int failAt = 0;
  int taken = 0;
  ErrorNumber failure = 0;
  void beginSheet(const SheetDescription& sheet) override {
    items.push_back("<" + sheet.title + ">");
    description = sheet;
  }
  void printerWrite(std::string_view text) override { take(std::string(text)); }
  void printerEndLine() override { take("|"); }
  void endSheet() override { items.emplace_back("end"); }
  void take(std::string item) {
    // Raised before the item is stored: the failing item is counted in taken but missing from
    // items.
    if (++taken == failAt) raiseFatalError(failure);
    items.push_back(std::move(item));
  }
};

class PrintingScreenTest : public ::testing::Test {
 protected:
  // Colour 7 on 1 gives the attribute 0x17 that the blue screen test expects in every cell.
  PrintingScreenTest() { console.screen().setColours(7, 1); }

  void print(float dots, float lines, PenSize pens) {
    // A fresh sink for each print; the device's progress list is not emptied, so a test that
    // prints twice clears it itself.
    printer = FramedSink{};
    printPlannedSheet(printer, planSheet(sheetOf(dots, lines, pens)), progress);
  }
  const ConsoleState& shown() const { return device.shown; }

  // Declared before the console, which is built on it, and the console before the progress that
  // draws on it; members are constructed in this order.
  ProgressRecorder device;
  Console console{device};
  ScreenProgress progress{console};
  FramedSink printer;
};

TEST_F(PrintingScreenTest, ScreenCountsRowsAndDotsAsTheyPrint) {
  print(3, 2, PenSize::small);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"", ""},  // cleared while the first row prints
      {"         Line number  1", ""},
      {"         Line number  1", "         Position number  1"},
      {"         Line number  1", "         Position number  2"},
      {"         Line number  1", "         Position number  3"},
  };
  EXPECT_EQ(device.progress, expected);
}

TEST_F(PrintingScreenTest, TypicalRoadLeavesTheLastCountsOnABlueScreen) {
  ConsoleState& screen = console.screen();
  // Text that must be gone afterwards, which proves that the start of a sheet clears the screen.
  screen.printText("left over from the prompts", true);
  print(20, 10, PenSize::big);
  for (int row = 1; row <= screenRows; ++row) {
    const std::string expected = row == 12   ? std::string(19, ' ') + "Line number  9"
                                 : row == 15 ? std::string(9, ' ') + "Postion number  20"
                                             : "";
    EXPECT_EQ(rowText(shown(), row), expected) << "row " << row;
    for (int column = 1; column <= screenColumns; ++column) {
      ASSERT_EQ(shown().cell(row, column).attribute, 0x17) << row << "," << column;
    }
  }
  // The number ends its line, so the cursor goes from row 15 to the start of row 16.
  EXPECT_EQ(shown().cursorRow(), 16);
  EXPECT_EQ(shown().cursorColumn(), 1);
  // One present for the clearing, then for each of the 9 rows after the first one for the row and
  // 20 for its dots: 1 + 9 * 21 = 190.
  EXPECT_EQ(device.progress.size(), 1u + 9u * 21u);
}

TEST_F(PrintingScreenTest, ProgressOnlyForRowsAfterTheFirst) {
  print(4, 1, PenSize::big);
  EXPECT_EQ(device.progress, (std::vector<std::pair<std::string, std::string>>{{"", ""}}));

  device.progress.clear();
  // With a negative dot count the rows are still counted, but no dot is started.
  print(-5, 3, PenSize::small);
  EXPECT_EQ(device.progress, (std::vector<std::pair<std::string, std::string>>{
                                 {"", ""},
                                 {"         Line number  1", ""},
                                 {"         Line number  2", ""},
                             }));
}

TEST_F(PrintingScreenTest, TheSheetIsToldFirstAndEndedLast) {
  print(2, 2, PenSize::big);
  // A dot is two writes, its blanks and its full stop, and a row of big pens ends with two line
  // ends.
  EXPECT_EQ(printer.items,
            (std::vector<std::string>{"<boxdot 2 x 2 big pens>", "  ", ".", "  ", ".", "|", "|",
                                      "  ", ".", "  ", ".", "|", "|", "end"}));
  EXPECT_EQ(printer.description.rows, 2);
  EXPECT_EQ(printer.description.pens, &bigPenPattern);
}

TEST_F(PrintingScreenTest, PrinterFailureLeavesTheSheetUnendedAndItsCountsShown) {
  // In row 3, at its second dot's full stop (the 4th item of the row).
  printer = FramedSink{};
  // A row of small pens is 3 * 2 writes and one line end, 7 items, so rows 1 and 2 take 14 and the
  // failure comes at item 18.
  printer.failAt = 3 * 2 + 1 + 3 * 2 + 1 + 4;
  printer.failure = error::outOfPaper;
  EXPECT_EQ(errorRaisedBy([&] {
              printPlannedSheet(printer, planSheet(sheetOf(3, 5, PenSize::small)), progress);
            }),
            error::outOfPaper);
  EXPECT_NE(printer.items.back(), "end");
  EXPECT_EQ(rowText(shown(), 12), "         Line number  2");
  // The dot's count is on the screen before its full stop is printed, so the dot that failed is
  // the one shown.
  EXPECT_EQ(rowText(shown(), 15), "         Position number  2");
}

}  // namespace
}  // namespace boxdot
