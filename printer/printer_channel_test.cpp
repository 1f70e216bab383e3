/*
 * Runs PrinterChannel through its public calls, with the printer chosen by environment variables
 * as in a real run. The tests cover when the channel opens and closes, what reaches the printer,
 * and which error the first item raises when there is no printer or it stalls. The variables must
 * be set before an item is sent, since the channel reads them as it opens.
 */
#include "printer/printer_channel.hpp"

#include <cups/cups.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "console/testing/grid_text.hpp"
#include "printer/testing/printer_test_support.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

using testing::errorRaisedBy;
using testing::PrinterPty;
using testing::ScopedEnvironment;

TEST(PrinterChannelTest, OpensAtTheFirstItemAndSendsOnlyTheItems) {
  PrinterPty pty;
  ScopedEnvironment path("BOXDOT_PRINTER", pty.path());
  PrinterChannel printer;
  EXPECT_FALSE(printer.isOpen());
  printer.close();
  printer.printerWrite("");
  EXPECT_TRUE(printer.isOpen()) << "an empty item opens the channel too";
  printer.printerWrite("  ");
  printer.printerWrite(".");
  printer.printerEndLine();
  printer.printerEndLine();
  EXPECT_EQ(pty.receivedSoFar(), "  .\r\n\r\n");
  printer.close();
  printer.close();
  EXPECT_FALSE(printer.isOpen());
  EXPECT_EQ(pty.receivedSoFar(), "");
  // The channel opens again by itself for an item after close().
  printer.printerEndLine();
  EXPECT_EQ(pty.receivedSoFar(), "\r\n");
}

TEST(PrinterChannelTest, NoPrinterIsReportedAtTheFirstItemOnly) {
  ScopedEnvironment path("BOXDOT_PRINTER", "/nonexistent/lp0");
  PrinterChannel printer;  // constructing opens nothing
  EXPECT_EQ(errorRaisedBy([&] { printer.printerWrite("  "); }), error::deviceUnavailable);
  EXPECT_FALSE(printer.isOpen());

  // The failed open leaves nothing behind: the next item tries afresh.
  PrinterPty pty;
  // The channel was built without settings, so this new value counts at the next item.
  ScopedEnvironment found("BOXDOT_PRINTER", pty.path());
  printer.printerWrite(".");
  printer.close();
  EXPECT_EQ(pty.receivedSoFar(), ".");
}

TEST(PrinterChannelTest, NeitherAParallelPortNorASpoolerIsUnavailable) {
  if (access("/dev/lp0", F_OK) == 0) GTEST_SKIP() << "this machine has a parallel port";
  // Unset, the kind stays automatic; without /dev/lp0 the route is then the default queue.
  ScopedEnvironment path("BOXDOT_PRINTER", std::nullopt);
  // Never the machine's own spooler.
  ScopedEnvironment server("CUPS_SERVER", "/nonexistent/cups.sock");
  ScopedEnvironment printerVariable("PRINTER", std::nullopt);
  ScopedEnvironment destination("LPDEST", std::nullopt);
  // Makes the CUPS library forget a server it already holds, so that CUPS_SERVER above is looked
  // at. The call at the end does the same for whatever runs next.
  cupsSetServer(nullptr);
  PrinterChannel printer;
  EXPECT_EQ(errorRaisedBy([&] { printer.printerEndLine(); }), error::deviceUnavailable);
  cupsSetServer(nullptr);
}

TEST(PrinterChannelTest, PrinterThatTakesNothingTimesOutAfterItsSetting) {
  PrinterPty pty;
  ScopedEnvironment path("BOXDOT_PRINTER", pty.path());
  ScopedEnvironment timeout("BOXDOT_PRINTER_TIMEOUT", "1");
  PrinterChannel printer;
  // Opens the channel while the pty still takes bytes, so the timeout below belongs to a write and
  // not to the open.
  printer.printerWrite(" ");
  ASSERT_EQ(tcflow(pty.slave(), TCOOFF), 0);
  EXPECT_EQ(errorRaisedBy([&] { printer.printerWrite("."); }), error::deviceTimeout);
  ASSERT_EQ(tcflow(pty.slave(), TCOON), 0);
  printer.close();
  // Even with output resumed, the refused "." must not turn up late.
  EXPECT_EQ(pty.receivedSoFar(), " ");
}

}  // namespace
}  // namespace boxdot
