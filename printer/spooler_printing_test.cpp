// Sheets through a real print spooler of the test's own: what each kind of
// queue gets, and how the spooler's failures end the program.

#include <cups/cups.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "console/testing/grid_text.hpp"
#include "console/testing/scripted_device.hpp"
#include "printer/printer_channel.hpp"
#include "printer/testing/printer_test_support.hpp"
#include "printer/testing/private_spooler.hpp"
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
  float dotsAcross;
  float linesDown;
  float bigPens;
};

class SpoolerPrintingTest : public ::testing::Test {
 protected:
  // The sheet through the channel to BOXDOT_PRINTER as it is set now.
  void print(const Sheet& sheet) {
    printSheet(console, printer, sheet.dotsAcross, sheet.linesDown, penSizeFor(sheet.bigPens));
  }
  // What a directly attached printer gets for the sheet.
  std::string deviceBytes(const Sheet& sheet) {
    PrinterPty pty;
    ScopedEnvironment path("BOXDOT_PRINTER", pty.path());
    PrinterChannel device;
    printSheet(console, device, sheet.dotsAcross, sheet.linesDown, penSizeFor(sheet.bigPens));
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
  testing::ScriptedDevice screen;
  Console console{screen};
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

// The first page of a PDF as grey pixels, 300 to the inch.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
  bool dark(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)] < 200; }
};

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

Raster rasterise(const std::string& pdf) {
  const std::string prefix = pdf + "-page";
  commandOutput("pdftoppm -r 300 -gray -f 1 -l 1 -singlefile '" + pdf + "' '" + prefix + "'");
  std::ifstream file(prefix + ".pgm", std::ios::binary);
  Raster raster;
  std::string magic;
  int maximum = 0;
  file >> magic >> raster.width >> raster.height >> maximum;
  file.get();
  raster.pixels.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (magic != "P5" || raster.pixels.size() != static_cast<std::size_t>(raster.width) *
                                                   static_cast<std::size_t>(raster.height)) {
    raster = {};
  }
  return raster;
}

// The centres of the runs of rows (or columns) that hold a dark pixel.
std::vector<double> darkRuns(const Raster& raster, bool rows) {
  const int length = rows ? raster.height : raster.width;
  const int across = rows ? raster.width : raster.height;
  std::vector<double> centres;
  int start = -1;
  for (int i = 0; i <= length; ++i) {
    bool dark = false;
    for (int j = 0; i < length && j < across && !dark; ++j) {
      dark = rows ? raster.dark(j, i) : raster.dark(i, j);
    }
    if (dark && start < 0) start = i;
    if (!dark && start >= 0) {
      centres.push_back((start + i - 1) / 2.0);
      start = -1;
    }
  }
  return centres;
}

struct Spacing {
  double mean = 0;
  double worst = 0;  // the largest distance of a gap from the mean
};

Spacing spacingOf(const std::vector<double>& centres) {
  Spacing spacing;
  if (centres.size() < 2) return spacing;
  spacing.mean = (centres.back() - centres.front()) / static_cast<double>(centres.size() - 1);
  for (std::size_t i = 1; i < centres.size(); ++i) {
    spacing.worst = std::max(spacing.worst, std::abs(centres[i] - centres[i - 1] - spacing.mean));
  }
  return spacing;
}

TEST_F(SpoolerPrintingTest, PagePrinterPrintsOneSquarePageAsLargeAsFits) {
  const struct {
    const char* paper;  // the queue's default
    int pageHeight;     // its length in pixels at 300 to the inch
    Sheet sheet;
    int dots;
    int rows;
    double spacing;  // pixels at 300 to the inch; 0: as large as the page allows
  } cases[] = {
      {"na_letter_8.5x11in", 3300, {65, 132, 1}, 65, 132, 0},
      {"na_letter_8.5x11in", 3300, {65, 132, 0}, 65, 132, 0},
      // Small sheets keep the size of a 10-pitch printer: 3 columns, 2 lines.
      {"na_letter_8.5x11in", 3300, {3, 2, 1}, 3, 2, 90},
      {"na_letter_8.5x11in", 3300, {4, 3, 0}, 4, 3, 60},
      {"iso_a4_210x297mm", 3509, {65, 132, 1}, 65, 132, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(
        spooler.command({"lpadmin", "-p", "pages", "-o", std::string("media-default=") + c.paper}));
    const std::vector<int> before = spooler.jobsPrinted("pages");
    ScopedEnvironment path("BOXDOT_PRINTER", "pages");
    print(c.sheet);
    const std::vector<int> after = spooler.waitForJobs("pages", before.size() + 1);
    ASSERT_EQ(after.size(), before.size() + 1);
    const std::string pdf = spooler.folder() + "/out/pages." + std::to_string(after.back());
    ASSERT_TRUE(spooler.waitForJob("pages", after.back()));
    const std::string label = std::to_string(c.dots) + " x " + std::to_string(c.rows) +
                              (c.sheet.bigPens == 1 ? " big on " : " small on ") + c.paper;
    EXPECT_NE(commandOutput("pdfinfo '" + pdf + "'").find("Pages:           1\n"),
              std::string::npos)
        << label;

    const Raster page = rasterise(pdf);
    ASSERT_GT(page.width, 0) << label;
    EXPECT_EQ(page.height, c.pageHeight) << label << ": the queue's paper";
    const std::vector<double> rows = darkRuns(page, true);
    const std::vector<double> columns = darkRuns(page, false);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.rows)) << label;
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(c.dots)) << label;
    const Spacing down = spacingOf(rows);
    const Spacing across = spacingOf(columns);
    EXPECT_NEAR(down.mean / across.mean, 1.0, 0.02) << label << ": boxes square";
    // Even within a pixel's rounding.
    EXPECT_LE(down.worst, 1.01) << label;
    EXPECT_LE(across.worst, 1.01) << label;
    if (c.spacing > 0) {
      EXPECT_NEAR(across.mean, c.spacing, c.spacing * 0.02) << label;
    } else {
      // The queue's margins are half an inch at the top and the bottom.
      const double usableLength = page.height - 300;
      EXPECT_GT(rows.back() - rows.front(), 0.95 * usableLength) << label << ": as large as fits";
    }
    printer.close();
  }
}

// Each way the spooler fails, and the error it becomes at the first item.
TEST_F(SpoolerPrintingTest, FailuresAreTheDevicesErrors) {
  {
    ScopedEnvironment path("BOXDOT_PRINTER", "nosuchqueue");
    EXPECT_EQ(errorRaisedBy([&] { print({3, 2, 1}); }), error::deviceUnavailable);
    EXPECT_FALSE(printer.isOpen());
  }
  ScopedEnvironment path("BOXDOT_PRINTER", "raw");
  {
    ASSERT_TRUE(spooler.command({"cupsreject", "raw"}));
    EXPECT_EQ(errorRaisedBy([&] { print({3, 2, 1}); }), error::deviceTimeout);
    ASSERT_TRUE(spooler.command({"cupsaccept", "raw"}));
  }
  {
    ASSERT_TRUE(spooler.command({"lpadmin", "-p", "raw", "-o", "printer-op-policy=forbidden"}));
    EXPECT_EQ(errorRaisedBy([&] { print({3, 2, 1}); }), error::permissionDenied);
    ASSERT_TRUE(spooler.command({"lpadmin", "-p", "raw", "-o", "printer-op-policy=default"}));
  }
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
    EXPECT_EQ(errorRaisedBy([&] { print({3, 2, 1}); }), error::deviceTimeout);
    spooler.resume();
    printer.printerWrite("  .");
    spooler.pause();
    EXPECT_EQ(errorRaisedBy([&] { printer.endSheet(); }), error::deviceTimeout);
    spooler.resume();
    printer.close();
  }
  {
    // The spooler goes away mid-sheet; what libcups buffers goes first.
    printer.printerWrite("  .");
    spooler.kill();
    EXPECT_EQ(errorRaisedBy([&] {
                for (int i = 0; i < 100000; ++i) printer.printerWrite("  .");
              }),
              error::deviceIoError);
    printer.close();
  }
  {
    // No spooler at all.
    ScopedEnvironment server("CUPS_SERVER", spooler.folder() + "/none.sock");
    cupsSetServer(nullptr);
    EXPECT_EQ(errorRaisedBy([&] { print({3, 2, 1}); }), error::deviceUnavailable);
    cupsSetServer(nullptr);
  }
}

}  // namespace
}  // namespace boxdot
