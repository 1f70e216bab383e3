// Sheets through a real print spooler of the test's own to queues that make
// pages: the document the app makes reaches them whole, read back, and a
// sheet their paper cannot take reaches them not at all.

#include <cups/cups.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/command/sheet_command.hpp"
#include "app/common/sheet_pages.hpp"
#include "app/command/testing/sheet_requests.hpp"
#include "console/testing/grid_text.hpp"
#include "page/page_layout.hpp"
#include "page/testing/dot_checks.hpp"
#include "page/testing/page_readback.hpp"
#include "page/testing/raster_readback.hpp"
#include "printer/printer_channel.hpp"
#include "printer/testing/driverless_printer.hpp"
#include "printer/testing/printer_test_support.hpp"
#include "printer/testing/private_spooler.hpp"
#include "printer/testing/sheet_feed.hpp"
#include "printer/testing/spooler_fixture.hpp"
#include "printer/testing/spooler_gate.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

using testing::errorRaisedBy;
using testing::PrivateSpooler;
using testing::ScopedEnvironment;

using Sheet = testing::WholeSheet;

// Page printers get the documents the screens' sheets get.
class SpoolerPrintingTest : public testing::SpoolerFixture {
 protected:
  SpoolerPrintingTest() { printer.makePagesWith(&documents); }
  ScreenPages documents;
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
constexpr Margins driverMargins{{36.0}, {18.0}, {36.0}, {18.0}};
constexpr Paper letterQueue{{{612.0}, {792.0}}, driverMargins};
constexpr Paper a4Queue{{{595.2756}, {841.8898}}, driverMargins};

struct PageCase {
  const char* name;
  const char* printer;  // BOXDOT_PRINTER
  Paper paper;          // the queue's, as it should be laid out on
  Orientation orientation;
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
  const Paper lying = orientedPaper(c.paper, c.orientation);
  const std::optional<PageLayout> laidOut = layOutPages(
      {c.sheet.dotsAcross, c.sheet.linesDown, &sheetPatternFor(pens),
       testing::describeWholeSheet(c.sheet.dotsAcross, c.sheet.linesDown, pens).title},
      lying);
  ASSERT_TRUE(laidOut);
  const PageLayout& layout = *laidOut;
  ASSERT_EQ(static_cast<int>(layout.pages.size()), c.pages) << "the case's own page count";
  std::vector<testing::InkImage> pages = testing::rasterisePdf(pdf);
  ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
  const int rotation = std::atoi(pdfInfo(file, "Page rot").c_str());
  testing::SharedEdges edges;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string where = std::string(c.name) + ", page " + std::to_string(i + 1);
    // The paper goes through the printer upright; a landscape page is
    // marked to be turned onto it once, never drawn turned again.
    // Within half a millimetre: the queue gives A4 as 209.90 x 297.04 mm.
    const double mmPerPixel = 25.4 / testing::readBackDpi;
    EXPECT_NEAR(pages[i].width * mmPerPixel, toMillimetres(c.paper.size.width).value, 0.5)
        << where;
    EXPECT_NEAR(pages[i].height * mmPerPixel, toMillimetres(c.paper.size.height).value, 0.5)
        << where;
    EXPECT_EQ(rotation, c.orientation == Orientation::landscape ? 270 : 0) << where;
    const testing::InkImage page = rotation == 270 ? turnedClockwise(pages[i]) : pages[i];

    const PageTile& tile = layout.pages[i].tiles.front();
    // The driver's margins are the same left and right, top and bottom.
    const testing::DotReading reading = testing::expectPageOfTile(
        page, tile, c.pitchMm, toMillimetres(lying.size.width).value / 2.0,
        toMillimetres(lying.size.height).value / 2.0, testing::pdfPageText(pdf, static_cast<int>(i) + 1),
        where);
    edges.add(tile, reading);
  }
  edges.expectWholeSheet(layout, c.sheet.dotsAcross, c.sheet.linesDown);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, PagePrinterTest,
    ::testing::Values(
        PageCase{"20x10 big, Letter", "pages", letterQueue, Orientation::portrait, {20, 10, 1}, 7.62, 1},
        PageCase{"20x10 small, Letter", "pages", letterQueue, Orientation::portrait, {20, 10, 0}, 5.08, 1},
        PageCase{"3x2 big, Letter", "pages", letterQueue, Orientation::portrait, {3, 2, 1}, 7.62, 1},
        // The largest that fits one page at 5.0 mm or more: 41 dots across
        // 576 points, 51 rows down 720.
        PageCase{"41x51 big, Letter", "pages", letterQueue, Orientation::portrait, {41, 51, 1}, 5.06, 1},
        PageCase{"65x132 big, Letter", "pages", letterQueue, Orientation::portrait, {65, 132, 1}, 5.0, 6},
        PageCase{"65x132 small, Letter", "pages", letterQueue, Orientation::portrait, {65, 132, 0}, 5.0, 6},
        PageCase{"20x10 big, A4", "a4pages", a4Queue, Orientation::portrait, {20, 10, 1}, 7.62, 1},
        PageCase{"20x10 small, A4", "a4pages", a4Queue, Orientation::portrait, {20, 10, 0}, 5.08, 1},
        PageCase{"3x2 small, A4", "a4pages", a4Queue, Orientation::portrait, {3, 2, 0}, 5.08, 1},
        PageCase{"40x55 small, A4", "a4pages", a4Queue, Orientation::portrait, {40, 55, 0}, 5.0148, 1},
        PageCase{"65x132 big, A4", "a4pages", a4Queue, Orientation::portrait, {65, 132, 1}, 5.0, 6},
        PageCase{"65x132 small, A4", "a4pages", a4Queue, Orientation::portrait, {65, 132, 0}, 5.0, 6},
        PageCase{"40x55 small, A4 instance of Letter", "pages/a4", a4Queue, Orientation::portrait, {40, 55, 0}, 5.0148,
                 1},
        PageCase{"20x10 big, Letter landscape", "pages/landscape", letterQueue, Orientation::landscape,
                 {20, 10, 1}, 7.62, 1},
        PageCase{"51x41 big, Letter landscape", "pages/landscape", letterQueue, Orientation::landscape,
                 {51, 41, 1}, 5.06, 1},
        PageCase{"65x132 small, Letter landscape", "pages/landscape", letterQueue, Orientation::landscape,
                 {65, 132, 0}, 5.0, 8},
        // A queue that sets no orientation: turned where that takes fewer
        // pages or a larger pitch, and sent to be turned once, as above.
        PageCase{"38x10 big, A4 turned", "a4pages", a4Queue, Orientation::landscape, {38, 10, 1},
                 7.3189, 1},
        PageCase{"30x10 big, Letter turned", "pages", letterQueue, Orientation::landscape,
                 {30, 10, 1}, 7.62, 1}),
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
      // Amid the PDF: its third stream's end. libcups sends a piece of more
      // than 2 KB as one chunk, so no chunk header splits the marker.
      {"endstream", 3, testing::SpoolerGate::Then::passOn, error::deviceTimeout},
      {"endstream", 3, testing::SpoolerGate::Then::cut, error::deviceIoError},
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
    const std::vector<int> waiting = spooler.waitUntilNoJobPending("pages");
    EXPECT_TRUE(waiting.empty()) << c.marker << ": job " << waiting.front() << " left";
  }
  print({2, 1, 0});
  const std::string pdf = testing::pdfInJob(onlyJob("pages"));
  ASSERT_FALSE(pdf.empty()) << "the failed sheets printed nothing";
  EXPECT_EQ(testing::rasterisePdf(pdf).size(), 1u);
}

// Boards a Letter page holds two of (at 5 mm, with their score lines) go to
// a page printer over two pages: every board's dots and score line read
// back from what the queue got.
TEST_F(SpoolerPrintingTest, EveryBoardAndScoreLineReachesAPagePrinter) {
  const SheetOutcome outcome = testing::sheetToDevNull(testing::bigPenBoards(20, 20, 4, true, "pages"));
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.error;
  const std::string pdf = testing::pdfInJob(onlyJob("pages"));
  const std::vector<testing::InkImage> pages = testing::rasterisePdf(pdf);
  ASSERT_EQ(pages.size(), 2u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const testing::DotReading reading = testing::readDots(pages[i], testing::dotMm);
    const auto boards = testing::boardsOf(reading.dots, 5.0);
    ASSERT_EQ(boards.size(), 2u) << "page " << i + 1;
    for (const auto& board : boards) EXPECT_EQ(board.size(), 400u) << "page " << i + 1;
    const std::string text = testing::pdfPageText(pdf, static_cast<int>(i) + 1);
    std::size_t scores = 0;
    for (std::size_t at = text.find("Score"); at != std::string::npos;
         at = text.find("Score", at + 1)) {
      ++scores;
    }
    EXPECT_EQ(scores, 2u * 2u) << text;  // two players a line, a line a board
  }
}

// A board larger than the page, several asked: refused before anything is
// sent, one line, exit 2, and no job.
TEST_F(SpoolerPrintingTest, BoardsLargerThanAPageAreRefusedWithNoJob) {
  const SheetOutcome outcome = testing::sheetToDevNull(testing::bigPenBoards(10, 60, 4, false, "pages"));
  EXPECT_EQ(outcome.exitStatus, 2);
  EXPECT_EQ(outcome.error,
            "4 boards of 10 x 60 big pens do not fit one page of the printer's paper at 5.0 mm: "
            "not even one fits");
  EXPECT_TRUE(spooler.jobsNotCompleted("pages").empty());
  EXPECT_TRUE(spooler.jobsPrinted("pages").empty());
}

// A channel that no one makes pages for does not send a page printer the
// bytes it cannot print: "Device unavailable", and no job.
TEST(PagePrinterWithoutPages, IsDeviceUnavailableAndNoJob) {
  PrivateSpooler spooler;
  ScopedEnvironment path("BOXDOT_PRINTER", "pages");
  PrinterChannel printer;
  EXPECT_EQ(errorRaisedBy([&] { testing::feedSheet(printer, 3, 2, PenSize::big); }),
            error::deviceUnavailable);
  EXPECT_FALSE(printer.isOpen());
  EXPECT_TRUE(spooler.jobsNotCompleted("pages").empty());
  EXPECT_TRUE(spooler.jobsPrinted("pages").empty());
}

// A raster-only driverless printer behind a queue just added, several times
// over: each sheet reaches the printer as raster pages with its dots, the
// spooler converting the PDF; none goes out as text.
TEST_F(SpoolerPrintingTest, RasterOnlyDriverlessPrinterGetsPagesFromTheFirstJob) {
  for (std::size_t round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    // A printer of its own each time: the spooler's backend stays with a
    // printer for some seconds after its job.
    testing::DriverlessPrinter driverless("image/pwg-raster");
    const std::string queue = "fresh" + std::to_string(round);
    ASSERT_TRUE(spooler.command(
        {"lpadmin", "-p", queue, "-E", "-v", driverless.uri(), "-m", "everywhere"}));
    ScopedEnvironment path("BOXDOT_PRINTER", queue);
    print({5, 3, 1});
    printer.close();
    // The printer has the page once it is whole; the spooler calls the job
    // done some seconds later.
    std::vector<std::string> kept = driverless.documents();
    std::vector<testing::InkImage> pages;
    for (int i = 0; i < 4000 && pages.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      kept = driverless.documents();
      if (!kept.empty()) pages = testing::pwgRasterPages(kept.back());
    }
    ASSERT_EQ(kept.size(), 1u) << spooler.errorLog();
    ASSERT_EQ(pages.size(), 1u) << "not raster: " << kept.back().substr(0, 32);
    const testing::DotReading dots = testing::readDots(pages[0], testing::dotMm);
    EXPECT_EQ(dots.columns, 5);
    EXPECT_EQ(dots.rows, 3);
    testing::expectRoundDotsOfOneSize(dots, queue);
  }
}

}  // namespace
}  // namespace boxdot
