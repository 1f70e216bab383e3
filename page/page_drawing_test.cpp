// The pages as drawn, read back: rasterised by poppler or librsvg, the dots
// found again in the pixels, the labels read by pdftotext.

#include "page/page_drawing.hpp"
#include "page/pdf_finishing.hpp"
#include "page/svg_drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "page/page_text.hpp"
#include "page/page_layout.hpp"
#include "page/testing/dot_checks.hpp"
#include "page/testing/page_readback.hpp"
#include "page/testing/pdf_structure.hpp"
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


// Each PDF case goes through layOutPages and drawPdf, is rasterised, and has every page measured
// against its tile, so layout and drawing are checked together from the finished document. Page
// count, pitch and grid middle are expected from the case and its paper, while the dots and rows
// of a page come from the layout's tile. Because a wrong split would then agree with itself, the
// counts are also summed over the pages and compared with the whole sheet. The SVG test does the
// same for layOutDrawing and drawSvg, which neither shrink nor tile.
struct PdfCase {
  const char* name;
  SheetGrid grid;
  Paper paper;
  double pitchMm;  // as asked: natural, shrunk to fit, or 5.0 when tiled
  int pages;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of PdfCase;
// without it a failing case is printed as raw bytes.
void PrintTo(const PdfCase& c, std::ostream* out) { *out << c.name; }

class PdfPages : public ::testing::TestWithParam<PdfCase> {};

TEST_P(PdfPages, DotsAreWhereTheLayoutPutsThem) {
  const PdfCase& c = GetParam();
  const PageLayout layout = layOutPages(c.grid, c.paper).value();
  const std::string pdf = testing::printedPdf(layout, c.grid.title);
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

// A shrunk pitch is the printable length less one dot diameter, divided by the gaps: 37x55 on A4
// is bound by its 54 row gaps, (769.89 - 2.27) / 54 = 14.215 points, or 5.0148 mm.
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
      // GoogleTest rejects spaces and commas in test names, so "3x2 small, A4" becomes
      // "3x2smallA4"; names must still differ once stripped.
      std::string name;
      for (const char* p = tested.param.name; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
      }
      return name;
    });

// Where a printer's raster and a viewer put the dots: each within a pixel
// at 600 dpi of its place in the layout, in Ghostscript's black-and-white
// raster (what a PostScript or PCL printer's driver renders) and poppler's
// anti-aliased one, whatever the pitch.
TEST(PdfPages, EachDotWithinAPixelAt600DpiInEveryRasteriser) {
  struct Case {
    const char* what;
    PageLayout layout;
  };
  const Case cases[] = {
      {"20x10 big, A4", *layOutPages(sampleSheet(20, 10, bigPenPattern), a4)},
      {"37x55 small, A4", *layOutPages(sampleSheet(37, 55, smallPenPattern), a4)},
      {"65x132 big, A4, page 1", *layOutPages(sampleSheet(65, 132, bigPenPattern), a4)},
      {"3x2 big, Letter landscape", *layOutPages(sampleSheet(3, 2, bigPenPattern), letterLandscape)},
  };
  constexpr int dpi = 600;
  const double pixel = 25.4 / dpi;
  for (const Case& c : cases) {
    const std::string pdf = testing::printedPdf(c.layout, "sheet");
    const PageTile& tile = c.layout.pages.at(0).tiles.at(0);
    for (const testing::Rasteriser rasteriser :
         {testing::Rasteriser::poppler, testing::Rasteriser::ghostscript}) {
      const std::string where = std::string(c.what) +
                                (rasteriser == testing::Rasteriser::poppler ? ", poppler" : ", gs");
      const DotReading reading = readDots(testing::rasterisePdfPage(pdf, 1, rasteriser, dpi), dotMm);
      ASSERT_EQ(reading.columns, tile.dots.count()) << where;
      ASSERT_EQ(reading.rows, tile.rows.count()) << where;
      double worst = 0.0;
      for (std::size_t i = 0; i < reading.dots.size(); ++i) {
        const auto column = static_cast<int>(i) % reading.columns;
        const auto row = static_cast<int>(i) / reading.columns;
        const double x = pointsToMm(tile.firstDotX + column * c.layout.pitch);
        const double y = pointsToMm(tile.firstDotY + row * c.layout.pitch);
        worst = std::max({worst, std::abs(reading.dots[i].centreX - x),
                          std::abs(reading.dots[i].centreY - y)});
      }
      EXPECT_LE(worst, pixel) << where;
      expectRoundDotsOfOneSize(reading, where);
    }
  }
}

// A tile read back as a player uses it: where its marks say to cut, and
// where its map says it goes.
struct ReadTile {
  std::vector<testing::InkMark> dots;
  double cutLeft = -1e9, cutRight = 1e9, cutTop = -1e9, cutBottom = 1e9;  // mm
  int column = -1, row = -1;
};

ReadTile readTile(const InkImage& page) {
  const DotReading reading = readDots(page, dotMm);
  ReadTile tile;
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  for (const testing::InkMark& dot : reading.dots) {
    left = std::min(left, dot.centreX);
    right = std::max(right, dot.centreX);
    top = std::min(top, dot.centreY);
    bottom = std::max(bottom, dot.centreY);
  }
  std::vector<testing::InkMark> boxes;
  for (const testing::InkMark& mark : reading.others) {
    // A cut mark: 3 mm one way, a hairline the other.
    if (std::abs(mark.height - 3.0) < 0.3 && mark.width < 0.3) {
      (mark.centreX < left ? tile.cutLeft : tile.cutRight) = mark.centreX;
    } else if (std::abs(mark.width - 3.0) < 0.3 && mark.height < 0.3) {
      (mark.centreY < top ? tile.cutTop : tile.cutBottom) = mark.centreY;
    } else if (std::abs(mark.width - 4.0) < 0.2 && std::abs(mark.height - 2.0) < 0.2) {
      boxes.push_back(mark);  // a box of the map, or a letter as wide
    }
  }
  // The filled box has the ink of its box, an outline (or a letter) far
  // less; the map is the boxes around it.
  const auto filled = std::find_if(boxes.begin(), boxes.end(),
                                   [](const testing::InkMark& box) { return box.diameter > 2.0; });
  if (filled == boxes.end()) return tile;
  double mapLeft = filled->centreX, mapTop = filled->centreY;
  for (const testing::InkMark& box : boxes) {
    if (std::hypot(box.centreX - filled->centreX, box.centreY - filled->centreY) > 12.0) continue;
    mapLeft = std::min(mapLeft, box.centreX);
    mapTop = std::min(mapTop, box.centreY);
  }
  tile.column = static_cast<int>(std::lround((filled->centreX - mapLeft) / 4.4));
  tile.row = static_cast<int>(std::lround((filled->centreY - mapTop) / 2.4));
  for (const testing::InkMark& dot : reading.dots) {
    if (dot.centreX > tile.cutLeft && dot.centreX < tile.cutRight && dot.centreY > tile.cutTop &&
        dot.centreY < tile.cutBottom) {
      tile.dots.push_back(dot);
    }
  }
  return tile;
}

// 65 x 132 on A4, each page cut at its marks and laid where its map says, a
// pitch over its neighbours: one grid, every dot once, 5 mm apart.
TEST(PdfPages, TilesCutAtTheirMarksAndTapedByTheirMapsMakeOneGrid) {
  const PageLayout layout = layOutPages(sampleSheet(65, 132, bigPenPattern), a4).value();
  const std::vector<InkImage> pages =
      testing::rasterisePdf(testing::printedPdf(layout, "tiles"));
  ASSERT_EQ(pages.size(), 6u);
  std::vector<ReadTile> tiles(6);
  for (const InkImage& page : pages) {
    ReadTile tile = readTile(page);
    ASSERT_TRUE(tile.column >= 0 && tile.column < 2 && tile.row >= 0 && tile.row < 3);
    tiles[static_cast<std::size_t>(tile.row * 2 + tile.column)] = std::move(tile);
  }
  const double pitch = 5.0;
  // Each page's left and top edges as cut, on the taped sheet: a pitch over
  // the right and bottom edges of the pages before it.
  std::vector<double> offsetX(6, 0.0), offsetY(6, 0.0);
  for (int i = 0; i < 6; ++i) {
    const int column = i % 2, row = i / 2;
    const auto at = [](int c, int r) { return static_cast<std::size_t>(r * 2 + c); };
    const ReadTile& tile = tiles[at(column, row)];
    if (column > 0) {
      const ReadTile& before = tiles[at(column - 1, row)];
      offsetX[at(column, row)] =
          offsetX[at(column - 1, row)] + before.cutRight - pitch - tile.cutLeft;
    }
    if (row > 0) {
      const ReadTile& above = tiles[at(column, row - 1)];
      offsetY[at(column, row)] = offsetY[at(column, row - 1)] + above.cutBottom - pitch - tile.cutTop;
    }
  }
  // The dots of every page on the taped sheet, those lying on one another
  // taken once.
  std::vector<std::pair<double, double>> sheet;
  for (std::size_t i = 0; i < 6; ++i) {
    for (const testing::InkMark& dot : tiles[i].dots) {
      const double x = dot.centreX + offsetX[i];
      const double y = dot.centreY + offsetY[i];
      bool seen = false;
      for (const auto& [sx, sy] : sheet) seen = seen || std::hypot(sx - x, sy - y) < 0.3;
      if (!seen) sheet.emplace_back(x, y);
    }
  }
  ASSERT_EQ(sheet.size(), 65u * 132u);
  double originX = 1e9, originY = 1e9;
  for (const auto& [x, y] : sheet) {
    originX = std::min(originX, x);
    originY = std::min(originY, y);
  }
  double worst = 0.0;
  for (const auto& [x, y] : sheet) {
    const double column = (x - originX) / pitch;
    const double row = (y - originY) / pitch;
    worst = std::max({worst, std::abs(column - std::round(column)) * pitch,
                      std::abs(row - std::round(row)) * pitch});
    EXPECT_LE(std::round(column), 64.0);
    EXPECT_LE(std::round(row), 131.0);
  }
  EXPECT_LT(worst, 0.1);
}

// Each tile names its own columns over its dots and its own rows before
// them, read back as words; nothing among the dots.
TEST(PdfPages, CoordinatesNameEachTilesOwnColumnsAndRows) {
  SheetGrid grid = sampleSheet(65, 132, bigPenPattern);
  grid.coordinates = true;
  const PageLayout layout = layOutPages(grid, a4).value();
  ASSERT_EQ(layout.pages.size(), 6u);
  const std::string pdf = testing::printedPdf(layout, "coordinates");
  const std::vector<InkImage> pages = testing::rasterisePdf(pdf);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const PageTile& tile = layout.pages[i].tiles.at(0);
    const std::string where = "page " + std::to_string(i + 1);
    std::vector<std::string> words;
    std::string word;
    for (const char c : testing::pdfPageText(pdf, static_cast<int>(i) + 1) + " ") {
      if (std::isspace(static_cast<unsigned char>(c)) == 0) {
        word += c;
      } else if (!word.empty()) {
        words.push_back(word);
        word.clear();
      }
    }
    const auto has = [&](const std::string& w) {
      return std::find(words.begin(), words.end(), w) != words.end();
    };
    for (int column = tile.dots.first; column <= tile.dots.last; ++column) {
      EXPECT_TRUE(has(columnName(column))) << where << ": " << columnName(column);
    }
    for (int row = tile.rows.first; row <= tile.rows.last; ++row) {
      EXPECT_TRUE(has(std::to_string(row))) << where << ": " << row;
    }
    EXPECT_EQ(has("af"), tile.dots.first <= 32) << where;
    const DotReading reading = testing::expectPageOfTile(
        pages[i], tile, 5.0, pointsToMm(tile.firstDotX + (tile.dots.count() - 1) * layout.pitch / 2.0),
        pointsToMm(tile.firstDotY + (tile.rows.count() - 1) * layout.pitch / 2.0),
        testing::pdfPageText(pdf, static_cast<int>(i) + 1), where);
    EXPECT_EQ(reading.columns, tile.dots.count()) << where;
  }
}

// In a drawing the letters and numbers stand in its border of a pitch.
TEST(SvgDrawing, CoordinatesInTheBorder) {
  SheetGrid grid = sampleSheet(28, 3, smallPenPattern);
  grid.coordinates = true;
  const DotReading reading = readDots(testing::rasteriseSvg(drawSvg(layOutDrawing(grid), grid.title)), dotMm);
  EXPECT_EQ(reading.columns, 28);
  EXPECT_EQ(reading.rows, 3);
  // "a" to "ab" and "1" to "3", each a mark or two, all in the border.
  EXPECT_GE(reading.others.size(), 28u + 3u);
  for (const testing::InkMark& mark : reading.others) {
    EXPECT_TRUE(mark.centreX < 5.08 - 0.4 || mark.centreY < 5.08 - 0.4)
        << mark.centreX << ", " << mark.centreY;
  }
}

TEST(PdfPages, DocumentIsNamedAfterTheSheet) {
  const SheetGrid grid = sampleSheet(3, 2, smallPenPattern);
  const std::string pdf = testing::printedPdf(layOutPages(grid, a4).value(), grid.title);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(testing::readPdfStructure(pdf).title, "boxdot 3 x 2 small pens");
}

// What spoolers and every PDF interpreter need: no transparency group, the
// page printed at its own size, dots as filled discs, not zero-length
// strokes. And what a printer's converter keeps small: the disc drawn once,
// the one glyph of a Type 3 font, each row one string of it, a tile's rows
// placed from its first, no graphics state that changes nothing.
TEST(PdfPages, MadeForSpoolersAndEveryInterpreter) {
  struct Case {
    const char* what;
    PageLayout layout;
  };
  const SheetGrid boards = sampleSheet(6, 6, bigPenPattern);
  const Case cases[] = {
      {"20x10 big, one page", *layOutPages(sampleSheet(20, 10, bigPenPattern), a4)},
      {"65x132 big, tiled", *layOutPages(sampleSheet(65, 132, bigPenPattern), a4)},
      {"64x132 small, tiled", *layOutPages(sampleSheet(64, 132, smallPenPattern), a4)},
      {"6 boards, score lines", *layOutBoards(boards, a4, {6, true, {"Ann", "Bob"}})},
  };
  for (const Case& c : cases) {
    const testing::PdfStructure pdf =
        testing::readPdfStructure(testing::printedPdf(c.layout, "sheet"));
    EXPECT_EQ(pdf.pages, static_cast<int>(c.layout.pages.size())) << c.what;
    EXPECT_EQ(pdf.transparencyGroups, 0) << c.what;
    EXPECT_EQ(pdf.printScaling, "/None") << c.what;
    EXPECT_GT(pdf.subPaths, 0) << c.what;
    EXPECT_EQ(pdf.zeroLengthSubPaths, 0) << c.what;
    int tiles = 0, rows = 0, dots = 0;
    for (const LaidOutPage& page : c.layout.pages) {
      for (const PageTile& tile : page.tiles) {
        ++tiles;
        rows += tile.rows.count();
        dots += tile.rows.count() * tile.dots.count();
      }
    }
    EXPECT_EQ(pdf.forms, 0) << c.what;
    EXPECT_EQ(pdf.type3Fonts, 1) << c.what;
    EXPECT_EQ(pdf.type3Glyphs, 1) << c.what;
    EXPECT_EQ(pdf.type3Strings, rows) << c.what;
    EXPECT_EQ(pdf.type3Codes, dots) << c.what;
    EXPECT_EQ(pdf.type3Placements, tiles) << c.what;
    EXPECT_EQ(pdf.graphicsStates, 0) << c.what;
  }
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
    const InkImage image = testing::rasteriseSvg(drawSvg(layOutDrawing(c.grid), c.grid.title));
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

// Titled, on white paper, each row a use of the row drawn once, and each
// dot of that row a use of the disc drawn once.
TEST(SvgDrawing, TitledOnWhiteWithEachRowReused) {
  const SheetGrid grid = sampleSheet(20, 10, bigPenPattern);
  const std::string svg = drawSvg(layOutDrawing(grid), "boxdot <20 x 10> & more");
  const std::size_t root = svg.find("<svg");
  ASSERT_NE(root, std::string::npos);
  EXPECT_EQ(svg.find("<title>boxdot &lt;20 x 10&gt; &amp; more</title>"), svg.find('<', svg.find('>', root)))
      << svg.substr(0, 600);
  EXPECT_NE(svg.find("fill=\"#fff\""), std::string::npos);
  std::size_t uses = 0;
  for (std::size_t at = svg.find("<use xlink:href=\"#"); at != std::string::npos;
       at = svg.find("<use xlink:href=\"#", at + 1)) {
    ++uses;
  }
  EXPECT_EQ(uses, 10u + 20u);
}

}  // namespace
}  // namespace boxdot

namespace boxdot {
namespace {

// The drawing paints each word where the layout placed it, measured by the
// face that sets it: every word read back starts at its place and ends
// where its measured advance does, within half a point.
TEST(PdfPages, WordsStandWhereTheLayoutPlacedThem) {
  const TextMeasurer& face = pageText();
  SheetGrid tiled = sampleSheet(65, 132, bigPenPattern);
  tiled.coordinates = true;
  SheetGrid boards = sampleSheet(6, 6, bigPenPattern);
  boards.coordinates = true;
  const struct {
    const char* what;
    PageLayout layout;
  } cases[] = {
      {"65x132 tiled, coordinates", *layOutPages(tiled, a4, {}, face)},
      {"4 boards, coordinates and names", *layOutBoards(boards, a4, {4, true, {"Ann", "Bob"}}, {}, face)},
  };
  for (const auto& c : cases) {
    const std::string pdf = testing::printedPdf(c.layout, "words");
    for (std::size_t page = 0; page < c.layout.pages.size(); ++page) {
      const std::vector<testing::ReadWord> read = testing::pdfPageWords(pdf, static_cast<int>(page) + 1);
      int upright = 0;
      for (const PageTile& tile : c.layout.pages[page].tiles) {
        for (const PlacedWord& word : tile.words) {
          if (word.turn != 0 || word.text.find(' ') != std::string::npos) continue;
          ++upright;
          const auto found = std::find_if(read.begin(), read.end(), [&](const testing::ReadWord& r) {
            return r.text == word.text && std::abs(r.xMin - word.x) < 0.5 && r.yMin < word.y &&
                   r.yMax > word.y - 1.0;
          });
          ASSERT_NE(found, read.end()) << c.what << ", page " << page + 1 << ": " << word.text
                                       << " at " << word.x << ", " << word.y;
          EXPECT_NEAR(found->xMax, word.x + word.advance, 0.5) << c.what << ": " << word.text;
        }
      }
      EXPECT_GT(upright, 0) << c.what;
    }
  }
}

}  // namespace
}  // namespace boxdot

namespace boxdot {
namespace {

// The words of a page with every run of blanks one space.
std::string oneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) == 0) {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  return line;
}

// 65 x 132 on A4 joined by what its pages say alone: each page's words
// name its place and its columns and rows, which its dots bear out, and
// say by how many dots the pages overlap; taken so, the tiles make 65 x 132
// again (butted, they would make 66 x 134). No word of a page stands across
// one of its cut lines.
TEST(PdfPages, TilesJoinedAsTheirWordsSayMakeTheSheetAgain) {
  for (const bool coordinates : {false, true}) {
    SheetGrid grid = sampleSheet(65, 132, bigPenPattern);
    grid.coordinates = coordinates;
    const PageLayout layout = layOutPages(grid, a4, {}, pageText()).value();
    const std::string pdf = drawPdf(layout, "tiles");
    const std::vector<InkImage> pages = testing::rasterisePdf(pdf);
    ASSERT_EQ(pages.size(), layout.pages.size());
    int across = 0, down = 0, pagesAcross = 0, pagesDown = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::string where =
          std::string(coordinates ? "with coordinates, " : "") + "page " + std::to_string(i + 1);
      const std::string text = oneLine(testing::pdfPageText(pdf, static_cast<int>(i) + 1));
      int number = 0, of = 0, firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
      const std::size_t place = text.find("page ");
      ASSERT_NE(place, std::string::npos) << where << ": " << text;
      ASSERT_EQ(std::sscanf(text.c_str() + place,
                            "page %d of %d \u00b7 columns %d\u2013%d, rows %d\u2013%d", &number,
                            &of, &firstColumn, &lastColumn, &firstRow, &lastRow),
                6)
          << where << ": " << text;
      EXPECT_EQ(number, static_cast<int>(i) + 1) << where;
      EXPECT_EQ(of, static_cast<int>(pages.size())) << where;
      EXPECT_NE(text.find("pitch 5.00 mm"), std::string::npos) << where << ": " << text;
      const std::string join =
          "overlap the neighbouring pages by one row of dots, the lower page number on top";
      ASSERT_NE(text.find(join), std::string::npos) << where << ": " << text;
      const int overlap = 1;
      const DotReading dots = readDots(pages[i], dotMm);
      EXPECT_EQ(dots.columns, lastColumn - firstColumn + 1) << where;
      EXPECT_EQ(dots.rows, lastRow - firstRow + 1) << where;
      EXPECT_NEAR(dots.pitchAcross, 5.0, 0.05) << where;
      // Joined along the top row of pages and down the left column, each
      // next page overlapping the last by what the words say.
      if (firstRow == 1) {
        across += dots.columns - (pagesAcross > 0 ? overlap : 0);
        ++pagesAcross;
      }
      if (firstColumn == 1) {
        down += dots.rows - (pagesDown > 0 ? overlap : 0);
        ++pagesDown;
      }
      // Every word clear of every cut line of its page.
      const PageTile& tile = layout.pages[i].tiles.at(0);
      for (const testing::ReadWord& word : testing::pdfPageWords(pdf, static_cast<int>(i) + 1)) {
        for (const CutMark& mark : tile.cutMarks) {
          if (mark.x1 == mark.x2) {
            EXPECT_FALSE(word.xMin < mark.x1 && word.xMax > mark.x1)
                << where << ": " << word.text << " across the cut at x " << mark.x1;
          } else {
            EXPECT_FALSE(word.yMin < mark.y1 && word.yMax > mark.y1)
                << where << ": " << word.text << " across the cut at y " << mark.y1;
          }
        }
      }
    }
    EXPECT_EQ(across, 65);
    EXPECT_EQ(down, 132);
  }
}

}  // namespace
}  // namespace boxdot
