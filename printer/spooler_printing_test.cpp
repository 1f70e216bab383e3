// Sheets through a real print spooler of the test's own: what each kind of
// queue gets, and how the spooler's failures end the program.

#include <cups/cups.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "console/testing/grid_text.hpp"
#include "printer/printer_channel.hpp"
#include "printer/settings/printer_problem.hpp"
#include "printer/testing/printer_test_support.hpp"
#include "printer/testing/private_spooler.hpp"
#include "printer/testing/sheet_feed.hpp"
#include "printer/testing/spooler_fixture.hpp"
#include "printer/testing/spooler_gate.hpp"
#include "sheet/dot_sheet.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

using testing::errorRaisedBy;
using testing::PrinterPty;
using testing::PrivateSpooler;
using testing::ScopedEnvironment;

using Sheet = testing::WholeSheet;

class SpoolerPrintingTest : public testing::SpoolerFixture {
 protected:
  // What a directly attached printer gets for the sheet.
  std::string deviceBytes(const Sheet& sheet) {
    PrinterPty pty;
    ScopedEnvironment path("BOXDOT_PRINTER", pty.path());
    PrinterChannel device;
    testing::feedSheet(device, sheet.dotsAcross, sheet.linesDown, penSizeFor(sheet.bigPens));
    device.close();
    return pty.receivedSoFar();
  }
};

std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

TEST_F(SpoolerPrintingTest, RawAndTextOnlyQueuesGetTheBytesOfADevice) {
  const Sheet sheets[] = {{65, 132, 1}, {65, 4, 0}, {3, 2, 1}};
  for (const std::string queue : {"raw", "text"}) {
    for (const Sheet& sheet : sheets) {
      const std::vector<int> before = spooler.jobsPrinted(queue);
      ScopedEnvironment path("BOXDOT_PRINTER", queue);
      print(sheet);
      printer.close();
      const std::vector<int> after = spooler.waitForJobs(queue, before.size() + 1);
      ASSERT_EQ(after.size(), before.size() + 1) << queue;
      const std::string bytes = spooler.waitForJob(queue, after.back()).value_or("");
      EXPECT_TRUE(bytes == deviceBytes(sheet))
          << queue << " " << sheet.dotsAcross << " x " << sheet.linesDown << ": " << bytes.size()
          << " bytes";
      // Every row whole: no wrap at 80 columns, no form feed.
      const std::size_t rowWidth = static_cast<std::size_t>(sheet.dotsAcross) *
                                   (sheet.bigPens == 1 ? 3 : 2);
      for (const std::string& line : linesOf(bytes)) {
        EXPECT_TRUE(line.empty() || line.size() == rowWidth) << queue << ": " << line.size();
      }
    }
  }
  EXPECT_EQ(spooler.jobTitle("raw", spooler.jobsPrinted("raw").front()),
            "boxdot 65 x 132 big pens");
  EXPECT_EQ(spooler.jobTitle("text", spooler.jobsPrinted("text").back()),
            "boxdot 3 x 2 big pens");
}

TEST_F(SpoolerPrintingTest, SheetPrintsWhenItsLastItemIsHandedOver) {
  ScopedEnvironment path("BOXDOT_PRINTER", "raw");
  print({4, 2, 0});
  // The channel stays as it is until the title screen; the job is done.
  EXPECT_EQ(onlyJob("raw"), " . . . .\r\n . . . .\r\n");
  print({2, 1, 1});
  ASSERT_EQ(spooler.waitForJobs("raw", 2).size(), 2u) << "each sheet is a job of its own";
  EXPECT_EQ(spooler.waitForJob("raw", spooler.jobsPrinted("raw")[1]), "  .  .\r\n\r\n");
  EXPECT_EQ(spooler.jobTitle("raw", spooler.jobsPrinted("raw")[1]), "boxdot 2 x 1 big pens");
}

// The job of the sheet that ended, as the spooler names it, for whoever
// follows it; a device's sheet has none, nor has a sheet not yet ended.
TEST_F(SpoolerPrintingTest, LastJobIsTheSheetHandedOverWhole) {
  {
    ScopedEnvironment path("BOXDOT_PRINTER", "raw/twoup");
    print({2, 1, 0});
    const std::vector<int> jobs = spooler.waitForJobs("raw", 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(printer.lastJob(), (SpooledJob{"raw", jobs[0]}));
    printer.close();
    printer.beginSheet({});
    EXPECT_EQ(printer.lastJob(), std::nullopt) << "a new sheet forgets the last";
  }
  ScopedEnvironment path("BOXDOT_PRINTER", "/dev/null");
  print({2, 1, 0});
  EXPECT_EQ(printer.lastJob(), std::nullopt);
}

// Through an instance, with the instance's own options, as lp -d prints.
TEST_F(SpoolerPrintingTest, InstanceOptionsGoWithTheJob) {
  ScopedEnvironment path("BOXDOT_PRINTER", "raw/twoup");
  ASSERT_TRUE(spooler.command({"lpoptions", "-p", "raw/twoup", "-o", "number-up=2"}));
  print({2, 1, 1});
  EXPECT_EQ(onlyJob("raw"), "  .  .\r\n\r\n");
  const std::string options = spooler.jobOptions("raw", spooler.jobsPrinted("raw").front());
  EXPECT_NE((" " + options + " ").find(" number-up=2 "), std::string::npos) << options;
}

// A sheet closed before its end (the program ending mid-sheet) is cancelled:
// nothing of it prints, and no job of it waits in the queue.
TEST_F(SpoolerPrintingTest, ClosingBeforeTheSheetEndsPrintsNothing) {
  ScopedEnvironment path("BOXDOT_PRINTER", "raw");
  printer.printerWrite("  .");
  printer.printerWrite("  .");
  printer.close();
  EXPECT_TRUE(spooler.jobsNotCompleted("raw").empty());
  // Jobs print in turn: the next sheet is the first the printer gets.
  print({2, 1, 0});
  EXPECT_EQ(onlyJob("raw"), " . .\r\n");
}

// The job waits held until its document is whole; then it goes where the
// user's own hold says, as with lp: here, on hold.
TEST_F(SpoolerPrintingTest, UsersOwnHoldIsKept) {
  ScopedEnvironment path("BOXDOT_PRINTER", "raw");
  ASSERT_TRUE(spooler.command({"lpoptions", "-p", "raw", "-o", "job-hold-until=indefinite"}));
  print({2, 1, 0});
  const std::vector<int> held = spooler.jobsNotCompleted("raw");
  ASSERT_EQ(held.size(), 1u);
  EXPECT_TRUE(spooler.jobsPrinted("raw").empty());
  ASSERT_TRUE(spooler.command({"lp", "-i", std::to_string(held.front()), "-H", "resume"}));
  EXPECT_EQ(onlyJob("raw"), " . .\r\n");
}

// The spooler stops answering mid-sheet for longer than the timeout: the
// sheet ends with "Device timeout" and none of it prints, not even once the
// spooler goes on. The gate stops it at a chunk boundary of the document.
TEST_F(SpoolerPrintingTest, SpoolerSilentMidSheetPrintsNothing) {
  ScopedEnvironment path("BOXDOT_PRINTER", "raw");
  ScopedEnvironment timeout("BOXDOT_PRINTER_TIMEOUT", "1");
  for (const int chunk : {1, 4}) {
    {
      testing::SpoolerGate gate(spooler, testing::sheetChunk, chunk, [&] {
        spooler.pause();
        return testing::SpoolerGate::Then::passOn;
      });
      ScopedEnvironment server("CUPS_SERVER", gate.socketPath());
      cupsSetServer(nullptr);
      EXPECT_EQ(errorRaisedBy([&] { print({65, 132, 1}); }), error::deviceTimeout) << chunk;
      EXPECT_TRUE(gate.reached()) << chunk;
      spooler.resume();
      printer.close();
    }
    cupsSetServer(nullptr);
    // The spooler carries out the cancel once it wakes.
    const std::vector<int> waiting = spooler.waitUntilNoJobPending("raw");
    EXPECT_TRUE(waiting.empty()) << chunk << ": job " << waiting.front() << " left";
  }
  print({2, 1, 0});
  EXPECT_EQ(onlyJob("raw"), " . .\r\n") << "the silent sheets printed nothing";
}

// What a failure raised, as the report and the advice read it.
struct Raised {
  int error = 0;
  Cause cause = Cause::unknown;
  std::string words;
  std::string where;
};

Raised raisedBy(auto&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return {failure.number, failure.cause, failure.words, failure.where};
  }
  return {};
}

// A queue whose attributes cannot be read, a spooler that stops answering
// when they are asked, or a queue that cannot yet tell what it is: the
// error that fits, and no job; never a text job.
TEST_F(SpoolerPrintingTest, QueueThatCannotBeReadGetsNoJob) {
  ASSERT_TRUE(spooler.command({"lpadmin", "-p", "secret", "-E", "-v", "capture:/dev/null", "-P",
                               "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd", "-o",
                               "printer-op-policy=secret"}));
  {
    ScopedEnvironment path("BOXDOT_PRINTER", "secret");
    const Raised refused = raisedBy([&] { print({3, 2, 1}); });
    EXPECT_EQ(refused.error, error::permissionDenied);
    // Where the socket proves the user (Debian's spooler), the user is
    // known and refused; else a password is wanted.
    EXPECT_EQ(refused.cause, spooler.provesTheUser() ? Cause::forbidden : Cause::needsPassword);
  }
  {
    ScopedEnvironment path("BOXDOT_PRINTER", "pages");
    ScopedEnvironment timeout("BOXDOT_PRINTER_TIMEOUT", "0.5");
    // Only the question for every attribute asks for the media database.
    testing::SpoolerGate gate(spooler, "media-col-database", 1,
                              [] { return testing::SpoolerGate::Then::mute; });
    ScopedEnvironment server("CUPS_SERVER", gate.socketPath());
    cupsSetServer(nullptr);
    const Raised silent = raisedBy([&] { print({3, 2, 1}); });
    EXPECT_TRUE(gate.reached());
    EXPECT_EQ(silent.error, error::deviceTimeout);
    EXPECT_EQ(silent.cause, Cause::spoolerSilent);
  }
  cupsSetServer(nullptr);
  {
    // Raw, to a network printer, just added: as a driverless queue is while
    // its driver is made. Asked again until the timeout, then the error.
    ASSERT_TRUE(spooler.command({"lpadmin", "-p", "young", "-E", "-v", "ipp://127.0.0.1:9/ipp/print"}));
    ScopedEnvironment path("BOXDOT_PRINTER", "young");
    ScopedEnvironment timeout("BOXDOT_PRINTER_TIMEOUT", "0.3");
    const Raised unsure = raisedBy([&] { print({3, 2, 1}); });
    EXPECT_EQ(unsure.error, error::deviceIoError);
    EXPECT_EQ(unsure.cause, Cause::queueUnreadable);
  }
  EXPECT_FALSE(printer.isOpen());
  for (const char* queue : {"secret", "pages", "young"}) {
    EXPECT_TRUE(spooler.jobsNotCompleted(queue).empty()) << queue;
    EXPECT_TRUE(spooler.jobsPrinted(queue).empty()) << queue;
  }
}

// Each way the spooler refuses a sheet at its first item: the error that
// fits (a timeout only where time ran out), the cause and the spooler's
// own words; the channel stays closed and no job is left.
TEST_F(SpoolerPrintingTest, RefusalsAreTheErrorsThatFitInTheSpoolersWords) {
  ASSERT_TRUE(spooler.command({"lpadmin", "-p", "closed", "-E", "-v", "capture:/dev/null"}));
  ASSERT_TRUE(spooler.command({"cupsreject", "closed"}));
  ASSERT_TRUE(spooler.command(
      {"lpadmin", "-p", "locked", "-E", "-v", "capture:/dev/null", "-o", "printer-op-policy=password"}));
  ASSERT_TRUE(spooler.command(
      {"lpadmin", "-p", "barred", "-E", "-v", "capture:/dev/null", "-u", "allow:boxdot-nobody"}));
  const std::string none = spooler.folder() + "/none.sock";
  using C = Cause;
  const struct {
    const char* what;
    std::optional<std::string> printer;  // BOXDOT_PRINTER
    std::optional<std::string> server;   // CUPS_SERVER, where not the spooler's
    std::optional<std::string> named;    // PRINTER, the default as lp reads it
    Raised raised;
  } cases[] = {
      {"no such queue", "nosuchqueue", {}, {},
       {error::deviceUnavailable, C::noSuchQueue, "The printer or class does not exist.", ""}},
      {"rejecting jobs", "closed", {}, {},
       {error::deviceUnavailable, C::notAccepting, "Destination \"closed\" is not accepting jobs.",
        "closed"}},
      {"a password wanted", "locked", {}, {},
       spooler.provesTheUser() ? Raised{error::permissionDenied, C::forbidden, "Forbidden", "locked"}
                       : Raised{error::permissionDenied, C::needsPassword, "Unauthorized", "locked"}},
      {"the user not allowed", "barred", {}, {},
       {error::permissionDenied, C::forbidden, "Not allowed to print.", "barred"}},
      {"no spooler", "raw", none, {},
       {error::deviceUnavailable, C::spoolerUnreachable, "Host is down", none}},
      {"no default", std::nullopt, {}, {},
       {error::deviceUnavailable, C::noDefaultQueue, "No default destination.", ""}},
      {"a default that names no queue", std::nullopt, {}, "nosuchqueue",
       {error::deviceUnavailable, C::noSuchQueue,
        "PRINTER environment variable names default destination that does not exist.",
        "nosuchqueue"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.printer && access("/dev/lp0", F_OK) == 0) continue;  // it would print there
    ScopedEnvironment path("BOXDOT_PRINTER", c.printer);
    ScopedEnvironment named("PRINTER", c.named);
    ScopedEnvironment server("CUPS_SERVER", c.server ? *c.server : spooler.socketPath());
    cupsSetServer(nullptr);
    const Raised raised = raisedBy([&] { print({3, 2, 1}); });
    EXPECT_EQ(raised.error, c.raised.error);
    EXPECT_EQ(raised.cause, c.raised.cause);
    EXPECT_EQ(raised.words, c.raised.words);
    EXPECT_EQ(raised.where, c.raised.where);
    EXPECT_FALSE(printer.isOpen());
  }
  cupsSetServer(nullptr);
  for (const char* queue : {"closed", "locked", "barred"}) {
    EXPECT_TRUE(spooler.jobsNotCompleted(queue).empty()) << queue;
  }
}

// A refusal with none of the causes above is Device I/O error in the
// spooler's own words: here more copies than cupsd's MaxCopies (9999 unless
// its configuration says otherwise), refused as the job is created.
TEST_F(SpoolerPrintingTest, AnyOtherRefusalIsADeviceIoErrorInTheSpoolersWords) {
  PrinterSettings settings = readPrinterSettings("raw");
  settings.destination.copies = 10000;
  PrinterChannel channel(settings);
  const Raised refused =
      raisedBy([&] { testing::feedSheet(channel, 3.0f, 2.0f, PenSize::big); });
  EXPECT_EQ(refused.error, error::deviceIoError);
  EXPECT_EQ(refused.cause, Cause::spoolerError);
  EXPECT_NE(refused.words.find("copies"), std::string::npos) << refused.words;
  EXPECT_EQ(refused.where, "raw");
  EXPECT_FALSE(channel.isOpen());
  EXPECT_TRUE(spooler.jobsNotCompleted("raw").empty());
}

// How the spooler fails once it has the job.
TEST_F(SpoolerPrintingTest, FailuresAreTheDevicesErrors) {
  ScopedEnvironment path("BOXDOT_PRINTER", "raw");
  {
    // A stopped printer is no error: the job waits for it.
    ASSERT_TRUE(spooler.command({"cupsdisable", "raw"}));
    print({2, 1, 0});
    EXPECT_TRUE(spooler.jobsPrinted("raw").empty());
    EXPECT_TRUE(spooler.waitForJobs("raw", 1, std::chrono::seconds(1)).empty())
        << "a stopped printer prints nothing";
    ASSERT_TRUE(spooler.command({"cupsenable", "raw"}));
    EXPECT_EQ(onlyJob("raw"), " . .\r\n");
    printer.close();
  }
  {
    // A spooler that answers nothing, at the first item and mid-sheet: the
    // device's timeout holds (libcups itself would wait a minute, and then
    // call the job a success).
    ScopedEnvironment timeout("BOXDOT_PRINTER_TIMEOUT", "1");
    spooler.pause();
    const Raised silent = raisedBy([&] { print({3, 2, 1}); });
    EXPECT_EQ(silent.error, error::deviceTimeout);
    EXPECT_EQ(silent.cause, Cause::spoolerSilent);
    EXPECT_EQ(silent.words, "no answer for 1 s");
    spooler.resume();
    printer.printerWrite("  .");
    spooler.pause();
    EXPECT_EQ(raisedBy([&] { printer.endSheet(); }).cause, Cause::spoolerSilent);
    spooler.resume();
    printer.close();
  }
  {
    // The spooler goes away mid-sheet; what libcups buffers goes first.
    printer.printerWrite("  .");
    spooler.kill();
    const Raised lost = raisedBy([&] {
      for (int i = 0; i < 100000; ++i) printer.printerWrite("  .");
    });
    EXPECT_EQ(lost.error, error::deviceIoError);
    EXPECT_EQ(lost.cause, Cause::spoolerLost);
    printer.close();
  }
}

}  // namespace
}  // namespace boxdot
