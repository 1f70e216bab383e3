// The sheet through the real channel to real devices: what reaches them, and
// how their failures end the sheet.

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "console/testing/grid_text.hpp"
#include "console/testing/scripted_device.hpp"
#include "printer/printer_channel.hpp"
#include "printer/testing/printer_test_support.hpp"
#include "sheet/dot_sheet.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

using testing::errorRaisedBy;
using testing::PrinterPty;
using testing::ScopedEnvironment;

using testing::repeat;

std::string rowText(const ConsoleState& screen, int row) {
  return testing::trimmedRowText(screen, row);
}

class SheetOnPrinterTest : public ::testing::Test {
 protected:
  const ConsoleState& shown() const { return device.shown; }

  PrinterPty pty;
  ScopedEnvironment printerPath{"BOXDOT_PRINTER", pty.path()};
  boxdot::testing::ScriptedDevice device;
  Console console{device};
  PrinterChannel printer;
};

TEST_F(SheetOnPrinterTest, PtyReceivesTheSheetByteForByte) {
  printSheet(console, printer, 20, 10, PenSize::big);
  printer.close();
  EXPECT_EQ(pty.receivedSoFar(), repeat(repeat("  .", 20) + "\r\n\r\n", 10));
}

TEST_F(SheetOnPrinterTest, SecondSheetFollowsRightBelowTheFirst) {
  printSheet(console, printer, 2, 2, PenSize::small);
  printer.close();
  printSheet(console, printer, 3, 1, PenSize::big);
  printer.close();
  EXPECT_EQ(pty.receivedSoFar(), " . .\r\n . .\r\n  .  .  .\r\n\r\n");
}

TEST_F(SheetOnPrinterTest, LargestSheetGoesToDevNull) {
  ScopedEnvironment toNull("BOXDOT_PRINTER", "/dev/null");
  EXPECT_EQ(errorRaisedBy([&] { printSheet(console, printer, 65, 132, PenSize::big); }), 0);
  EXPECT_EQ(rowText(shown(), 12), std::string(19, ' ') + "Line number  131");
  EXPECT_EQ(rowText(shown(), 15), std::string(9, ' ') + "Postion number  65");
}

TEST_F(SheetOnPrinterTest, PrinterFailureEndsTheSheetWhereItHappened) {
  {
    // No printer: the error comes with the first row, on the cleared screen.
    ScopedEnvironment missing("BOXDOT_PRINTER", "/nonexistent/lp0");
    EXPECT_EQ(errorRaisedBy([&] { printSheet(console, printer, 20, 10, PenSize::big); }),
              error::deviceUnavailable);
    EXPECT_EQ(rowText(shown(), 1), "");
    EXPECT_EQ(shown().cursorRow(), 1);
  }
  {
    ScopedEnvironment full("BOXDOT_PRINTER", "/dev/full");
    EXPECT_EQ(errorRaisedBy([&] { printSheet(console, printer, 20, 10, PenSize::big); }),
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
  EXPECT_EQ(errorRaisedBy([&] { printSheet(console, printer, 65, 132, PenSize::big); }),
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
