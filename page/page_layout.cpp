#include "page/page_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace boxdot {

namespace {

// Rounding slack for comparing lengths worked out in different orders.
constexpr double slack = 1e-9;

// The largest pitch at which `count` dots fit `room`; unlimited for one dot.
double pitchToFit(int count, double room) {
  if (count <= 1) return std::numeric_limits<double>::infinity();
  return (room - dotDiameter) / (count - 1);
}

// `count` dots cut into `pieces` spans as even as can be, each repeating the
// last dot of the one before.
std::vector<GridSpan> sharedEdgeSpans(int count, int pieces) {
  const int steps = count - 1;
  std::vector<GridSpan> spans;
  int first = 1;
  for (int i = 0; i < pieces; ++i) {
    const int length = steps / pieces + (i < steps % pieces ? 1 : 0);
    spans.push_back({first, first + length});
    first += length;
  }
  return spans;
}

// Pages needed for `count` dots when a page takes `perPage` of them, the
// edge one shared with the next page.
int piecesFor(int count, int perPage) {
  const int steps = count - 1;
  const int stepsPerPage = std::max(perPage - 1, 1);
  return std::max(1, (steps + stepsPerPage - 1) / stepsPerPage);
}

// Dots that fit `room` at `pitch`; at least one.
int dotsFitting(double room, double pitch) {
  return std::max(1, static_cast<int>(std::floor((room - dotDiameter) / pitch + slack)) + 1);
}

std::string spanText(const GridSpan& span) {
  // An en dash between the two, as a range is set.
  return std::to_string(span.first) + "\u2013" + std::to_string(span.last);
}

}  // namespace

double naturalPitch(const SheetPattern& pens) {
  return pens.columnsPerDot() * pointsPerInch / 10.0;
}

Paper orientedPaper(const Paper& paper) {
  if (paper.orientation == Orientation::portrait) return paper;
  const Margins& upright = paper.margins;
  Paper turned = paper;
  turned.width = paper.height;
  turned.height = paper.width;
  turned.margins = {upright.right, upright.bottom, upright.left, upright.top};
  return turned;
}

PageLayout layOutPages(const SheetGrid& grid, const Paper& paper) {
  const Paper page = orientedPaper(paper);
  const Margins& margins = page.margins;
  const double roomAcross = page.width - margins.left - margins.right;
  const double roomDown = page.height - margins.top - margins.bottom;

  PageLayout layout;
  layout.width = page.width;
  layout.height = page.height;
  layout.pitch = std::min({naturalPitch(*grid.pens), pitchToFit(grid.dotsAcross, roomAcross),
                           pitchToFit(grid.rows, roomDown)});
  const bool tiled = layout.pitch < smallestPitch - slack;
  if (tiled) {
    layout.pitch = smallestPitch;
    layout.pagesAcross = piecesFor(grid.dotsAcross, dotsFitting(roomAcross, layout.pitch));
    layout.pagesDown = piecesFor(grid.rows, dotsFitting(roomDown - 2.0 * labelBand, layout.pitch));
  }
  const std::vector<GridSpan> dotSpans = sharedEdgeSpans(grid.dotsAcross, layout.pagesAcross);
  const std::vector<GridSpan> rowSpans = sharedEdgeSpans(grid.rows, layout.pagesDown);

  const int pageCount = layout.pagesAcross * layout.pagesDown;
  for (const GridSpan& rows : rowSpans) {
    for (const GridSpan& dots : dotSpans) {
      PageTile tile;
      tile.dots = dots;
      tile.rows = rows;
      tile.firstDotX = margins.left + (roomAcross - (dots.count() - 1) * layout.pitch) / 2.0;
      tile.firstDotY = margins.top + (roomDown - (rows.count() - 1) * layout.pitch) / 2.0;
      if (tiled) {
        const int number = static_cast<int>(layout.pages.size()) + 1;
        // "·" between the parts; the title already names the sheet.
        tile.label = grid.title + " \u00b7 page " + std::to_string(number) + " of " +
                     std::to_string(pageCount) + " \u00b7 dots " + spanText(dots) + ", rows " +
                     spanText(rows);
        tile.labelX = margins.left + roomAcross / 2.0;
        // The band's lower half: clear of the dots above and of the margin.
        tile.labelBaseline = margins.top + roomDown - labelBand / 4.0;
      }
      layout.pages.push_back(std::move(tile));
    }
  }
  return layout;
}

PageLayout layOutDrawing(const SheetGrid& grid) {
  PageLayout layout;
  layout.pitch = naturalPitch(*grid.pens);
  layout.width = (grid.dotsAcross + 1) * layout.pitch;
  layout.height = (grid.rows + 1) * layout.pitch;
  PageTile tile;
  tile.dots = {1, grid.dotsAcross};
  tile.rows = {1, grid.rows};
  tile.firstDotX = layout.pitch;
  tile.firstDotY = layout.pitch;
  layout.pages.push_back(tile);
  return layout;
}

}  // namespace boxdot
