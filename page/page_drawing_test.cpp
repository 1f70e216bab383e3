// The pages as drawn, read back: rasterised by poppler or librsvg, the dots
// found again in the pixels, the labels read by pdftotext.

#include "page/page_drawing.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "page/page_layout.hpp"
#include "page/testing/dot_checks.hpp"
#include "page/testing/page_readback.hpp"
#include "page/testing/sample_sheets.hpp"

namespace boxdot {
namespace {

using testing::DotReading;
using testing::InkImage;
using testing::readDots;

using testing::dotMm;
using testing::expectPitch;
using testing::expectRoundDotsOfOneSize;
using testing::a4;
using testing::a4Landscape;
using testing::letter;
using testing::sampleSheet;
using testing::letterLandscape;


struct PdfCase {
  const char* name;
  SheetGrid grid;
  Paper paper;
  double pitchMm;  // as asked: natural, shrunk to fit, or 5.0 when tiled
  int pages;
};

void PrintTo(const PdfCase& c, std::ostream* out) { *out << c.name; }

class PdfPages : public ::testing::TestWithParam<PdfCase> {};

TEST_P(PdfPages, DotsAreWhereTheLayoutPutsThem) {
  const PdfCase& c = GetParam();
  const PageLayout layout = layOutPages(c.grid, c.paper).value();
  const std::string pdf = drawPdf(layout, c.grid.title);
  const std::vector<InkImage> pages = testing::rasterisePdf(pdf);
  ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
  // The middle of the printable area; the margins are the same all round.
  const double middleX = toMillimetres(c.paper.size.width).value / 2.0;
  const double middleY = toMillimetres(c.paper.size.height).value / 2.0;
  testing::SharedEdges edges;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    ASSERT_EQ(layout.pages[i].tiles.size(), 1u);
    const PageTile& tile = layout.pages[i].tiles[0];
    const std::string where = std::string(c.name) + ", page " + std::to_string(i + 1);
    const std::string text = testing::pdfPageText(pdf, static_cast<int>(i) + 1);
    const DotReading reading =
        testing::expectPageOfTile(pages[i], tile, c.pitchMm, middleX, middleY, text, where);
    if (c.pages > 1) {
      EXPECT_NE(text.find("page " + std::to_string(i + 1) + " of " + std::to_string(c.pages)),
                std::string::npos)
          << text;
    }
    edges.add(tile, reading);
  }
  edges.expectWholeSheet(layout, c.grid.dotsAcross, c.grid.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, PdfPages,
    ::testing::Values(
        PdfCase{"20x10 big, A4", sampleSheet(20, 10, bigPenPattern), a4, 7.62, 1},
        PdfCase{"20x10 big, Letter", sampleSheet(20, 10, bigPenPattern), letter, 7.62, 1},
        PdfCase{"20x10 big, A4 landscape", sampleSheet(20, 10, bigPenPattern), a4Landscape, 7.62, 1},
        PdfCase{"20x10 small, A4", sampleSheet(20, 10, smallPenPattern), a4, 5.08, 1},
        PdfCase{"20x10 small, Letter landscape", sampleSheet(20, 10, smallPenPattern),
                letterLandscape, 5.08, 1},
        PdfCase{"3x2 small, A4", sampleSheet(3, 2, smallPenPattern), a4, 5.08, 1},
        PdfCase{"3x2 big, Letter", sampleSheet(3, 2, bigPenPattern), letter, 7.62, 1},
        // The largest that fit one page at 5.0 mm or more.
        PdfCase{"37x55 small, A4", sampleSheet(37, 55, smallPenPattern), a4, 5.0148, 1},
        PdfCase{"38x51 big, Letter", sampleSheet(38, 51, bigPenPattern), letter, 5.0640, 1},
        PdfCase{"55x37 small, A4 landscape", sampleSheet(55, 37, smallPenPattern), a4Landscape,
                5.0148, 1},
        PdfCase{"65x132 big, A4", sampleSheet(65, 132, bigPenPattern), a4, 5.0, 6},
        PdfCase{"65x132 small, A4", sampleSheet(65, 132, smallPenPattern), a4, 5.0, 6},
        PdfCase{"65x132 big, Letter", sampleSheet(65, 132, bigPenPattern), letter, 5.0, 6},
        PdfCase{"65x132 small, A4 landscape", sampleSheet(65, 132, smallPenPattern), a4Landscape, 5.0,
                8}),
    [](const ::testing::TestParamInfo<PdfCase>& tested) {
      std::string name;
      for (const char* p = tested.param.name; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
      }
      return name;
    });

TEST(PdfPages, DocumentIsNamedAfterTheSheet) {
  const SheetGrid grid = sampleSheet(3, 2, smallPenPattern);
  const std::string pdf = drawPdf(layOutPages(grid, a4).value(), grid.title);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("boxdot 3 x 2 small pens"), std::string::npos);
}

// The SVG: the whole grid at its natural pitch, a pitch of border all round.
TEST(SvgDrawing, WholeGridAtItsNaturalPitchWithAPitchOfBorder) {
  struct Case {
    SheetGrid grid;
    double pitchMm;
  };
  const Case cases[] = {
      {sampleSheet(20, 10, bigPenPattern), 7.62},
      {sampleSheet(20, 10, smallPenPattern), 5.08},
      {sampleSheet(3, 2, smallPenPattern), 5.08},
      {sampleSheet(65, 132, bigPenPattern), 7.62},
  };
  for (const Case& c : cases) {
    const std::string& where = c.grid.title;
    const InkImage image = testing::rasteriseSvg(drawSvg(layOutDrawing(c.grid)));
    const double pixelsPerPitch = c.pitchMm / 25.4 * testing::readBackDpi;
    EXPECT_NEAR(image.width, (c.grid.dotsAcross + 1) * pixelsPerPitch, 1.0) << where;
    EXPECT_NEAR(image.height, (c.grid.rows + 1) * pixelsPerPitch, 1.0) << where;
    const DotReading reading = readDots(image, dotMm);
    EXPECT_EQ(reading.columns, c.grid.dotsAcross) << where;
    EXPECT_EQ(reading.rows, c.grid.rows) << where;
    EXPECT_TRUE(reading.others.empty()) << where;
    expectRoundDotsOfOneSize(reading, where);
    expectPitch(reading, c.pitchMm, where);
    ASSERT_FALSE(reading.dots.empty()) << where;
    EXPECT_NEAR(reading.dots.front().centreX, c.pitchMm, 0.1) << where;
    EXPECT_NEAR(reading.dots.front().centreY, c.pitchMm, 0.1) << where;
  }
}

}  // namespace
}  // namespace boxdot
