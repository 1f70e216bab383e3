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
#include "page/page_layout.hpp"
#include "page/testing/dot_checks.hpp"
#include "page/testing/page_readback.hpp"
#include "printer/printer_channel.hpp"
#include "printer/settings/printer_problem.hpp"
#include "printer/testing/printer_test_support.hpp"
#include "printer/testing/private_spooler.hpp"
#include "printer/testing/sheet_feed.hpp"
#include "printer/testing/spooler_gate.hpp"
#include "sheet/dot_sheet.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

using testing::errorRaisedBy;
using testing::PrinterPty;
using testing::PrivateSpooler;
using testing::ScopedEnvironment;

struct Sheet {
  int dotsAcross;
  int linesDown;
  float bigPens;
};

class SpoolerPrintingTest : public ::testing::Test {
 protected:
  // The sheet through the channel to BOXDOT_PRINTER as it is set now.
  void print(const Sheet& sheet) {
    testing::feedSheet(printer, sheet.dotsAcross, sheet.linesDown, penSizeFor(sheet.bigPens));
  }
  // What a directly attached printer gets for the sheet.
  std::string deviceBytes(const Sheet& sheet) {
    PrinterPty pty;
    ScopedEnvironment path("BOXDOT_PRINTER", pty.path());
    PrinterChannel device;
    testing::feedSheet(device, sheet.dotsAcross, sheet.linesDown, penSizeFor(sheet.bigPens));
    device.close();
    return pty.receivedSoFar();
  }
  // The one job the queue has printed since the test began.
  std::string onlyJob(const std::string& queue) {
    const std::vector<int> jobs = spooler.waitForJobs(queue, 1);
    if (jobs.size() != 1) return "(" + std::to_string(jobs.size()) + " jobs)";
    return spooler.waitForJob(queue, jobs[0]).value_or("(no job)");
  }

  PrivateSpooler spooler;
  PrinterChannel printer;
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
    std::vector<int> waiting = spooler.jobsNotCompleted("raw");
    for (int i = 0; i < 1000 && !waiting.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      waiting = spooler.jobsNotCompleted("raw");
    }
    EXPECT_TRUE(waiting.empty()) << chunk << ": job " << waiting.front() << " left";
  }
  print({2, 1, 0});
  EXPECT_EQ(onlyJob("raw"), " . .\r\n") << "the silent sheets printed nothing";
}

std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      out.append(buffer, n);
    }
    ::pclose(pipe);
  }
  return out;
}

// What pdfinfo says of a document: "Pages", "Page rot", "Creator", ...
std::string pdfInfo(const std::string& path, const std::string& field) {
  const std::string info = commandOutput("pdfinfo '" + path + "'");
  const std::size_t at = info.find("\n" + field + ":");
  if (at == std::string::npos) return {};
  const std::size_t value = info.find_first_not_of(' ', at + field.size() + 2);
  return info.substr(value, info.find('\n', value) - value);
}

// A page turned a quarter clockwise: a page the spooler marked to be shown
// turned a quarter back (rotated 270), as it was drawn.
testing::InkImage turnedClockwise(const testing::InkImage& image) {
  testing::InkImage turned{image.height, image.width, {}};
  turned.ink.resize(image.ink.size());
  for (int y = 0; y < turned.height; ++y) {
    for (int x = 0; x < turned.width; ++x) {
      turned.ink[static_cast<std::size_t>(y * turned.width + x)] =
          image.ink[static_cast<std::size_t>((image.height - 1 - x) * image.width + y)];
    }
  }
  return turned;
}

// The generic PDF driver's papers, with the margins its driver gives them.
constexpr Margins driverMargins{36.0, 18.0, 36.0, 18.0};
constexpr Paper letterQueue{612.0, 792.0, driverMargins, Orientation::portrait};
constexpr Paper a4Queue{595.2756, 841.8898, driverMargins, Orientation::portrait};
constexpr Paper letterLandscapeQueue{612.0, 792.0, driverMargins, Orientation::landscape};

struct PageCase {
  const char* name;
  const char* printer;  // BOXDOT_PRINTER
  Paper paper;          // the queue's, as it should be laid out on
  Sheet sheet;
  double pitchMm;  // natural, shrunk to fit, or 5.0 when tiled
  int pages;
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

class PagePrinterTest : public SpoolerPrintingTest,
                        public ::testing::WithParamInterface<PageCase> {
 protected:
  void SetUp() override {
    // A queue made A4 as an administrator makes it; libcups's own default
    // for it says Letter.
    ASSERT_TRUE(spooler.command({"lpadmin", "-p", "a4pages", "-E", "-v",
                                 "capture:" + spooler.folder() + "/out/a4pages", "-P",
                                 "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd", "-o",
                                 "media=iso_a4_210x297mm"}));
    ASSERT_TRUE(spooler.command({"lpoptions", "-p", "pages/landscape", "-o", "landscape"}));
    // The paper an instance asks for, by its driver's name.
    ASSERT_TRUE(spooler.command({"lpoptions", "-p", "pages/a4", "-o", "PageSize=A4"}));
  }
};

// A page printer gets the sheet drawn as a PDF on its own paper: round dots
// at the pitch asked, centred, one page or tiled with shared edges.
TEST_P(PagePrinterTest, GetsTheSheetDrawnOnItsPaper) {
  const PageCase& c = GetParam();
  const std::string queue = std::string(c.printer).substr(0, std::string(c.printer).find('/'));
  ScopedEnvironment path("BOXDOT_PRINTER", c.printer);
  print(c.sheet);
  const std::string pdf = testing::pdfInJob(onlyJob(queue));
  ASSERT_FALSE(pdf.empty()) << "no PDF in the job";
  const std::string file = spooler.folder() + "/sheet.pdf";
  std::ofstream(file, std::ios::binary) << pdf;
  EXPECT_EQ(pdfInfo(file, "Creator"), "boxdot") << "the sheet's own PDF, not a text filter's";

  // Where the dots should be: the sheet laid out on the queue's paper.
  const PenSize pens = penSizeFor(c.sheet.bigPens);
  const PageLayout layout = layOutPages(
      {static_cast<int>(c.sheet.dotsAcross), static_cast<int>(c.sheet.linesDown),
       &sheetPatternFor(pens),
       testing::describeWholeSheet(c.sheet.dotsAcross, c.sheet.linesDown, pens).title},
      c.paper);
  ASSERT_EQ(static_cast<int>(layout.pages.size()), c.pages) << "the case's own page count";
  std::vector<testing::InkImage> pages = testing::rasterisePdf(pdf);
  ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
  const int rotation = std::atoi(pdfInfo(file, "Page rot").c_str());
  const Paper lying = orientedPaper(c.paper);
  testing::SharedEdges edges;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string where = std::string(c.name) + ", page " + std::to_string(i + 1);
    // The paper goes through the printer upright; a landscape page is
    // marked to be turned onto it once, never drawn turned again.
    // Within half a millimetre: the queue gives A4 as 209.90 x 297.04 mm.
    const double mmPerPixel = 25.4 / testing::readBackDpi;
    EXPECT_NEAR(pages[i].width * mmPerPixel, pointsToMm(c.paper.width), 0.5) << where;
    EXPECT_NEAR(pages[i].height * mmPerPixel, pointsToMm(c.paper.height), 0.5) << where;
    EXPECT_EQ(rotation, c.paper.orientation == Orientation::landscape ? 270 : 0) << where;
    const testing::InkImage page = rotation == 270 ? turnedClockwise(pages[i]) : pages[i];

    const PageTile& tile = layout.pages[i];
    // The driver's margins are the same left and right, top and bottom.
    const testing::DotReading reading = testing::expectPageOfTile(
        page, tile, c.pitchMm, pointsToMm(lying.width) / 2.0,
        pointsToMm(lying.height) / 2.0, testing::pdfPageText(pdf, static_cast<int>(i) + 1),
        where);
    edges.add(tile, reading);
  }
  edges.expectWholeSheet(layout, static_cast<int>(c.sheet.dotsAcross), static_cast<int>(c.sheet.linesDown));
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, PagePrinterTest,
    ::testing::Values(
        PageCase{"20x10 big, Letter", "pages", letterQueue, {20, 10, 1}, 7.62, 1},
        PageCase{"20x10 small, Letter", "pages", letterQueue, {20, 10, 0}, 5.08, 1},
        PageCase{"3x2 big, Letter", "pages", letterQueue, {3, 2, 1}, 7.62, 1},
        // The largest that fits one page at 5.0 mm or more: 41 dots across
        // 576 points, 51 rows down 720.
        PageCase{"41x51 big, Letter", "pages", letterQueue, {41, 51, 1}, 5.06, 1},
        PageCase{"65x132 big, Letter", "pages", letterQueue, {65, 132, 1}, 5.0, 6},
        PageCase{"65x132 small, Letter", "pages", letterQueue, {65, 132, 0}, 5.0, 6},
        PageCase{"20x10 big, A4", "a4pages", a4Queue, {20, 10, 1}, 7.62, 1},
        PageCase{"20x10 small, A4", "a4pages", a4Queue, {20, 10, 0}, 5.08, 1},
        PageCase{"3x2 small, A4", "a4pages", a4Queue, {3, 2, 0}, 5.08, 1},
        PageCase{"40x55 small, A4", "a4pages", a4Queue, {40, 55, 0}, 5.0148, 1},
        PageCase{"65x132 big, A4", "a4pages", a4Queue, {65, 132, 1}, 5.0, 6},
        PageCase{"65x132 small, A4", "a4pages", a4Queue, {65, 132, 0}, 5.0, 6},
        PageCase{"40x55 small, A4 instance of Letter", "pages/a4", a4Queue, {40, 55, 0}, 5.0148,
                 1},
        PageCase{"20x10 big, Letter landscape", "pages/landscape", letterLandscapeQueue,
                 {20, 10, 1}, 7.62, 1},
        PageCase{"51x41 big, Letter landscape", "pages/landscape", letterLandscapeQueue,
                 {51, 41, 1}, 5.06, 1},
        PageCase{"65x132 small, Letter landscape", "pages/landscape", letterLandscapeQueue,
                 {65, 132, 0}, 5.0, 8}),
    [](const ::testing::TestParamInfo<PageCase>& tested) {
      return testing::testNameOf(tested.param.name);
    });

// A page printer's pages go to the spooler when the sheet ends: a spooler
// that stops answering there, before or amid the PDF, is "Device timeout", a
// connection cut amid it "Device I/O error", and none of it prints.
TEST_F(SpoolerPrintingTest, PagePrinterFailingAtTheFinishPrintsNothing) {
  ScopedEnvironment path("BOXDOT_PRINTER", "pages");
  ScopedEnvironment timeout("BOXDOT_PRINTER_TIMEOUT", "1");
  const struct {
    const char* marker;  // the gate acts just before it
    int occurrence;
    testing::SpoolerGate::Then then;
    ErrorNumber error;
  } cases[] = {
      {"%PDF-", 1, testing::SpoolerGate::Then::passOn, error::deviceTimeout},
      // The PDF goes in pieces of 16 KB (0x4000): the second one.
      {"4000\r\n", 2, testing::SpoolerGate::Then::passOn, error::deviceTimeout},
      {"4000\r\n", 2, testing::SpoolerGate::Then::cut, error::deviceIoError},
  };
  for (const auto& c : cases) {
    {
      testing::SpoolerGate gate(spooler, c.marker, c.occurrence, [&] {
        if (c.then == testing::SpoolerGate::Then::passOn) spooler.pause();
        return c.then;
      });
      ScopedEnvironment server("CUPS_SERVER", gate.socketPath());
      cupsSetServer(nullptr);
      EXPECT_EQ(errorRaisedBy([&] { print({65, 132, 1}); }), c.error) << c.marker;
      EXPECT_TRUE(gate.reached()) << c.marker;
      spooler.resume();
      printer.close();
    }
    cupsSetServer(nullptr);
    std::vector<int> waiting = spooler.jobsNotCompleted("pages");
    for (int i = 0; i < 1000 && !waiting.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      waiting = spooler.jobsNotCompleted("pages");
    }
    EXPECT_TRUE(waiting.empty()) << c.marker << ": job " << waiting.front() << " left";
  }
  print({2, 1, 0});
  const std::string pdf = testing::pdfInJob(onlyJob("pages"));
  ASSERT_FALSE(pdf.empty()) << "the failed sheets printed nothing";
  EXPECT_EQ(testing::rasterisePdf(pdf).size(), 1u);
}

// What a failure raised, as the report and the advice read it.
struct Raised {
  int error = 0;
  PrinterCause cause = PrinterCause::unknown;
  std::string words;
  std::string where;
};

Raised raisedBy(auto&& action) {
  try {
    action();
  } catch (const PrinterError& failure) {
    return {failure.number, failure.problem.cause, failure.problem.words, failure.problem.where};
  } catch (const FatalError& failure) {
    return {failure.number, PrinterCause::unknown, "", ""};
  }
  return {};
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
  using C = PrinterCause;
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
       {error::permissionDenied, C::needsPassword, "Unauthorized", "locked"}},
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
    EXPECT_EQ(silent.cause, PrinterCause::spoolerSilent);
    EXPECT_EQ(silent.words, "no answer for 1 s");
    spooler.resume();
    printer.printerWrite("  .");
    spooler.pause();
    EXPECT_EQ(raisedBy([&] { printer.endSheet(); }).cause, PrinterCause::spoolerSilent);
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
    EXPECT_EQ(lost.cause, PrinterCause::spoolerLost);
    printer.close();
  }
}

}  // namespace
}  // namespace boxdot
