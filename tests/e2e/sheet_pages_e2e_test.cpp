// Pages and boards from the command line: PDF and SVG read back as dots,
// boards side by side to character printers and drawn for page printers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "page/testing/dot_checks.hpp"
#include "page/testing/page_readback.hpp"
#include "printer/testing/printer_test_support.hpp"
#include "printer/testing/private_spooler.hpp"
#include "tests/e2e/command_run.hpp"
#include "tests/e2e/screens_flow_support.hpp"

namespace boxdot::e2e {
namespace {

using boxdot::testing::PrinterPty;
using boxdot::testing::PrivateSpooler;
using boxdot::testing::ScopedEnvironment;
using flow::repeated;

// The dots of a sheet's only page: how many, how far apart, on what paper.
struct PageRead {
  int pages = 0;
  int width = 0;  // pixels at the read-back resolution
  int height = 0;
  int columns = 0;
  int rows = 0;
  double pitch = 0.0;  // mm, across
};

PageRead readPdf(const std::string& pdf) {
  const std::vector<testing::InkImage> pages = testing::rasterisePdf(pdf);
  if (pages.empty()) return {};
  const testing::DotReading dots = testing::readDots(pages.front(), 0.8);
  return {static_cast<int>(pages.size()), pages.front().width, pages.front().height,
          dots.columns, dots.rows, dots.pitchAcross};
}

// Pixels at 300 dpi of an upright paper.
constexpr int a4Width = 2480, a4Height = 3508;
constexpr int letterWidth = 2550, letterHeight = 3300;

TEST(SheetCommand, PdfOnTheNamedOrTheSystemsPaper) {
  const std::string conf =
      ::testing::TempDir() + "boxdot-papersize-" + std::to_string(::getpid());
  { std::ofstream(conf) << "letter\n"; }
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> papersize;  // nullopt: unset
    std::string paperconf;
    int width, height;
    double pitch = 7.62;
  };
  const std::vector<std::string> sheet{"--sheet", "20x10", "--pens", "big", "--format", "pdf"};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = sheet;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const Case cases[] = {
      {with({"--paper", "a4"}), "letter", conf, a4Width, a4Height},
      {with({"--paper=LETTER"}), {}, "/nonexistent", letterWidth, letterHeight},
      {with({"--paper", "Legal"}), {}, conf, 2550, 4200},
      // 20 big-pen dots are too wide for upright A5 at 7.62 mm: turned, or
      // closer when it must stand upright.
      {with({"--paper", "a5"}), {}, conf, 2480, 1748},
      {with({"--paper", "a5", "--orientation", "portrait"}), {}, conf, 1748, 2480,
       (148.0 - 25.4 - 0.8) / 19},
      {sheet, {}, conf, letterWidth, letterHeight},        // as /etc/papersize says
      {sheet, "a4", conf, a4Width, a4Height},              // PAPERSIZE first
      {sheet, {}, "/nonexistent", a4Width, a4Height},      // nothing set: A4
  };
  for (const Case& c : cases) {
    const ScopedEnvironment size("PAPERSIZE", c.papersize);
    const ScopedEnvironment file("PAPERCONF", c.paperconf);
    const Finished finished = run(c.arguments);
    const std::string where = c.arguments.back() + " " + c.papersize.value_or("-");
    EXPECT_EQ(finished.status, 0) << where << ": " << finished.err;
    EXPECT_EQ(finished.err, "") << where;
    const PageRead page = readPdf(finished.out);
    EXPECT_EQ(page.pages, 1) << where;
    EXPECT_NEAR(page.width, c.width, 1) << where;
    EXPECT_NEAR(page.height, c.height, 1) << where;
    EXPECT_EQ(page.columns, 20) << where;
    EXPECT_EQ(page.rows, 10) << where;
    EXPECT_NEAR(page.pitch, c.pitch, 0.01 * c.pitch) << where;
  }
  std::remove(conf.c_str());
}

// A paper of the user's own size and the least margin, read back: the
// page's size, every dot, and no dot nearer the edge than the margin.
TEST(SheetCommand, PaperOfItsOwnSizeAndTheLeastMargin) {
  const struct {
    std::vector<std::string> arguments;
    double width, height;  // mm, as the page lies
    int columns, rows;
    double pitch;  // mm
    double nearest;  // mm from the edge to the nearest dot's ink
  } cases[] = {
      {{"--sheet", "20x10", "--paper", "100x150mm"}, 150, 100, 20, 10, (124.6 - 0.8) / 19,
       12.7},
      {{"--sheet", "20x10", "--paper", "100x150mm", "--margin", "0"}, 150, 100, 20, 10, 7.62,
       (150 - 19 * 7.62 - 0.8) / 2},
      {{"--sheet", "6x6", "--paper", "4x6in", "--margin", "2.5", "--pitch", "fit"}, 101.6, 152.4,
       6, 6, (101.6 - 5 - 1.6) / 5, 2.5},
      {{"--sheet", "65x132", "--pens", "small", "--paper", "1200x1200mm", "--margin", "100"},
       1200, 1200, 65, 132, 5.08, 100 + (1000 - 131 * 5.08 - 0.8) / 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--format", "pdf"});
    const Finished finished = run(arguments);
    const std::string what = c.arguments[3] + " " + c.arguments.back();
    ASSERT_EQ(finished.status, 0) << what << ": " << finished.err;
    const std::vector<testing::InkImage> pages = testing::rasterisePdf(finished.out);
    ASSERT_EQ(pages.size(), 1u) << what;
    const testing::InkImage& page = pages.front();
    const double mmPerPixel = 25.4 / testing::readBackDpi;
    EXPECT_NEAR(page.width * mmPerPixel, c.width, 0.2) << what;
    EXPECT_NEAR(page.height * mmPerPixel, c.height, 0.2) << what;
    const testing::DotReading dots = testing::readDots(page, c.pitch > 7.62 ? 1.6 : 0.8);
    EXPECT_EQ(dots.columns, c.columns) << what;
    EXPECT_EQ(dots.rows, c.rows) << what;
    EXPECT_NEAR(dots.pitchAcross, c.pitch, 0.01 * c.pitch) << what;
    double nearest = 1e9;
    for (const testing::InkMark& dot : dots.dots) {
      nearest = std::min({nearest, dot.centreX - dot.width / 2, dot.centreY - dot.height / 2,
                          c.width - dot.centreX - dot.width / 2,
                          c.height - dot.centreY - dot.height / 2});
    }
    EXPECT_NEAR(nearest, c.nearest, 0.15) << what;
  }
  // Inside margins that leave no room for the tiles' two dots and their
  // labels, a paper too small: one line.
  const Finished small = run({"--sheet", "3x3", "--pens", "small", "--format", "pdf", "--paper",
                              "50x50mm", "--margin", "20"});
  EXPECT_EQ(small.status, 2);
  EXPECT_EQ(small.out, "");
  EXPECT_EQ(small.err,
            "boxdot: one 50x50mm page does not hold two dots 5.0 mm apart inside margins of "
            "20.0 mm\n");
}

// The dots of a page found whatever their shade, and how dark they are at
// their centres and how dark its darkest other mark (a word) is: 0 white
// to 255 black.
struct Shades {
  std::size_t dots = 0;
  double dotCentres = 0.0;  // the mean over every dot
  int darkestWord = 0;
};

Shades shadesOf(const testing::InkImage& page) {
  // The caption at a page's foot aside: its comma and decimal point are
  // dot-sized once made bold here. A drawing of the sheet alone has none.
  const double heightMm = page.height * 25.4 / testing::readBackDpi;
  testing::InkImage found = heightMm > 100.0 ? testing::blankedBelow(page, heightMm - 25.0) : page;
  // A grey dot's pixels are under half dark: every pixel of some ink counts.
  for (std::uint8_t& ink : found.ink) ink = ink >= 48 ? 255 : 0;
  const testing::DotReading reading = testing::readDots(found, 0.8);
  Shades shades;
  shades.dots = reading.dots.size();
  const double pixelsPerMm = testing::readBackDpi / 25.4;
  for (const testing::InkMark& dot : reading.dots) {
    const int x = static_cast<int>(dot.centreX * pixelsPerMm);
    const int y = static_cast<int>(dot.centreY * pixelsPerMm);
    shades.dotCentres += page.ink[static_cast<std::size_t>(y * page.width + x)];
  }
  if (shades.dots > 0) shades.dotCentres /= static_cast<double>(shades.dots);
  for (const testing::InkMark& mark : reading.others) {
    const int left = static_cast<int>((mark.centreX - mark.width / 2) * pixelsPerMm);
    const int top = static_cast<int>((mark.centreY - mark.height / 2) * pixelsPerMm);
    for (int y = top; y < top + static_cast<int>(mark.height * pixelsPerMm); ++y) {
      for (int x = left; x < left + static_cast<int>(mark.width * pixelsPerMm); ++x) {
        shades.darkestWord =
            std::max<int>(shades.darkestWord, page.ink[static_cast<std::size_t>(y * page.width + x)]);
      }
    }
  }
  return shades;
}

// Grey dots are mid grey at their centres, black ones black, and the words
// black either way, in a PDF, an SVG and on a page printer's pages; the
// text sheet is the printer's own.
TEST(SheetCommand, GreyDotsAndBlackWords) {
  PrivateSpooler spooler;
  const struct {
    std::vector<std::string> arguments;
    std::size_t dots;
    double centres;  // ink at the dots' centres
    bool words;
  } cases[] = {
      {{"--sheet", "6x6", "--boards", "2", "--score", "--format", "pdf", "--ink", "grey"}, 72, 127,
       true},
      {{"--sheet", "6x6", "--boards", "2", "--score", "--format", "pdf", "--ink", "black"}, 72,
       255, true},
      {{"--sheet", "6x6", "--boards", "2", "--score", "--format", "pdf"}, 72, 255, true},
      {{"--sheet", "20x10", "--pens", "small", "--coordinates", "--format", "pdf", "--ink",
        "GREY"},
       200, 127, true},
      {{"--sheet", "65x132", "--format", "pdf", "--ink", "grey"}, 0, 127, true},  // tiled
      {{"--sheet", "5x4", "--format", "svg", "--ink", "grey"}, 20, 128, false},
      {{"--sheet", "5x4", "--boards", "2", "--score", "--format", "svg", "--ink", "grey"}, 40,
       128, true},
      {{"--sheet", "6x6", "--boards", "6", "--score", "--printer", "pages", "--ink", "grey"}, 216,
       127, true},
  };
  for (const auto& c : cases) {
    const Finished finished = run(c.arguments);
    std::string what;
    for (const std::string& argument : c.arguments) what += argument + " ";
    ASSERT_EQ(finished.status, 0) << what << finished.err;
    testing::InkImage page;
    if (c.arguments[c.arguments.size() - 3] == "pages") {
      const int id = jobIdIn(finished.out, "pages");
      page = testing::rasterisePdf(testing::pdfInJob(spooler.waitForJob("pages", id).value_or("")))
                 .at(0);
    } else if (std::find(c.arguments.begin(), c.arguments.end(), "svg") != c.arguments.end()) {
      page = testing::rasteriseSvg(finished.out);
    } else {
      page = testing::rasterisePdf(finished.out).at(0);
    }
    const Shades shades = shadesOf(page);
    if (c.dots > 0) {
      EXPECT_EQ(shades.dots, c.dots) << what;
    }
    EXPECT_NEAR(shades.dotCentres, c.centres, 8) << what;
    if (c.words) {
      EXPECT_GE(shades.darkestWord, 240) << what;
    }
  }
  // The printer's bytes are its own.
  EXPECT_EQ(run({"--sheet", "5x3", "--boards", "2", "--score", "--ink", "grey"}).out,
            run({"--sheet", "5x3", "--boards", "2", "--score"}).out);
  EXPECT_EQ(run({"--sheet", "5x3", "--ink", "grey"}).out, run({"--sheet", "5x3"}).out);
  const Finished bad = run({"--sheet", "5x3", "--format", "pdf", "--ink", "gray50"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "boxdot: bad ink \"gray50\": black or grey\n");
}

// Upright or turned, the pitch that fits and the dots' size, read back from
// the pages: A4, and upright only where that needs no more pages at no
// smaller a pitch.
struct FittedCase {
  const char* name;
  std::vector<std::string> arguments;
  int pages;
  bool landscape;
  double pitch, dot;  // mm
};

void PrintTo(const FittedCase& c, std::ostream* out) { *out << c.name; }

class FittedPages : public ::testing::TestWithParam<FittedCase> {};

TEST_P(FittedPages, TurnedFittedAndTheirDots) {
  const FittedCase& c = GetParam();
  std::vector<std::string> arguments = c.arguments;
  // Bare dots: the pages' words have letters of the size of large dots.
  arguments.insert(arguments.end(), {"--format", "pdf", "--paper", "a4", "--no-words"});
  const Finished finished = run(arguments);
  ASSERT_EQ(finished.status, 0) << finished.err;
  const std::vector<testing::InkImage> pages = testing::rasterisePdf(finished.out);
  ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
  EXPECT_EQ(pages.front().width > pages.front().height, c.landscape);
  // Tiles are read back elsewhere; their labels' letters are dot-sized here.
  if (c.pages > 1) return;
  const testing::DotReading dots = testing::readDots(pages.front(), c.dot);
  EXPECT_NEAR(dots.pitchAcross, c.pitch, 0.01 * c.pitch);
  EXPECT_NEAR(dots.pitchDown, c.pitch, 0.01 * c.pitch);
  ASSERT_FALSE(dots.dots.empty());
  for (const testing::InkMark& dot : dots.dots) EXPECT_NEAR(dot.diameter, c.dot, 0.15 * c.dot);
}

INSTANTIATE_TEST_SUITE_P(
    SheetCommand, FittedPages,
    ::testing::Values(
        FittedCase{"38x10 big", {"--sheet", "38x10", "--pens", "big"}, 1, true, 7.3189, 0.8},
        FittedCase{"40x20 big", {"--sheet", "40x20", "--pens", "big"}, 1, true, 6.9436, 0.8},
        FittedCase{"50x30 big", {"--sheet", "50x30", "--pens", "big"}, 1, true, 5.5265, 0.8},
        FittedCase{"55x36 big", {"--sheet", "55x36", "--pens", "big"}, 1, true, 5.0148, 0.8},
        FittedCase{"30x10 big", {"--sheet", "30x10", "--pens", "big"}, 1, true, 7.62, 0.8},
        FittedCase{"20x10 big", {"--sheet", "20x10", "--pens", "big"}, 1, false, 7.62, 0.8},
        FittedCase{"38x10 big portrait",
                   {"--sheet", "38x10", "--pens", "big", "--orientation", "portrait"}, 2, false,
                   5.0, 0.8},
        FittedCase{"20x10 big landscape",
                   {"--sheet", "20x10", "--pens", "big", "--orientation", "landscape"}, 1, true,
                   7.62, 0.8},
        FittedCase{"20x10 big at 10 mm", {"--sheet", "20x10", "--pens", "big", "--pitch", "10"},
                   1, true, 10.0, 1.05},
        FittedCase{"20x10 big at 10 mm portrait",
                   {"--sheet", "20x10", "--pens", "big", "--pitch", "10",
                    "--orientation=portrait"},
                   2, false, 10.0, 1.05},
        FittedCase{"20x10 small fit", {"--sheet", "20x10", "--pens", "small", "--pitch", "fit"},
                   1, true, 14.2162, 1.4925},
        FittedCase{"3x3 small fit",
                   {"--sheet", "3x3", "--pens", "small", "--pitch", "fit", "--orientation",
                    "auto"},
                   1, false, 20.0, 1.6},
        FittedCase{"20x10 big 2 mm dots", {"--sheet", "20x10", "--pens", "big", "--dot", "2"}, 1,
                   false, 7.62, 2.0},
        FittedCase{"20x10 big at 20 mm small dots",
                   {"--sheet", "20x10", "--pens", "big", "--pitch", "20", "--dot", "0.4"}, 3,
                   false, 20.0, 0.4}),
    [](const ::testing::TestParamInfo<FittedCase>& tested) {
      return testing::testNameOf(tested.param.name);
    });

// Pages to a file too, and a drawing to a pipe.
TEST(SheetCommand, PdfToAFileAndSvgToAPipe) {
  const std::string path = ::testing::TempDir() + "boxdot-sheet-" + std::to_string(::getpid());
  { std::ofstream{path}; }
  const Finished pdf =
      run({"--sheet", "65x132", "--pens", "small", "--format", "pdf", "--paper", "a4"}, path);
  EXPECT_EQ(pdf.status, 0) << pdf.err;
  std::ifstream file(path, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(readPdf(written).pages, 6);
  EXPECT_NE(testing::pdfPageText(written, 2).find("boxdot 65 x 132 small pens \u00b7 pitch 5.00 mm \u00b7 page 2 of 6"),
            std::string::npos);
  std::remove(path.c_str());

  const Finished svg = run({"--sheet", "2x3", "--pens", "small", "--format", "svg"});
  EXPECT_EQ(svg.status, 0) << svg.err;
  const testing::DotReading dots = testing::readDots(testing::rasteriseSvg(svg.out), 0.8);
  EXPECT_EQ(dots.columns, 2);
  EXPECT_EQ(dots.rows, 3);
  EXPECT_NEAR(dots.pitchAcross, 5.08, 0.0508);
}

// Boards side by side, through standard output, a device and a queue.
TEST(SheetCommand, BoardsSideBySideToEveryCharacterPrinter) {
  const std::string today = run({"--sheet", "20x10", "--pens", "big"}).out;
  EXPECT_EQ(run({"--sheet", "20x10", "--pens", "big", "--boards", "1"}).out, today);
  const std::string two = repeated(" . . . . .    . . . . .\r\n", 3);
  const Finished plain = run({"--sheet", "5x3", "--pens", "small", "--boards", "2"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, two);
  const Finished scored = run({"--sheet", "5x3", "--pens", "small", "--boards", "2", "--score",
                               "--players", "Ann,Bob", "--width", "45"});
  EXPECT_EQ(scored.out, repeated(" . . . . ." + std::string(14, ' ') + " . . . . .\r\n", 3) +
                            "Ann  ____   Bob  ____   Ann  ____   Bob  ____\r\n");
  {
    PrinterPty pty;
    const Finished finished =
        run({"--sheet", "5x3", "--pens", "small", "--boards", "2", "--printer", pty.path()});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(pty.receivedSoFar(), two);
  }
  PrivateSpooler spooler;
  const Finished queued =
      run({"--sheet", "5x3", "--pens", "small", "--boards", "2", "--printer", "raw"});
  EXPECT_EQ(queued.status, 0) << queued.err;
  const std::vector<int> jobs = spooler.waitForJobs("raw", 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(spooler.waitForJob("raw", jobs.back()), two);
}

// Without --width a board wider than 80 columns takes its own width; a
// width given still limits.
TEST(SheetCommand, WidthLimitsOnlyWhenGivenOrBoardsShareIt) {
  const std::string row30 = repeated("  .", 30) + "\r\n\r\n";
  const std::string score90 =
      "Name " + std::string(27, '_') + " Score ____   Name " + std::string(27, '_') + " Score ____";
  const Finished one = run({"--sheet", "30x5", "--pens", "big", "--score"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, repeated(row30, 5) + score90 + "\r\n");
  // Two such boards cannot stand side by side in 80 columns: one under the other.
  const Finished two = run({"--sheet", "30x1", "--pens", "big", "--boards", "2"});
  EXPECT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(two.out, row30 + "\r\n" + row30);
  const Finished given = run({"--sheet", "30x5", "--pens", "big", "--score", "--width", "80"});
  EXPECT_EQ(given.status, 2);
  EXPECT_EQ(given.err, "boxdot: --width 80 is too narrow for one board of 90 columns\n");
  EXPECT_EQ(given.out, "");
  const Finished framed = run({"--sheet", "3x2", "--pens", "small", "--coordinates"});
  EXPECT_EQ(framed.status, 0) << framed.err;
  EXPECT_EQ(framed.out, "  a b c\r\n1 . . .\r\n2 . . .\r\n");
}

TEST(SheetCommand, SixBoardsWithScoreLinesOnOnePage) {
  // Two players, and four in two lines, any UTF-8 on a page.
  const struct {
    const char* players;
    std::vector<std::string> names;
  } cases[] = {{"Ann,Bob", {"Ann", "Bob"}},
               {"Zo\xc3\xab,Bob,Cyd,Dee", {"Zo\xc3\xab", "Bob", "Cyd", "Dee"}}};
  for (const auto& c : cases) {
    const Finished finished = run({"--sheet", "6x6", "--pens", "big", "--boards", "6", "--score",
                                   "--players", c.players, "--format", "pdf", "--paper", "a4"});
    ASSERT_EQ(finished.status, 0) << finished.err;
    const std::vector<testing::InkImage> pages = testing::rasterisePdf(finished.out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(testing::readDots(pages.front(), 0.8).dots.size(), 6u * 36u);
    const std::string text = testing::pdfPageText(finished.out, 1);
    for (const std::string& name : c.names) {
      std::size_t seen = 0;
      for (std::size_t at = text.find(name); at != std::string::npos;
           at = text.find(name, at + 1)) {
        ++seen;
      }
      EXPECT_EQ(seen, 6u) << text;
    }
    // Each player's line labelled, under every board.
    for (const std::string label : {"Name", "Score"}) {
      std::size_t seen = 0;
      for (std::size_t at = text.find(label); at != std::string::npos;
           at = text.find(label, at + 1)) {
        ++seen;
      }
      EXPECT_EQ(seen, 6u * c.names.size()) << text;
    }
  }
  EXPECT_EQ(readPdf(run({"--sheet", "10x10", "--pens", "big", "--format", "pdf", "--pitch",
                         "12.5"}).out).pitch,
            readPdf(run({"--sheet", "10x10", "--pens", "small", "--format", "pdf", "--pitch",
                         "12.5"}).out).pitch);
}

// Names are checked by what the sheet becomes: a page printer's queue
// draws any text; a queue of text takes printable ASCII and is refused
// anything else before a byte reaches it, the job cancelled.
TEST(SheetCommand, NamesToAQueueAsTheQueuePrints) {
  PrivateSpooler spooler;
  const std::vector<std::string> sheet{"--sheet", "6x6", "--pens", "big", "--score",
                                       "--players", "Zo\xc3\xab,\xd7\xa2\xd7\x91"};
  std::vector<std::string> arguments = sheet;
  arguments.insert(arguments.end(), {"--printer", "pages"});
  const Finished drawn = run(arguments);
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  const std::string pdf =
      testing::pdfInJob(spooler.waitForJob("pages", jobIdIn(drawn.out, "pages")).value_or(""));
  const std::string text = testing::pdfPageText(pdf, 1);
  EXPECT_NE(text.find("Zo\xc3\xab"), std::string::npos) << text;
  arguments = sheet;
  arguments.insert(arguments.end(), {"--printer", "raw"});
  const Finished refused = run(arguments);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "boxdot: bad player \"Zo\xc3\xab\": names of printable ASCII characters only to a "
            "printer of text\n");
  EXPECT_EQ(refused.out, "");
  EXPECT_TRUE(spooler.jobsPrinted("raw").empty());
}

// Boards more than a page holds go over as many pages as they need, each
// whole on its page, every page at one pitch and numbered under its boards.
TEST(SheetCommand, BoardsOverNumberedPages) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::size_t> boardsOnPages;
    std::size_t dotsEach;
  } cases[] = {
      {{"--sheet", "6x6", "--boards", "30", "--score", "--paper", "a4"}, {24, 6}, 36},
      {{"--sheet", "6x6", "--boards", "99", "--score", "--players", "Ann,Bob", "--paper", "a4"},
       {24, 24, 24, 24, 3},
       36},
      {{"--sheet", "20x20", "--pens", "small", "--boards", "5", "--paper", "letter"}, {2, 2, 1},
       400},
      {{"--sheet", "30x30", "--boards", "2", "--score", "--paper", "a4"}, {1, 1}, 900},
      {{"--sheet", "20x10", "--boards", "12", "--score", "--paper", "a4"}, {4, 4, 4}, 200},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--format", "pdf"});
    const Finished finished = run(arguments);
    const std::string what = c.arguments[1] + " x" + c.arguments[c.arguments[2] == "--boards" ? 3 : 5];
    ASSERT_EQ(finished.status, 0) << what << ": " << finished.err;
    const std::vector<testing::InkImage> pages = testing::rasterisePdf(finished.out);
    ASSERT_EQ(pages.size(), c.boardsOnPages.size()) << what;
    const std::string total = std::to_string(pages.size());
    int first = 1;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      const testing::DotReading reading = testing::readDots(pages[p], 0.8);
      const auto boards = testing::boardsOf(reading.dots, 6.0);
      ASSERT_EQ(boards.size(), c.boardsOnPages[p]) << what << " page " << p + 1;
      for (const auto& board : boards) EXPECT_EQ(board.size(), c.dotsEach) << what;
      const int last = first + static_cast<int>(c.boardsOnPages[p]) - 1;
      const std::string span = first == last ? "board " + std::to_string(first)
                                             : "boards " + std::to_string(first) + "\u2013" +
                                                   std::to_string(last);
      EXPECT_NE(testing::pdfPageText(finished.out, static_cast<int>(p) + 1)
                    .find("\u00b7 page " + std::to_string(p + 1) + " of " + total + " \u00b7 " + span),
                std::string::npos)
          << what << " page " << p + 1;
      first = last + 1;
    }
  }
  // One page, as ever, carries no number.
  const Finished one =
      run({"--sheet", "6x6", "--boards", "6", "--format", "pdf", "--paper", "a4"});
  EXPECT_EQ(testing::pdfPageText(one.out, 1).find("page"), std::string::npos);
}

// A board of each size, the list over again for --boards: on one page or
// several, in a PDF, an SVG and in text.
TEST(SheetCommand, BoardsOfSeveralSizesTogether) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::multiset<std::size_t>> pages;  // dots of each board on each page
  } cases[] = {
      {{"--sheet", "3x3,4x4,5x5,6x6", "--boards", "2", "--score", "--format", "pdf"},
       {{9, 9, 16, 16, 25, 25, 36, 36}}},
      {{"--sheet", "3x3,6x6", "--format", "svg"}, {{9, 36}}},
      {{"--sheet", "3x3,6x6", "--coordinates", "--format", "svg"}, {{9, 36}}},
      {{"--sheet", "20x20,3x3", "--pens", "small", "--boards", "3", "--format", "pdf"},
       {{400, 9}, {400, 9}, {400, 9}}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--paper", "a4"});
    const Finished finished = run(arguments);
    const std::string what = c.arguments[1] + " " + c.arguments.back();
    ASSERT_EQ(finished.status, 0) << what << ": " << finished.err;
    const bool svg = c.arguments.back() == "svg";
    const std::vector<testing::InkImage> pages =
        svg ? std::vector<testing::InkImage>{testing::rasteriseSvg(finished.out)}
            : testing::rasterisePdf(finished.out);
    ASSERT_EQ(pages.size(), c.pages.size()) << what;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      std::multiset<std::size_t> boards;
      for (const auto& board : testing::boardsOf(testing::readDots(pages[p], 0.8).dots, 6.0)) {
        boards.insert(board.size());
      }
      EXPECT_EQ(boards, c.pages[p]) << what << " page " << p + 1;
    }
  }
  const Finished text = run({"--sheet", "2x2,3x1", "--pens", "small"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, " . .      . . .\r\n . .\r\n");
}

// A heading over every page and over the drawing, the first line of the
// text; the rules under the first page's grid, and after the text.
TEST(SheetCommand, TitleAndRules) {
  // Capitals: no dot of an i or a diaeresis is taken for a board's.
  const std::string title = "CLUB NIGHT \xce\x9a\xce\xa5\xce\xa0\xce\x95\xce\x9b\xce\x9b\xce\x9f 2";
  const Finished pdf = run({"--sheet", "6x6", "--boards", "30", "--score", "--title", title,
                            "--rules", "--format", "pdf", "--paper", "a4"});
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  const std::vector<testing::InkImage> pages = testing::rasterisePdf(pdf.out);
  ASSERT_GE(pages.size(), 2u);
  std::size_t dots = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const int number = static_cast<int>(p) + 1;
    const testing::DotReading reading = testing::readDots(pages[p], 0.8);
    dots += reading.dots.size();
    const std::string text = testing::pdfPageText(pdf.out, number);
    EXPECT_NE(text.find(title), std::string::npos) << "page " << number << ": " << text;
    EXPECT_EQ(text.find("How to play:") != std::string::npos, p == 0) << "page " << number;
    // The heading over the boards, the rules under them, inside the margins.
    double topDot = 1e9, bottomDot = 0.0;
    for (const testing::InkMark& dot : reading.dots) {
      topDot = std::min(topDot, dot.centreY);
      bottomDot = std::max(bottomDot, dot.centreY);
    }
    for (const testing::ReadWord& word : testing::pdfPageWords(pdf.out, number)) {
      const double top = pointsToMm(word.yMin), bottom = pointsToMm(word.yMax);
      if (word.text == "CLUB") {
        EXPECT_LT(bottom, topDot) << "page " << number;
        EXPECT_GE(top, 12.7 - 0.1);
      }
      if (word.text == "wins.") {
        EXPECT_GT(top, bottomDot);
        EXPECT_LE(bottom, (pages[p].width > pages[p].height ? 210.0 : 297.0) - 12.7 + 0.1);
      }
    }
  }
  EXPECT_EQ(dots, 30u * 36u);

  const Finished svg = run({"--sheet", "8x5", "--title", title, "--rules", "--format", "svg"});
  ASSERT_EQ(svg.status, 0) << svg.err;
  const testing::InkImage drawing = testing::rasteriseSvg(svg.out);
  const testing::DotReading drawn = testing::readDots(drawing, 0.8);
  EXPECT_EQ(drawn.columns, 8);
  EXPECT_EQ(drawn.rows, 5);
  // Ink over the grid's first row (the heading) and under its last (the
  // rules), half a pitch off them.
  const double pixelsPerMm = testing::readBackDpi / 25.4;
  const auto inkBetween = [&](double fromMm, double toMm) {
    long dark = 0;
    const double height = drawing.height;
    for (int y = static_cast<int>(std::clamp(fromMm * pixelsPerMm, 0.0, height));
         y < static_cast<int>(std::clamp(toMm * pixelsPerMm, 0.0, height)); ++y) {
      for (int x = 0; x < drawing.width; ++x) {
        dark += drawing.ink[static_cast<std::size_t>(y * drawing.width + x)] >= 128 ? 1 : 0;
      }
    }
    return dark;
  };
  EXPECT_GT(inkBetween(0.0, drawn.dots.front().centreY - 3.8), 500);
  EXPECT_GT(inkBetween(drawn.dots.back().centreY + 3.8, 1e9), 2000);

  const Finished text = run({"--sheet", "5x2", "--pens", "small", "--title", "Club night",
                             "--rules"});
  ASSERT_EQ(text.status, 0) << text.err;
  std::string expected = "Club night\r\n\r\n" + flow::repeated(" . . . . .\r\n", 2) + "\r\n";
  for (const char* line : {"How to play: take turns to join two", "neighbouring dots with a line, across or",
                           "down. Whoever closes a box writes an", "initial in it and moves again. When no",
                           "line is left to draw, the player with", "the most boxes wins."}) {
    expected += std::string(line) + "\r\n";
  }
  EXPECT_EQ(text.out, expected);

  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } wrong[] = {
      {{"--title", title}, "bad title \"" + title + "\": printable ASCII characters only in text"},
      {{"--title", "Club\x1b[2J", "--format", "pdf"},
       "bad title \"Club\\x1b[2J\": UTF-8 text without control characters"},
      {{"--title", ""}, "--title needs a value"},
      {{"--rules=yes"}, "--rules takes no value"},
  };
  for (const auto& c : wrong) {
    std::vector<std::string> arguments{"--sheet", "5x3"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Finished finished = run(arguments);
    EXPECT_EQ(finished.status, 2) << c.error;
    EXPECT_EQ(finished.out, "") << c.error;
    EXPECT_EQ(finished.err, "boxdot: " + c.error + "\n");
  }
}

std::size_t occurrences(const std::string& text, const std::string& word) {
  std::size_t seen = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++seen;
  }
  return seen;
}

// A tournament's sheets: 99 boards with names, score lines and a record of
// the moves beside each, every board whole on a page.
TEST(SheetCommand, NinetyNineBoardsWithRecords) {
  const Finished finished =
      run({"--sheet", "6x6", "--boards", "99", "--score", "--players", "Ann,Bob", "--record",
           "--format", "pdf", "--paper", "a4"});
  ASSERT_EQ(finished.status, 0) << finished.err;
  const std::vector<testing::InkImage> pages = testing::rasterisePdf(finished.out);
  std::size_t boards = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const int number = static_cast<int>(p) + 1;
    const auto found = testing::boardsOf(testing::readDots(pages[p], 0.8).dots, 5.0);
    for (const auto& board : found) EXPECT_EQ(board.size(), 36u) << "page " << number;
    boards += found.size();
    // Each name in its score line and over its record's column.
    const std::string text = testing::pdfPageText(finished.out, number);
    EXPECT_EQ(occurrences(text, "Ann"), 2 * found.size()) << "page " << number;
    EXPECT_EQ(occurrences(text, "Bob"), 2 * found.size()) << "page " << number;
  }
  EXPECT_EQ(boards, 99u);

  // Five moves fit beside four rows of dots 7.62 mm apart (a 4 mm row
  // each); a 1 x 6 board has room for nine but only five lines.
  const struct {
    const char* sheet;
    int rows;
  } drawings[] = {{"4x4", 5}, {"1x6", 5}, {"2x2", 2}};
  for (const auto& c : drawings) {
    const Finished svg =
        run({"--sheet", c.sheet, "--record", "--format", "svg", "--paper", "a5"});
    ASSERT_EQ(svg.status, 0) << svg.err;
    const std::string last = "aria-label=\"" + std::to_string(c.rows) + "\"";
    const std::string beyond = "aria-label=\"" + std::to_string(c.rows + 1) + "\"";
    EXPECT_NE(svg.out.find(last), std::string::npos) << c.sheet;
    EXPECT_EQ(svg.out.find(beyond), std::string::npos) << c.sheet;
    // Two players' fields a row.
    EXPECT_EQ(occurrences(svg.out, "aria-label=\"___"), 2u * static_cast<std::size_t>(c.rows));
  }
  // In text a move a line beside the board, the names over the fields.
  const Finished text = run({"--sheet", "3x2", "--record", "--score", "--players", "Ann,Bob"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, "                Ann     Bob\r\n"
                      "  .  .  .     1 _______ _______\r\n"
                      "              2 _______ _______\r\n"
                      "  .  .  .     3 _______ _______\r\n"
                      "              4 _______ _______\r\n"
                      "Ann       ____   Bob       ____\r\n");
}

// A page printer gets the boards drawn on its own paper; more than one page
// holds are spread over pages at one pitch.
TEST(SheetCommand, BoardsToAPagePrinter) {
  PrivateSpooler spooler;
  const struct {
    std::vector<std::string> arguments;
    std::size_t boards, dotsEach, pages;
  } cases[] = {
      {{"--sheet", "6x6", "--pens", "big", "--boards", "6", "--score"}, 6, 36, 1},
      {{"--sheet", "20x20", "--pens", "small", "--boards", "5"}, 5, 400, 3},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--printer", "pages"});
    const Finished finished = run(arguments);
    ASSERT_EQ(finished.status, 0) << finished.err;
    const int id = jobIdIn(finished.out, "pages");
    const std::string pdf = testing::pdfInJob(spooler.waitForJob("pages", id).value_or(""));
    const std::vector<testing::InkImage> pages = testing::rasterisePdf(pdf);
    ASSERT_EQ(pages.size(), c.pages) << c.arguments[1];
    // The pitch as the closest neighbours in a row stand: the mean would take
    // in the space between boards.
    const auto pitchOf = [](const testing::DotReading& reading) {
      double closest = 1e9;
      for (std::size_t i = 1; i < reading.dots.size(); ++i) {
        const testing::InkMark& a = reading.dots[i - 1];
        const testing::InkMark& b = reading.dots[i];
        if (std::abs(a.centreY - b.centreY) < 1.0) closest = std::min(closest, b.centreX - a.centreX);
      }
      return closest;
    };
    std::size_t dots = 0;
    std::optional<double> pitch;
    for (const testing::InkImage& page : pages) {
      const testing::DotReading reading = testing::readDots(page, 0.8);
      dots += reading.dots.size();
      if (!pitch) pitch = pitchOf(reading);
      EXPECT_NEAR(pitchOf(reading), *pitch, 0.01 * *pitch) << "one pitch for every page";
    }
    EXPECT_EQ(dots, c.boards * c.dotsEach) << c.arguments[1];
  }
}

// Status 2, nothing printed, one line naming what is wrong.
TEST(SheetCommand, BoardsThatCannotBeMadeAreOneLineAndStatusTwo) {
  PrinterPty pty;
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--boards", "100"}, "bad boards \"100\": a whole number from 1 to 99"},
      {{"--width", "9"}, "--width 9 is too narrow for one board of 10 columns"},
      {{"--score", "--width", "20", "--printer", pty.path()},
       "--width 20 is too narrow for one board of 21 columns"},
      {{"--score", "--players", "Ann,Bob\x07"},
       "bad players \"Ann,Bob\\x07\": names of UTF-8 text without control characters"},
      {{"--score", "--players", "Zo\xc3\xab,Bob"},
       "bad player \"Zo\xc3\xab\": names of printable ASCII characters only in text"},
      {{"--score", "--players", "Ann,Bob\xf4\x8f\xbf\xbd", "--format", "pdf"},
       "the name \"Bob\xf4\x8f\xbf\xbd\" cannot be drawn: no installed font has the character "
       "U+10FFFD \"\xf4\x8f\xbf\xbd\""},
      {{"--title", "Cup \xf4\x8f\xbf\xbd", "--format", "svg"},
       "the title \"Cup \xf4\x8f\xbf\xbd\" cannot be drawn: no installed font has the character "
       "U+10FFFD \"\xf4\x8f\xbf\xbd\""},
      {{"--pitch", "30", "--format", "pdf"}, "bad pitch \"30\": millimetres from 5 to 20"},
      {{"--sheet", "20x20", "--boards", "12", "--format", "svg", "--paper", "a4"},
       "12 boards of 20 x 20 small pens do not fit one a4 page at 5.0 mm: at most 2 fit; an SVG "
       "holds one page, a PDF all"},
      {{"--sheet", "40x40", "--boards", "2", "--format", "pdf", "--paper", "a5"},
       "2 boards of 40 x 40 small pens do not fit one a5 page at 5.0 mm: not even one fits"},
      {{"--sheet", "20x20", "--boards", "3", "--score", "--format", "svg", "--pitch", "12",
        "--paper", "a4"},
       "3 boards of 20 x 20 small pens with score lines do not fit one a4 page at 12.0 mm: not "
       "even one fits"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"--pens", "small"};
    if (c.arguments.front() != "--sheet") arguments.insert(arguments.end(), {"--sheet", "5x3"});
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Finished finished = run(arguments);
    EXPECT_EQ(finished.status, 2) << c.error;
    EXPECT_EQ(finished.out, "") << c.error;
    EXPECT_EQ(finished.err, "boxdot: " + c.error + "\n");
  }
  EXPECT_EQ(pty.receivedSoFar(), "");
}

}  // namespace
}  // namespace boxdot::e2e
