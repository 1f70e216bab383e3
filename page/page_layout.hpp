#pragma once
// Where the dots of a sheet go on paper: the pitch, the pages a sheet takes
// and where each page's dots and label stand. Pure arithmetic in points
// (1/72 inch); the drawing is page_drawing's.

#include <string>
#include <string_view>
#include <vector>

#include "sheet/sheet_pattern.hpp"

namespace boxdot {

inline constexpr double pointsPerInch = 72.0;
constexpr double mmToPoints(double mm) { return mm * pointsPerInch / 25.4; }
constexpr double pointsToMm(double points) { return points * 25.4 / pointsPerInch; }

// One diameter for every dot: twice the full stop a text filter sets, dark
// enough to find with a pencil, and at 300 dpi still ten pixels across.
inline constexpr double dotDiameter = mmToPoints(0.8);
// Below this a box is too small to write an initial in.
inline constexpr double smallestPitch = mmToPoints(5.0);
// The line saying where a page of a tiled sheet goes.
inline constexpr double labelFontSize = 7.0;
// Kept free above and below the grid of a tiled page, so the label fits
// under it and the grid still stands in the middle.
inline constexpr double labelBand = mmToPoints(4.0);

struct Margins {
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  double left = 0.0;
};

enum class Orientation { portrait, landscape };

// A paper as its maker names it: the size upright, the margins of the upright
// sheet; landscape turns it a quarter to the left, so the upright top margin
// becomes the left one.
struct Paper {
  double width = 0.0;
  double height = 0.0;
  Margins margins;
  Orientation orientation = Orientation::portrait;
};

// A sheet in whole dots and rows (each at least 1), as the printer would
// print it.
struct SheetGrid {
  int dotsAcross = 0;
  int rows = 0;
  const SheetPattern* pens = &bigPenPattern;
  std::string title;  // "boxdot 20 x 10 big pens"
};

// Dots or rows from `first` to `last`, counted from 1, both included.
struct GridSpan {
  int first = 1;
  int last = 1;
  int count() const { return last - first + 1; }
  bool operator==(const GridSpan&) const = default;
};

struct PageTile {
  GridSpan dots;
  GridSpan rows;
  // The centre of the page's first dot, from the page's top-left corner.
  double firstDotX = 0.0;
  double firstDotY = 0.0;
  // Empty on a sheet that fits one page; else centred on labelX.
  std::string label;
  double labelX = 0.0;
  double labelBaseline = 0.0;
};

struct PageLayout {
  double width = 0.0;  // of each page as it lies
  double height = 0.0;
  double pitch = 0.0;  // across and down alike, so the boxes are square
  int pagesAcross = 1;
  int pagesDown = 1;
  std::vector<PageTile> pages;  // across first, then down
};

// A 10-characters-an-inch printer's spacing across, used down as well.
double naturalPitch(const SheetPattern& pens);

// The paper as it lies: width, height and margins turned for landscape.
Paper orientedPaper(const Paper& paper);

// The sheet at its natural pitch when it fits the printable area, else
// shrunk just enough to fit one page, but never below smallestPitch: then
// tiled over pages that repeat their shared edge row or column. Each page's
// grid is centred in the printable area.
PageLayout layOutPages(const SheetGrid& grid, const Paper& paper);

// The whole grid at its natural pitch on one canvas of the grid's size plus
// a pitch of border on every side.
PageLayout layOutDrawing(const SheetGrid& grid);

}  // namespace boxdot
