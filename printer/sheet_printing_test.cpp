// The sheet through the real channel to real devices: what reaches them, and
// how their failures end the sheet.

#include <string>

#include <gtest/gtest.h>

#include "console/testing/grid_text.hpp"
#include "printer/printer_channel.hpp"
#include "printer/testing/printer_test_support.hpp"
#include "printer/testing/sheet_feed.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

using testing::errorRaisedBy;
using testing::feedSheet;
using testing::LastProgress;
using testing::PrinterPty;
using testing::ScopedEnvironment;

using testing::repeat;

class SheetOnPrinterTest : public ::testing::Test {
 protected:
  PrinterPty pty;
  ScopedEnvironment printerPath{"BOXDOT_PRINTER", pty.path()};
  LastProgress progress;
  PrinterChannel printer;
};

TEST_F(SheetOnPrinterTest, PtyReceivesTheSheetByteForByte) {
  feedSheet(printer, 20, 10, PenSize::big, progress);
  printer.close();
  EXPECT_EQ(pty.receivedSoFar(), repeat(repeat("  .", 20) + "\r\n\r\n", 10));
}

TEST_F(SheetOnPrinterTest, SecondSheetFollowsRightBelowTheFirst) {
  feedSheet(printer, 2, 2, PenSize::small, progress);
  printer.close();
  feedSheet(printer, 3, 1, PenSize::big, progress);
  printer.close();
  EXPECT_EQ(pty.receivedSoFar(), " . .\r\n . .\r\n  .  .  .\r\n\r\n");
}

TEST_F(SheetOnPrinterTest, LargestSheetGoesToDevNull) {
  ScopedEnvironment toNull("BOXDOT_PRINTER", "/dev/null");
  EXPECT_EQ(errorRaisedBy([&] { feedSheet(printer, 65, 132, PenSize::big, progress); }), 0);
  EXPECT_EQ(progress.row, 131.0f);
  EXPECT_EQ(progress.dot, 65.0f);
}

TEST_F(SheetOnPrinterTest, PrinterFailureEndsTheSheetWhereItHappened) {
  {
    // No printer: the error comes with the first row, before any count.
    ScopedEnvironment missing("BOXDOT_PRINTER", "/nonexistent/lp0");
    EXPECT_EQ(errorRaisedBy([&] { feedSheet(printer, 20, 10, PenSize::big, progress); }),
              error::deviceUnavailable);
    EXPECT_TRUE(progress.started);
    EXPECT_EQ(progress.row, 0.0f);
  }
  {
    ScopedEnvironment full("BOXDOT_PRINTER", "/dev/full");
    EXPECT_EQ(errorRaisedBy([&] { feedSheet(printer, 20, 10, PenSize::big, progress); }),
              error::outOfPaper);
    printer.close();
  }
}

TEST(DotSheetHangUp, PrinterGoneMidSheetKeepsWhatWasSent) {
  // The largest sheet is larger than what a pty holds (about 20 KiB), so
  // the generator is still at work when the printer goes, in row 11 or later.
  PrinterPty pty(2000);
  ScopedEnvironment printerPath("BOXDOT_PRINTER", pty.path());
  LastProgress progress;
  PrinterChannel printer;
  EXPECT_EQ(errorRaisedBy([&] { feedSheet(printer, 65, 132, PenSize::big, progress); }),
            error::deviceIoError);
  printer.close();
  EXPECT_EQ(pty.receivedUntilHangUp(),
            repeat(repeat("  .", 65) + "\r\n\r\n", 11).substr(0, 2000));
  EXPECT_GE(progress.row, 10.0f);
  EXPECT_LE(progress.row, 131.0f);
}

}  // namespace
}  // namespace boxdot
