#include "sheet/dot_sheet.hpp"

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/testing/scripted_device.hpp"
#include "console/testing/grid_text.hpp"
#include "platform/testing/printer_test_support.hpp"
#include "sheet/printer_channel.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

using testing::errorRaisedBy;
using testing::PrinterPty;
using testing::ScopedEnvironment;

std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A row of the grid as text, trailing blanks dropped.
std::string rowText(const ConsoleState& screen, int row) {
  const std::string text = boxdot::testing::rowText(screen, row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Keeps the progress rows of every screen shown.
struct ProgressRecorder : boxdot::testing::ScriptedDevice {
  std::vector<std::pair<std::string, std::string>> progress;
  void present(const ConsoleState& screen) override {
    ScriptedDevice::present(screen);
    progress.emplace_back(rowText(screen, 12), rowText(screen, 15));
  }
};

class DotSheetTest : public ::testing::Test {
 protected:
  DotSheetTest() { console.screen().setColours(7, 1); }

  // The sheet as the printer received it, the channel closed afterwards.
  std::string print(float dotsAcross, float linesDown, float bigPens) {
    printSheet(console, printer, dotsAcross, linesDown, bigPens);
    printer.close();
    return pty.receivedSoFar();
  }
  const ConsoleState& shown() const { return device.shown; }

  PrinterPty pty;
  ScopedEnvironment printerPath{"BOXDOT_PRINTER", pty.path()};
  ProgressRecorder device;
  Console console{device};
  PrinterChannel printer;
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

// Keeps every item apart, a line end as "|".
struct StringSink : PrinterSink {
  std::vector<std::string> items;
  void printerWrite(std::string_view text) override { items.emplace_back(text); }
  void printerEndLine() override { items.emplace_back("|"); }
  std::string bytes() const {
    std::string out;
    for (const std::string& item : items) out += item == "|" ? "\r\n" : item;
    return out;
  }
};

TEST(DotSheetOnAString, SendsTheGapAndTheDotAsItemsOfTheirOwn) {
  boxdot::testing::ScriptedDevice device;
  Console console(device);
  for (const SheetCase& c : sheetCases) {
    StringSink sink;
    printSheet(console, sink, c.dotsAcross, c.linesDown, c.bigPens);
    EXPECT_EQ(sink.bytes(), c.bytes)
        << c.dotsAcross << " dots, " << c.linesDown << " lines, pens " << c.bigPens;
  }
  StringSink sink;
  printSheet(console, sink, 2, 2, 1);
  EXPECT_EQ(sink.items, (std::vector<std::string>{"  ", ".", "  ", ".", "|", "|", "  ", ".",
                                                   "  ", ".", "|", "|"}));
}

// Whole dots and rows as the loops print them, for a page that draws the
// same sheet; and its name.
TEST(DotSheetExtent, CountsAsTheLoopsPrint) {
  struct Case {
    float dotsAcross, linesDown;
    int dots, rows;
  };
  const Case cases[] = {
      {20, 10, 20, 10}, {65, 132, 65, 132}, {2.5f, 1, 2, 1},  {3, 2.9f, 3, 2},
      {-5, 2, 0, 2},    {0.4f, 10, 0, 10},  {1, -5, 1, 1},    {1, 0.4f, 1, 1},
  };
  for (const Case& c : cases) {
    const SheetExtent extent = sheetExtent(c.dotsAcross, c.linesDown);
    EXPECT_EQ(extent.dotsAcross, c.dots) << c.dotsAcross;
    EXPECT_EQ(extent.rows, c.rows) << c.linesDown;
  }
  EXPECT_EQ(sheetTitle(20, 10, 1), "boxdot 20 x 10 big pens");
  EXPECT_EQ(sheetTitle(2.5f, 132, 0), "boxdot 2.5 x 132 small pens");
}

TEST_F(DotSheetTest, ScreenCountsRowsAndDotsAsTheyPrint) {
  print(3, 2, 0);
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
  screen.printText("left over from the prompts", true);
  print(20, 10, 1);
  for (int row = 1; row <= screenRows; ++row) {
    const std::string expected = row == 12   ? std::string(19, ' ') + "Line number  9"
                                 : row == 15 ? std::string(9, ' ') + "Postion number  20"
                                             : "";
    EXPECT_EQ(rowText(shown(), row), expected) << "row " << row;
    for (int column = 1; column <= screenColumns; ++column) {
      ASSERT_EQ(shown().cell(row, column).attribute, 0x17) << row << "," << column;
    }
  }
  EXPECT_EQ(shown().cursorRow(), 16);
  EXPECT_EQ(shown().cursorColumn(), 1);
  EXPECT_EQ(device.progress.size(), 1u + 9u * 21u);
}

TEST_F(DotSheetTest, ProgressOnlyForRowsAfterTheFirst) {
  print(4, 1, 1);
  EXPECT_EQ(device.progress, (std::vector<std::pair<std::string, std::string>>{{"", ""}}));

  device.progress.clear();
  print(-5, 3, 0);
  EXPECT_EQ(device.progress, (std::vector<std::pair<std::string, std::string>>{
                                 {"", ""},
                                 {"         Line number  1", ""},
                                 {"         Line number  2", ""},
                             }));
}

TEST_F(DotSheetTest, SecondSheetFollowsRightBelowTheFirst) {
  printSheet(console, printer, 2, 2, 0);
  printer.close();
  printSheet(console, printer, 3, 1, 1);
  printer.close();
  EXPECT_EQ(pty.receivedSoFar(), " . .\r\n . .\r\n  .  .  .\r\n\r\n");
}

TEST_F(DotSheetTest, LargestSheetGoesToDevNull) {
  ScopedEnvironment toNull("BOXDOT_PRINTER", "/dev/null");
  EXPECT_EQ(errorRaisedBy([&] { printSheet(console, printer, 65, 132, 1); }), 0);
  EXPECT_EQ(rowText(shown(), 12), std::string(19, ' ') + "Line number  131");
  EXPECT_EQ(rowText(shown(), 15), std::string(9, ' ') + "Postion number  65");
}

TEST_F(DotSheetTest, PrinterFailureEndsTheSheetWhereItHappened) {
  {
    // No printer: the error comes with the first row, on the cleared screen.
    ScopedEnvironment missing("BOXDOT_PRINTER", "/nonexistent/lp0");
    EXPECT_EQ(errorRaisedBy([&] { printSheet(console, printer, 20, 10, 1); }),
              error::deviceUnavailable);
    EXPECT_EQ(rowText(shown(), 1), "");
    EXPECT_EQ(shown().cursorRow(), 1);
  }
  {
    ScopedEnvironment full("BOXDOT_PRINTER", "/dev/full");
    EXPECT_EQ(errorRaisedBy([&] { printSheet(console, printer, 20, 10, 1); }),
              error::outOfPaper);
    printer.close();
  }
}

TEST(DotSheetHangUp, PrinterGoneMidSheetKeepsWhatWasSent) {
  // The largest sheet is larger than what a pty holds (about 20 KiB), so
  // the generator is still at work when the printer goes, in row 11 or later.
  PrinterPty pty(2000);
  ScopedEnvironment printerPath("BOXDOT_PRINTER", pty.path());
  boxdot::testing::ScriptedDevice device;
  Console console(device);
  PrinterChannel printer;
  EXPECT_EQ(errorRaisedBy([&] { printSheet(console, printer, 65, 132, 1); }),
            error::deviceIoError);
  printer.close();
  EXPECT_EQ(pty.receivedUntilHangUp(),
            repeat(repeat("  .", 65) + "\r\n\r\n", 11).substr(0, 2000));
  EXPECT_TRUE(std::regex_match(rowText(device.shown, 12),
                               std::regex(" {19}Line number  (1[0-9]|[2-9][0-9]|1[0-3][0-9])")))
      << rowText(device.shown, 12);
}

}  // namespace
}  // namespace boxdot
