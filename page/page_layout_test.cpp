#include "page/page_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "page/testing/sample_sheets.hpp"

namespace boxdot {
namespace {

using testing::a4;
using testing::a4Landscape;
using testing::letter;
using testing::sampleSheet;

TEST(PageLayout, NaturalPitchIsTenCharactersAnInch) {
  EXPECT_DOUBLE_EQ(naturalPitch(bigPenPattern), 21.6);    // 0.3 in, 7.62 mm
  EXPECT_DOUBLE_EQ(naturalPitch(smallPenPattern), 14.4);  // 0.2 in, 5.08 mm
}

// A sheet that fits one page: its pitch, and where its first dot stands so the
// grid is in the middle of the printable area.
TEST(PageLayout, OnePageAtTheNaturalPitchOrShrunkToFit) {
  struct Case {
    const char* what;
    SheetGrid grid;
    Paper paper;
    double pitch, firstDotX, firstDotY;
  };
  const Case cases[] = {
      {"20x10 big", sampleSheet(20, 10, bigPenPattern), a4, 21.6, 92.4378, 323.7449},
      {"20x10 small", sampleSheet(20, 10, smallPenPattern), a4, 14.4, 160.8378, 356.1449},
      {"20x10 big, landscape", sampleSheet(20, 10, bigPenPattern), a4Landscape, 21.6, 215.7449,
       200.4378},
      {"3x2 small", sampleSheet(3, 2, smallPenPattern), letter, 14.4, 291.6, 388.8},
      {"1x1", sampleSheet(1, 1, bigPenPattern), letter, 21.6, 306.0, 396.0},
      // Too tall at 5.08 mm: shrunk until the dots touch the top and bottom margins.
      {"30x55 small", sampleSheet(30, 55, smallPenPattern), a4, 14.21522, 91.51706, 37.13386},
      {"24x40 big", sampleSheet(24, 40, bigPenPattern), a4, 19.68262, 71.28770, 37.13386},
      // The largest at 5.0 mm or more on A4.
      {"37x55 small", sampleSheet(37, 55, smallPenPattern), a4, 14.21522, 41.76377, 37.13386},
  };
  for (const Case& c : cases) {
    const PageLayout layout = layOutPages(c.grid, c.paper).value();
    ASSERT_EQ(layout.pages.size(), 1u) << c.what;
    EXPECT_NEAR(layout.pitch, c.pitch, 1e-4) << c.what;
    const PageTile& page = layout.pages[0].tiles.at(0);
    EXPECT_EQ(page.dots, (GridSpan{1, c.grid.dotsAcross})) << c.what;
    EXPECT_EQ(page.rows, (GridSpan{1, c.grid.rows})) << c.what;
    EXPECT_NEAR(page.firstDotX, c.firstDotX, 1e-4) << c.what;
    EXPECT_NEAR(page.firstDotY, c.firstDotY, 1e-4) << c.what;
    // One line saying what the page is.
    EXPECT_EQ(page.label.rfind(c.grid.title + ", pitch ", 0), 0u) << page.label;
    EXPECT_EQ(page.label.substr(page.label.size() - 3), " mm") << page.label;
  }
}

// Beyond one page at 5.0 mm: 5.0 mm over pages that repeat their shared edge
// row or column, across first, each page's grid in the middle.
TEST(PageLayout, TiledAtFiveMillimetresWithSharedEdges) {
  struct Case {
    const char* what;
    SheetGrid grid;
    Paper paper;
    int across, down;
    std::vector<GridSpan> dotSpans, rowSpans;
  };
  const Case cases[] = {
      {"65x132 big, A4", sampleSheet(65, 132, bigPenPattern), a4, 2, 3, {{1, 33}, {33, 65}},
       {{1, 45}, {45, 89}, {89, 132}}},
      {"65x132 small, Letter", sampleSheet(65, 132, smallPenPattern), letter, 2, 3,
       {{1, 33}, {33, 65}}, {{1, 45}, {45, 89}, {89, 132}}},
      {"65x132 big, A4 landscape", sampleSheet(65, 132, bigPenPattern), a4Landscape, 2, 4,
       {{1, 33}, {33, 65}}, {{1, 34}, {34, 67}, {67, 100}, {100, 132}}},
      // One dot or one row past the largest that fits; the labels' band takes
      // two rows of a tiled page.
      {"38x55 small, A4", sampleSheet(38, 55, smallPenPattern), a4, 2, 2, {{1, 20}, {20, 38}},
       {{1, 28}, {28, 55}}},
      {"37x56 small, A4", sampleSheet(37, 56, smallPenPattern), a4, 1, 2, {{1, 37}},
       {{1, 29}, {29, 56}}},
  };
  for (const Case& c : cases) {
    const PageLayout layout = layOutPages(c.grid, c.paper).value();
    EXPECT_NEAR(layout.pitch, 14.17323, 1e-4) << c.what;
    EXPECT_EQ(layout.pagesAcross, c.across) << c.what;
    EXPECT_EQ(layout.pagesDown, c.down) << c.what;
    ASSERT_EQ(layout.pages.size(), c.dotSpans.size() * c.rowSpans.size()) << c.what;
    const double width = c.paper.size.width.value;
    const double height = c.paper.size.height.value;
    for (std::size_t i = 0; i < layout.pages.size(); ++i) {
      ASSERT_EQ(layout.pages[i].tiles.size(), 1u) << c.what;
      const PageTile& tile = layout.pages[i].tiles[0];
      EXPECT_EQ(tile.dots, c.dotSpans[i % c.dotSpans.size()]) << c.what << " page " << i + 1;
      EXPECT_EQ(tile.rows, c.rowSpans[i / c.dotSpans.size()]) << c.what << " page " << i + 1;
      // Centred: as far from the left edge as the last dot from the right one.
      const double lastDotX = tile.firstDotX + (tile.dots.count() - 1) * layout.pitch;
      const double lastDotY = tile.firstDotY + (tile.rows.count() - 1) * layout.pitch;
      EXPECT_NEAR(tile.firstDotX, width - lastDotX, 1e-6) << c.what;
      EXPECT_NEAR(tile.firstDotY, height - lastDotY, 1e-6) << c.what;
      // The label on a side no neighbour shares (under the dots when every
      // side is shared), clear of the dots and inside the printable area.
      const bool freeAbove = tile.rows.first == 1;
      const bool freeBelow = tile.rows.last == c.grid.rows;
      const bool freeLeft = tile.dots.first == 1;
      const bool freeRight = tile.dots.last == c.grid.dotsAcross;
      const std::string where = std::string(c.what) + " page " + std::to_string(i + 1);
      if (tile.labelTurn == 0 && tile.labelBaseline > lastDotY) {
        EXPECT_TRUE(freeBelow || !(freeAbove || freeLeft || freeRight)) << where;
        EXPECT_GT(tile.labelBaseline, lastDotY + dotDiameter / 2 + labelFontSize) << where;
        EXPECT_LT(tile.labelBaseline, height - 36.0 - 2.0) << where;
      } else if (tile.labelTurn == 0) {
        EXPECT_TRUE(freeAbove) << where;
        EXPECT_LT(tile.labelBaseline, tile.firstDotY - dotDiameter / 2 - 2.0) << where;
        EXPECT_GT(tile.labelBaseline - labelFontSize, 36.0) << where;
      } else if (tile.labelTurn < 0) {
        EXPECT_TRUE(freeLeft) << where;
        EXPECT_LT(tile.labelBaseline, tile.firstDotX - dotDiameter / 2 - 2.0) << where;
        EXPECT_GT(tile.labelBaseline - labelFontSize, 36.0) << where;
      } else {
        EXPECT_TRUE(freeRight) << where;
        EXPECT_GT(tile.labelBaseline, lastDotX + dotDiameter / 2 + 2.0) << where;
        EXPECT_LT(tile.labelBaseline + labelFontSize, width - 36.0) << where;
      }
    }
  }
}

// Each tile says what it is and how it joins the others: the sheet, its
// pitch, the page, its columns and rows, and that the pages overlap, which
// one on top; in lines that fit between its map and the page's edge.
TEST(PageLayout, EachTiledPageIsLabelledWithTheSheetAndItsPlace) {
  const PageLayout layout = layOutPages(sampleSheet(65, 132, bigPenPattern), a4).value();
  ASSERT_EQ(layout.pages.size(), 6u);
  const std::string join =
      " \u00b7 cut at the marks; overlap the neighbouring pages by one row of dots, the lower "
      "page number on top";
  EXPECT_EQ(layout.pages[0].tiles.at(0).label,
            "boxdot 65 x 132 big pens \u00b7 pitch 5.00 mm \u00b7 page 1 of 6 \u00b7 columns "
            "1\u201333, rows 1\u201345" + join);
  EXPECT_EQ(layout.pages[1].tiles.at(0).label,
            "boxdot 65 x 132 big pens \u00b7 pitch 5.00 mm \u00b7 page 2 of 6 \u00b7 columns "
            "33\u201365, rows 1\u201345" + join);
  EXPECT_EQ(layout.pages[5].tiles.at(0).label,
            "boxdot 65 x 132 big pens \u00b7 pitch 5.00 mm \u00b7 page 6 of 6 \u00b7 columns "
            "33\u201365, rows 89\u2013132" + join);
  for (const LaidOutPage& page : layout.pages) {
    const PageTile& tile = page.tiles.at(0);
    std::string lines;
    for (const PlacedWord& word : tile.words) {
      lines += (lines.empty() ? "" : " ") + word.text;
      EXPECT_EQ(word.size, labelFontSize);
      const double length = tile.labelTurn == 0 ? a4.size.width.value : a4.size.height.value;
      EXPECT_LE(word.advance, length - 72.0) << word.text;
    }
    EXPECT_EQ(lines, tile.label);
    EXPECT_LE(tile.words.size(), 2u);
  }
  // Bare dots: no words at all.
  SheetGrid bare = sampleSheet(65, 132, bigPenPattern);
  bare.words = false;
  const PageLayout bareLayout = layOutPages(bare, a4).value();
  for (const LaidOutPage& page : bareLayout.pages) {
    EXPECT_EQ(page.tiles.at(0).label, "");
    EXPECT_TRUE(page.tiles.at(0).words.empty());
  }
}

// Each tile marked where it is cut and where it goes: marks past both ends
// of each shared side's cut line, half a pitch outside it; the label on a
// free side; the map with its own box.
TEST(PageLayout, TilesMarkedForCuttingAndTaping) {
  const PageLayout layout = layOutPages(sampleSheet(65, 132, bigPenPattern), a4).value();
  const double half = layout.pitch / 2.0;
  const struct {
    int marks;
    int turn;
    bool above;  // with turn 0: over the dots, else under them
  } cases[] = {{4, 0, true}, {4, 0, true}, {6, -1, false}, {6, 1, false}, {4, 0, false},
               {4, 0, false}};
  for (std::size_t i = 0; i < layout.pages.size(); ++i) {
    const PageTile& tile = layout.pages[i].tiles.at(0);
    const std::string where = "page " + std::to_string(i + 1);
    EXPECT_EQ(static_cast<int>(tile.cutMarks.size()), cases[i].marks) << where;
    EXPECT_EQ(tile.labelTurn, cases[i].turn) << where;
    if (cases[i].turn == 0) {
      EXPECT_EQ(tile.labelBaseline < tile.firstDotY, cases[i].above) << where;
    }
    const double right = tile.firstDotX + (tile.dots.count() - 1) * layout.pitch;
    const double bottom = tile.firstDotY + (tile.rows.count() - 1) * layout.pitch;
    for (const CutMark& mark : tile.cutMarks) {
      // On a cut line half a pitch outside a shared column or row ...
      const bool upright = mark.x1 == mark.x2;
      const double line = upright ? mark.x1 : mark.y1;
      const double alongFrom = upright ? std::min(mark.y1, mark.y2) : std::min(mark.x1, mark.x2);
      const double alongTo = upright ? std::max(mark.y1, mark.y2) : std::max(mark.x1, mark.x2);
      if (upright) {
        EXPECT_TRUE(std::abs(line - (tile.firstDotX - half)) < 1e-9 ||
                    std::abs(line - (right + half)) < 1e-9)
            << where;
      } else {
        EXPECT_TRUE(std::abs(line - (tile.firstDotY - half)) < 1e-9 ||
                    std::abs(line - (bottom + half)) < 1e-9)
            << where;
      }
      // ... 3 mm long, and outside the grid.
      EXPECT_NEAR(alongTo - alongFrom, cutMarkLength, 1e-9) << where;
      const double low = upright ? tile.firstDotY : tile.firstDotX;
      const double high = upright ? bottom : right;
      EXPECT_TRUE(alongTo < low || alongFrom > high) << where;
    }
    ASSERT_TRUE(tile.map) << where;
    EXPECT_EQ(tile.map->across, 2) << where;
    EXPECT_EQ(tile.map->down, 3) << where;
    EXPECT_EQ(tile.map->column, static_cast<int>(i % 2)) << where;
    EXPECT_EQ(tile.map->row, static_cast<int>(i / 2)) << where;
    // Boxes a finger can point at: 4 mm wide at the least, wider than high.
    EXPECT_GE(tile.map->cellWidth - mapGap, mmToPoints(4.0) - 1e-9) << where;
    EXPECT_GT(tile.map->cellWidth, tile.map->cellHeight) << where;
  }
  // A sheet on one page has none of it.
  const PageLayout one = layOutPages(sampleSheet(20, 10, bigPenPattern), a4).value();
  EXPECT_TRUE(one.pages[0].tiles[0].cutMarks.empty());
  EXPECT_FALSE(one.pages[0].tiles[0].map);
}

TEST(PageLayout, LandscapeTurnsThePaperAQuarterToTheLeft) {
  const Paper upright{{{100.0}, {200.0}}, {{10.0}, {20.0}, {30.0}, {40.0}}};
  const Paper turned = orientedPaper(upright, Orientation::landscape);
  // The upright top edge is now on the left, the left edge at the bottom.
  EXPECT_EQ(turned, (Paper{{{200.0}, {100.0}}, {{20.0}, {30.0}, {40.0}, {10.0}}}));
  EXPECT_EQ(orientedPaper(upright, Orientation::portrait), upright);
  // Unequal margins: the grid is centred in what they leave, not on the paper.
  const PageLayout layout = layOutPages(sampleSheet(1, 1, bigPenPattern), turned).value();
  EXPECT_DOUBLE_EQ(layout.pages[0].tiles.at(0).firstDotX, 10.0 + (200.0 - 10.0 - 30.0) / 2);
  EXPECT_DOUBLE_EQ(layout.pages[0].tiles.at(0).firstDotY, 20.0 + (100.0 - 20.0 - 40.0) / 2);
}

// A tiled sheet whose page cannot hold two dots of the pitch across or down
// inside its margins would take pages without end: nothing.
TEST(PageLayout, NoPagesWhereAPageHoldsFewerThanTwoDots) {
  const Paper a10{{{73.7}, {104.9}}, {}};
  const Paper a9{{{104.9}, {147.4}}, {}};
  const Paper tenMargins = testing::withMargins(a10, 36.0);
  const struct {
    const char* what;
    SheetGrid grid;
    Paper paper;
    std::optional<Points> pitch;
    bool laidOut;
  } cases[] = {
      {"a10 in half-inch margins at 20 mm", sampleSheet(20, 10, bigPenPattern), tenMargins,
       Points{mmToPoints(20)}, false},
      {"a10 in half-inch margins", sampleSheet(20, 10, smallPenPattern), tenMargins, std::nullopt,
       false},
      // Two dots each way and the labels' bands over and under them.
      {"a9 bare at 10 mm, two dots each way at least", sampleSheet(20, 10, bigPenPattern), a9,
       Points{mmToPoints(10)}, true},
      {"one dot needs no room for two", sampleSheet(1, 1, bigPenPattern), tenMargins,
       std::nullopt, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layOutPages(c.grid, c.paper, c.pitch).has_value(), c.laidOut) << c.what;
  }
}

TEST(PageLayout, DrawingIsTheGridAtItsNaturalPitchWithAPitchOfBorder) {
  const PageLayout layout = layOutDrawing(sampleSheet(20, 10, bigPenPattern));
  EXPECT_DOUBLE_EQ(layout.pitch, 21.6);
  EXPECT_DOUBLE_EQ(layout.width, 21 * 21.6);
  EXPECT_DOUBLE_EQ(layout.height, 11 * 21.6);
  ASSERT_EQ(layout.pages.size(), 1u);
  EXPECT_DOUBLE_EQ(layout.pages[0].tiles.at(0).firstDotX, 21.6);
  EXPECT_DOUBLE_EQ(layout.pages[0].tiles.at(0).firstDotY, 21.6);
  EXPECT_EQ(layout.pages[0].tiles.at(0).dots, (GridSpan{1, 20}));
  EXPECT_EQ(layout.pages[0].tiles.at(0).rows, (GridSpan{1, 10}));
}

// Upright or turned: fewer pages first, then the larger pitch, then upright.
TEST(PageLayout, OrientationWithFewerPagesThenTheLargerPitch) {
  struct Case {
    const char* what;
    SheetGrid grid;
    DotSpacing spacing;
    bool landscape;
    int pages;
    double pitchMm, dotMm;
  };
  const DotSpacing tenMm = Points{mmToPoints(10.0)};
  DotSpacing largest;
  largest.largest = true;
  DotSpacing bigDot;
  bigDot.dot = Points{mmToPoints(2.0)};
  const Case cases[] = {
      // Two pages upright, one turned, shrunk to fit it.
      {"38x10 big", sampleSheet(38, 10, bigPenPattern), {}, true, 1, 7.31886, 0.8},
      {"40x20 big", sampleSheet(40, 20, bigPenPattern), {}, true, 1, 6.94359, 0.8},
      {"50x30 big", sampleSheet(50, 30, bigPenPattern), {}, true, 1, 5.52649, 0.8},
      {"55x36 small", sampleSheet(55, 36, smallPenPattern), {}, true, 1, 5.01479, 0.8},
      // One page either way: the natural pitch only turned.
      {"30x10 big", sampleSheet(30, 10, bigPenPattern), {}, true, 1, 7.62, 0.8},
      // The same pitch either way: upright.
      {"20x10 big", sampleSheet(20, 10, bigPenPattern), {}, false, 1, 7.62, 0.8},
      // Tiles: six upright, eight turned.
      {"65x132 big", sampleSheet(65, 132, bigPenPattern), {}, false, 6, 5.0, 0.8},
      // 10 mm tiles upright, one page turned; the dot grows with the pitch.
      {"20x10 big at 10 mm", sampleSheet(20, 10, bigPenPattern), tenMm, true, 1, 10.0, 1.04987},
      // The largest pitch that fits one page, and its dot, at most 1.6 mm.
      {"20x10 small, largest", sampleSheet(20, 10, smallPenPattern), largest, true, 1, 14.21618,
       1.49251},
      {"30x10 big, largest", sampleSheet(30, 10, bigPenPattern), largest, true, 1, 9.33173, 0.97971},
      // There the dot stops at 1.6 mm.
      {"16x10 small, largest", sampleSheet(16, 10, smallPenPattern), largest, true, 1, 18.0, 1.6},
      {"2x2 big, largest", sampleSheet(2, 2, bigPenPattern), largest, false, 1, 20.0, 1.6},
      {"38x10 big, a 2 mm dot", sampleSheet(38, 10, bigPenPattern), bigDot, true, 1, 7.28649, 2.0},
  };
  for (const Case& c : cases) {
    const std::optional<PageLayout> upright = layOutPages(c.grid, a4, c.spacing);
    const std::optional<PageLayout> turned = layOutPages(c.grid, a4Landscape, c.spacing);
    ASSERT_TRUE(upright && turned) << c.what;
    const PageLayout& chosen = betterLayout(*upright, *turned);
    EXPECT_EQ(&chosen == &*turned, c.landscape) << c.what;
    EXPECT_EQ(chosen.width > chosen.height, c.landscape) << c.what;
    EXPECT_EQ(static_cast<int>(chosen.pages.size()), c.pages) << c.what;
    EXPECT_NEAR(pointsToMm(chosen.pitch), c.pitchMm, 1e-4) << c.what;
    EXPECT_NEAR(pointsToMm(chosen.dot), c.dotMm, 1e-4) << c.what;
  }
}

TEST(PageLayout, TheDotGrowsWithThePitchAboveBigPens) {
  const std::pair<double, double> cases[] = {
      {5.0, 0.8}, {7.62, 0.8}, {11.43, 1.2}, {15.24, 1.6}, {20.0, 1.6}};
  for (const auto& [pitch, dot] : cases) {
    EXPECT_NEAR(pointsToMm(dotDiameterFor(mmToPoints(pitch))), dot, 1e-9) << pitch;
  }
}

}  // namespace
}  // namespace boxdot

namespace boxdot {
namespace {

// The words never fall below 8 pt and grow with the pitch above a big
// pen's: the page's line, the score lines and the coordinates.
TEST(PageLayout, WordsGrowWithThePitch) {
  for (const double mm : {5.0, 7.62, 12.5, 20.0}) {
    const double expected = std::max(8.0, 8.0 * mm / 7.62);
    const Points pitch{mmToPoints(mm)};
    const PageLayout page = layOutPages(sampleSheet(4, 4, bigPenPattern), a4, pitch).value();
    ASSERT_FALSE(page.pages[0].tiles[0].words.empty()) << mm;
    for (const PlacedWord& word : page.pages[0].tiles[0].words) {
      EXPECT_NEAR(word.size, expected, 1e-9) << mm << ": " << word.text;
    }
    const PageLayout boards =
        layOutBoards(sampleSheet(4, 4, bigPenPattern), a4, {1, true, {"Ann", "Bob"}}, pitch).value();
    for (const PlacedWord& word : boards.pages[0].tiles[0].words) {
      EXPECT_NEAR(word.size, expected, 1e-9) << mm << ": " << word.text;
    }
    // Coordinates from 7 pt, in bands grown with them, inside the margins.
    SheetGrid named = sampleSheet(20, 10, bigPenPattern);
    named.coordinates = true;
    const PageLayout framed = layOutPages(named, a4Landscape, pitch).value();
    for (const LaidOutPage& laid : framed.pages) {
      for (const PlacedWord& word : laid.tiles[0].words) {
        if (word.size == expected) continue;  // the page's own line
        EXPECT_NEAR(word.size, expected * 7.0 / 8.0, 1e-9) << mm << ": " << word.text;
        EXPECT_GE(word.x, 36.0 - 1e-6) << mm << ": " << word.text;
        EXPECT_GE(word.y - word.size, 36.0 - 1e-6) << mm << ": " << word.text;
      }
    }
  }
}

}  // namespace
}  // namespace boxdot
