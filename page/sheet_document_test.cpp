#include "page/sheet_document.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "page/testing/dot_checks.hpp"
#include "page/testing/page_readback.hpp"

namespace boxdot {
namespace {

const Paper bareA4{{{595.2756}, {841.8898}}, {}};

SheetDescription boards(int dots, int rows, int count, bool score) {
  SheetDescription sheet;
  sheet.title = "boxdot sample";
  sheet.dotsAcross = dots;
  sheet.rows = rows;
  sheet.pens = &bigPenPattern;
  sheet.boards = count;
  sheet.score = score;
  return sheet;
}

// A file's margins and a printer's floor: the one rule, each margin at
// least the fitting's.
TEST(SheetDocument, MarginsAtLeastTheFittingsWhateverThePaperSays) {
  const double six = mmToPoints(6.0);
  const struct {
    Margins paper;
    Points least;
    Margins kept;
  } cases[] = {
      // The generic PDF driver's are kept; a queue that claims to print to
      // the edge is kept off it.
      {{{36}, {18}, {36}, {18}}, printerFitting.leastMargin, {{36}, {18}, {36}, {18}}},
      {{}, printerFitting.leastMargin, {{six}, {six}, {six}, {six}}},
      {{{5}, {30}, {40}, {20}}, printerFitting.leastMargin, {{six}, {30}, {40}, {20}}},
      // A file's paper has none of its own: half an inch.
      {{}, fileFitting.leastMargin, {{36}, {36}, {36}, {36}}},
  };
  for (const auto& c : cases) {
    const Paper paper = withLeastMargins({bareA4.size, c.paper}, c.least);
    EXPECT_EQ(paper.size, bareA4.size);
    EXPECT_NEAR(paper.margins.top.value, c.kept.top.value, 1e-9);
    EXPECT_NEAR(paper.margins.right.value, c.kept.right.value, 1e-9);
    EXPECT_NEAR(paper.margins.bottom.value, c.kept.bottom.value, 1e-9);
    EXPECT_NEAR(paper.margins.left.value, c.kept.left.value, 1e-9);
  }
}

// Two of 20x20 big fit an A4 page at 5 mm, not four: a file and a printer
// get them over two pages; a board larger than a page is refused by both,
// and so is a sheet whose page holds no two dots.
TEST(SheetDocument, BoardsOverPagesOrRefusedAsTheFittingSays) {
  const struct {
    const char* what;
    SheetDescription sheet;
    PageFitting fitting;
    int pages;  // 0: refused
    SheetRefusal::Reason reason;
    int fitting_;
  } cases[] = {
      {"4 of 20x20 to a file", boards(20, 20, 4, true), fileFitting, 2, {}, 0},
      {"4 of 20x20 to a printer", boards(20, 20, 4, true), printerFitting, 2, {}, 0},
      {"4 of 10x60 to a printer", boards(10, 60, 4, false), printerFitting, 0,
       SheetRefusal::Reason::boardsDoNotFit, 0},
      {"1 of 10x60 with score to a printer", boards(10, 60, 1, true), printerFitting, 0,
       SheetRefusal::Reason::boardsDoNotFit, 0},
      {"65x132 alone to a printer, tiled", boards(65, 132, 1, false), printerFitting, 6, {}, 0},
  };
  for (const auto& c : cases) {
    const auto made = makeSheetDocument(c.sheet, bareA4, c.fitting, DocumentFormat::pdf);
    if (c.pages == 0) {
      const SheetRefusal* refusal = std::get_if<SheetRefusal>(&made);
      ASSERT_NE(refusal, nullptr) << c.what;
      EXPECT_EQ(refusal->reason, c.reason) << c.what;
      EXPECT_EQ(refusal->boardsFitting, c.fitting_) << c.what;
      EXPECT_NEAR(refusal->pitch.value, mmToPoints(5.0), 1e-9) << c.what;
      continue;
    }
    const SheetDocument* document = std::get_if<SheetDocument>(&made);
    ASSERT_NE(document, nullptr) << c.what;
    const auto pages = testing::rasterisePdf(document->bytes);
    ASSERT_EQ(static_cast<int>(pages.size()), c.pages) << c.what;
    if (c.sheet.boards == 1) continue;
    // Every board whole, two to a page.
    for (const auto& page : pages) {
      const auto found = testing::boardsOf(testing::readDots(page, testing::dotMm).dots, 5.0);
      ASSERT_EQ(found.size(), 2u) << c.what;
      for (const auto& board : found) EXPECT_EQ(board.size(), 400u) << c.what;
    }
  }
  PageFitting widePitch = fileFitting;
  widePitch.pitch = Millimetres{20.0};
  const Paper a10{{{73.7}, {104.9}}, {}};
  const auto tooSmall = makeSheetDocument(boards(20, 10, 1, false), a10, widePitch,
                                          DocumentFormat::pdf);
  ASSERT_TRUE(std::holds_alternative<SheetRefusal>(tooSmall));
  EXPECT_EQ(std::get<SheetRefusal>(tooSmall).reason, SheetRefusal::Reason::paperTooSmall);
  EXPECT_NEAR(std::get<SheetRefusal>(tooSmall).pitch.value, mmToPoints(20.0), 1e-9);
}

// One drawing holds one page: boards a printer would get over pages are
// refused as an SVG.
TEST(SheetDocument, SvgOfBoardsIsOnePageOrRefused) {
  EXPECT_TRUE(std::holds_alternative<SheetRefusal>(
      makeSheetDocument(boards(20, 20, 4, false), bareA4, printerFitting, DocumentFormat::svg)));
  const auto two =
      makeSheetDocument(boards(20, 20, 2, false), bareA4, printerFitting, DocumentFormat::svg);
  ASSERT_TRUE(std::holds_alternative<SheetDocument>(two));
  EXPECT_EQ(std::get<SheetDocument>(two).format, DocumentFormat::svg);
  EXPECT_EQ(testing::readDots(testing::rasteriseSvg(std::get<SheetDocument>(two).bytes),
                              testing::dotMm)
                .dots.size(),
            800u);
}

// A name with a character no installed font has is refused, as a PDF and
// as an SVG, naming the name and the character; the other names of the
// sheet do not matter, nor names the sheet does not print.
TEST(SheetDocument, ANameNoFontCanDrawIsRefusedBeforeDrawing) {
  SheetDescription sheet = boards(6, 6, 2, true);
  sheet.players = {"Ann", "B\U0010FFFDb"};
  for (const DocumentFormat format : {DocumentFormat::pdf, DocumentFormat::svg}) {
    const auto made = makeSheetDocument(sheet, bareA4, fileFitting, format);
    ASSERT_TRUE(std::holds_alternative<SheetRefusal>(made));
    const SheetRefusal& refusal = std::get<SheetRefusal>(made);
    EXPECT_EQ(refusal.reason, SheetRefusal::Reason::noGlyph);
    EXPECT_EQ(refusal.name, "B\U0010FFFDb");
    EXPECT_EQ(refusal.missing, "no installed font has the character U+10FFFD \"\U0010FFFD\"");
  }
  sheet.score = false;
  EXPECT_TRUE(std::holds_alternative<SheetDocument>(
      makeSheetDocument(sheet, bareA4, fileFitting, DocumentFormat::pdf)));
}

}  // namespace
}  // namespace boxdot
