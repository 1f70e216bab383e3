#include "page/page_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "sheet/sheet_words.hpp"
#include <utility>

namespace boxdot {

namespace {

// Rounding slack for comparing lengths worked out in different orders.
constexpr double slack = 1e-9;

// The dots' diameter at `pitch`.
double dotAt(double pitch, const DotSpacing& spacing) {
  return spacing.dot ? spacing.dot->value : dotDiameterFor(pitch);
}

// The largest pitch at which `count` dots fit `room`; unlimited for one dot.
// A dot that grows with the pitch is solved for each part of its rule.
double pitchToFit(int count, double room, const DotSpacing& spacing) {
  if (count <= 1) return std::numeric_limits<double>::infinity();
  const double steps = count - 1;
  if (spacing.dot) return (room - spacing.dot->value) / steps;
  const double small = (room - dotDiameter) / steps;
  if (small <= dotGrowsFrom) return small;
  const double growing = room / (steps + dotDiameter / dotGrowsFrom);
  if (dotDiameterFor(growing) < largestGrownDot) return growing;
  return (room - largestGrownDot) / steps;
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

// Dots of `dot` across that fit `room` at `pitch`; at least one.
int dotsFitting(double room, double pitch, double dot) {
  return std::max(1, static_cast<int>(std::floor((room - dot) / pitch + slack)) + 1);
}

int pagesOf(const PageLayout& layout) { return static_cast<int>(layout.pages.size()); }

// Characters of UTF-8 `text`: a byte 10xxxxxx continues one.
double charactersOf(std::string_view text) {
  return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::vector<std::size_t> TextMeasurer::cuts(std::string_view text) const {
  std::vector<std::size_t> cuts;
  for (std::size_t at = 1; at <= text.size(); ++at) {
    if (at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) cuts.push_back(at);
  }
  return cuts;
}

namespace {

class EstimatedText : public TextMeasurer {
 public:
  TextExtent measure(std::string_view text, double size) const override {
    return {0.55 * size * charactersOf(text), 0.73 * size};
  }
};

// How the tiles of a sheet are joined, on each of them.
constexpr std::string_view joinWords =
    "cut at the marks; overlap the neighbouring pages by one row of dots, the lower page "
    "number on top";

std::string spanText(const GridSpan& span) {
  // An en dash between the two, as a range is set.
  return std::to_string(span.first) + "\u2013" + std::to_string(span.last);
}

}  // namespace

const TextMeasurer& estimatedText() {
  static const EstimatedText estimate;
  return estimate;
}

double naturalPitch(const SheetPattern& pens) {
  return pens.columnsPerDot() * pointsPerInch / 10.0;
}

double scoreSizeFor(double pitch) { return wordSizeFor(pitch) * scoreFontSize / labelFontSize; }

double coordinateSizeFor(double pitch) {
  return wordSizeFor(pitch) * coordinateFontSize / labelFontSize;
}

namespace {

// The coordinates' bands before and over a grid at `pitch`, grown with
// their size; none without coordinates.
double coordinatesBefore(const SheetGrid& grid, double pitch) {
  return grid.coordinates ? coordinateBandBefore * coordinateSizeFor(pitch) / coordinateFontSize
                          : 0.0;
}
double coordinatesAbove(const SheetGrid& grid, double pitch) {
  return grid.coordinates ? coordinateBandAbove * coordinateSizeFor(pitch) / coordinateFontSize
                          : 0.0;
}

}  // namespace

double wordSizeFor(double pitch) {
  return std::max(labelFontSize, labelFontSize * pitch / naturalPitch(bigPenPattern));
}

const PageLayout& betterLayout(const PageLayout& portrait, const PageLayout& landscape) {
  if (pagesOf(portrait) != pagesOf(landscape)) {
    return pagesOf(landscape) < pagesOf(portrait) ? landscape : portrait;
  }
  return landscape.pitch > portrait.pitch + slack ? landscape : portrait;
}

Paper orientedPaper(const Paper& paper, Orientation orientation) {
  if (orientation == Orientation::portrait) return paper;
  const Margins& upright = paper.margins;
  return {{paper.size.height, paper.size.width},
          {upright.right, upright.bottom, upright.left, upright.top}};
}

namespace {

// The printable area of a page as it lies.
struct Room {
  double left = 0.0;
  double top = 0.0;
  double across = 0.0;
  double down = 0.0;
};

Room roomOf(const Paper& page) {
  const Margins& m = page.margins;
  return {m.left.value, m.top.value, (page.size.width - m.left - m.right).value,
          (page.size.height - m.top - m.bottom).value};
}

PageLayout emptyLayout(const Paper& page, double pitch) {
  PageLayout layout;
  layout.width = page.size.width.value;
  layout.height = page.size.height.value;
  layout.pitch = pitch;
  return layout;
}

}  // namespace

namespace {

// Where a tile's grid stands on its page, and which of its sides it shares
// with a neighbour.
struct TileEdges {
  double left, top, right, bottom;
  bool sharedLeft, sharedRight, sharedTop, sharedBottom;
};

TileEdges edgesOf(const PageTile& tile, const PageLayout& layout, const SheetGrid& grid) {
  const double left = tile.firstDotX;
  const double top = tile.firstDotY;
  return {left,
          top,
          left + (tile.dots.count() - 1) * layout.pitch,
          top + (tile.rows.count() - 1) * layout.pitch,
          tile.dots.first > 1,
          tile.dots.last < grid.dotsAcross,
          tile.rows.first > 1,
          tile.rows.last < grid.rows};
}

// Where a tile is cut: half a pitch outside a shared row or column, the
// grid's own edge elsewhere.
struct Cuts {
  double left, top, right, bottom;
};

Cuts cutsOf(const TileEdges& e, const PageLayout& layout) {
  const double half = layout.pitch / 2.0;
  return {e.sharedLeft ? e.left - half : e.left - layout.dot / 2.0,
          e.sharedTop ? e.top - half : e.top - layout.dot / 2.0,
          e.sharedRight ? e.right + half : e.right + layout.dot / 2.0,
          e.sharedBottom ? e.bottom + half : e.bottom + layout.dot / 2.0};
}

// Each shared side's cut line marked past both of its ends.
void addCutMarks(PageTile& tile, const TileEdges& e, const Cuts& cut) {
  const double near = cutMarkGap;
  const double far = cutMarkGap + cutMarkLength;
  const auto across = [&](double y) {
    tile.cutMarks.push_back({cut.left - far, y, cut.left - near, y});
    tile.cutMarks.push_back({cut.right + near, y, cut.right + far, y});
  };
  const auto down = [&](double x) {
    tile.cutMarks.push_back({x, cut.top - far, x, cut.top - near});
    tile.cutMarks.push_back({x, cut.bottom + near, x, cut.bottom + far});
  };
  if (e.sharedTop) across(cut.top);
  if (e.sharedBottom) across(cut.bottom);
  if (e.sharedLeft) down(cut.left);
  if (e.sharedRight) down(cut.right);
}

// The words' size at a pitch, and the lengths that grow with it.
struct WordScale {
  double size, spacing, ascent, descent, band;
  explicit WordScale(double pitch)
      : size(wordSizeFor(pitch)),
        spacing(labelLineSpacing * size / labelFontSize),
        // Ink over and under a line's baseline, about, in the label face.
        ascent(0.76 * size),
        descent(0.24 * size),
        band(labelBand * size / labelFontSize) {}
  // Lines' ink from the first's top to the last's foot.
  double block(std::size_t lines) const {
    return ascent + descent + static_cast<double>(std::max<std::size_t>(lines, 1) - 1) * spacing;
  }
};

// `words` broken at its blanks into lines no longer than `width` as set at
// `size`; a word longer than that stands on a line of its own.
std::vector<std::string> wrappedLines(std::string_view words, double width, double size,
                                      const TextMeasurer& text) {
  return boxdot::wrappedLines(words, [&](const std::string& line) {
    return text.measure(line, size).advance <= width + slack;
  });
}

// The lines, each centred on `along`; the first on `baseline` and each next
// one line further in the text's own down direction.
void placeLines(PageTile& tile, const std::vector<std::string>& lines, double along,
                double baseline, int turn, const WordScale& scale, const TextMeasurer& text) {
  tile.labelX = along;
  tile.labelBaseline = baseline;
  tile.labelTurn = turn;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    PlacedWord word{lines[i], scale.size};
    word.advance = text.measure(word.text, word.size).advance;
    word.turn = turn;
    const double line = static_cast<double>(i) * scale.spacing;
    if (turn == 0) {
      word.x = along - word.advance / 2.0;
      word.y = baseline + line;
    } else {
      // Turned clockwise the text's down is to the left, else to the right.
      word.x = baseline - turn * line;
      word.y = along - turn * word.advance / 2.0;
    }
    tile.words.push_back(std::move(word));
  }
}

// The label and its map on the first side no neighbour shares: under the
// grid, over it, then beside it, each just past its cut. A tile sharing
// every side has the label under its grid, past the cut, and no map.
void placeLabelAndMap(PageTile& tile, int index, const TileEdges& e, const Cuts& cut,
                      const PageLayout& layout, const Room& room, const TextMeasurer& text) {
  // Past the coordinates over and before the grid, where there are some.
  Cuts clear = cut;
  if (layout.coordinates) {
    const double grown = coordinateSizeFor(layout.pitch) / coordinateFontSize;
    clear.top -= coordinateBandAbove * grown;
    clear.left -= coordinateBandBefore * grown;
  }
  const WordScale scale(layout.pitch);
  PageMap map;
  map.across = layout.pagesAcross;
  map.down = layout.pagesDown;
  map.column = index % layout.pagesAcross;
  map.row = index / layout.pagesAcross;
  map.cellWidth = mapCellWidth;
  map.cellHeight = std::min(mapCellHeight, (scale.band - wordGap) / map.down);
  const double mapWidth = map.across * map.cellWidth;
  const double mapHeight = map.down * map.cellHeight;
  const bool roomLeft = e.left - room.left >= scale.band;
  const bool roomRight = room.left + room.across - e.right >= scale.band;
  const bool everySide = e.sharedTop && e.sharedBottom && e.sharedLeft && e.sharedRight;
  const bool words = !tile.label.empty();
  // Along the side, between its cut lines where it shares them, so that no
  // cut goes through a word: across from `left` to `right`, or down from
  // `top` to `bottom`.
  const double left = e.sharedLeft ? cut.left : room.left;
  const double right = e.sharedRight ? cut.right : room.left + room.across;
  const double top = e.sharedTop ? cut.top : room.top;
  const double bottom = e.sharedBottom ? cut.bottom : room.top + room.down;
  // The lines keep clear of the map at either end, so they stay centred.
  const auto lines = [&](double length, double mapLength) {
    if (!words) return std::vector<std::string>{};
    return wrappedLines(tile.label, length - (everySide ? 0.0 : 2.0 * (mapLength + wordGap)),
                        scale.size, text);
  };
  // Past a free side's dots by half a pitch where the band has room for
  // it, so that no word passes for a dot's neighbour.
  const auto gapFor = [&](const std::vector<std::string>& set) {
    if (everySide) return wordGap;
    return std::clamp(layout.pitch / 2.0 - layout.dot / 2.0, wordGap,
                      std::max(wordGap, scale.band - scale.block(set.size())));
  };
  if (!e.sharedBottom ||
      (e.sharedTop && (e.sharedLeft || !roomLeft) && (e.sharedRight || !roomRight))) {
    const std::vector<std::string> set = lines(right - left, mapWidth);
    const double gap = gapFor(set);
    placeLines(tile, set, (left + right) / 2.0, cut.bottom + gap + scale.ascent, 0, scale, text);
    map.left = left;
    map.top = cut.bottom + gap;
  } else if (!e.sharedTop) {
    const std::vector<std::string> set = lines(right - left, mapWidth);
    const double gap = gapFor(set);
    const double last = clear.top - gap - scale.descent;
    placeLines(tile, set, (left + right) / 2.0,
               last - static_cast<double>(std::max<std::size_t>(set.size(), 1) - 1) * scale.spacing,
               0, scale, text);
    map.left = left;
    map.top = clear.top - gap - mapHeight;
  } else if (!e.sharedLeft && roomLeft) {
    // Turned a quarter to the left, reading upwards: its lines run down the
    // page, each next one nearer the grid.
    const std::vector<std::string> set = lines(bottom - top, mapHeight);
    const double gap = gapFor(set);
    const double last = clear.left - gap - scale.descent;
    placeLines(tile, set, (top + bottom) / 2.0,
               last - static_cast<double>(std::max<std::size_t>(set.size(), 1) - 1) * scale.spacing,
               -1, scale, text);
    map.left = clear.left - gap - mapWidth;
    map.top = bottom - mapHeight;
  } else {
    const std::vector<std::string> set = lines(bottom - top, mapHeight);
    const double gap = gapFor(set);
    const double last = cut.right + gap + scale.descent;
    placeLines(tile, set, (top + bottom) / 2.0,
               last + static_cast<double>(std::max<std::size_t>(set.size(), 1) - 1) * scale.spacing,
               1, scale, text);
    map.left = cut.right + gap;
    map.top = top;
  }
  if (!everySide) tile.map = map;
}

// The cut marks, the label's side and the map of a tile of a tiled sheet.
void markForHands(PageTile& tile, int index, const PageLayout& layout, const SheetGrid& grid,
                  const Room& room, const TextMeasurer& text) {
  const TileEdges edges = edgesOf(tile, layout, grid);
  const Cuts cut = cutsOf(edges, layout);
  addCutMarks(tile, edges, cut);
  placeLabelAndMap(tile, index, edges, cut, layout, room, text);
}

// A tile's own column letters over its first row, each centred on its
// column, and its row numbers before its first column, right-aligned to
// the grid with their ink's middle on their row. On a side the tile
// shares they stand past its cut, on the strip cut away, so that none is
// cut through or left among the dots once the pages are taped.
void placeCoordinates(PageTile& tile, const PageLayout& layout, const TextMeasurer& text,
                      bool sharedTop = false, bool sharedLeft = false) {
  if (!layout.coordinates) return;
  const double edgeAbove =
      sharedTop ? tile.firstDotY - layout.pitch / 2.0 : tile.firstDotY - layout.dot / 2.0;
  const double above = edgeAbove - coordinateGap;
  for (int column = tile.dots.first; column <= tile.dots.last; ++column) {
    PlacedWord word{columnName(column), coordinateSizeFor(layout.pitch)};
    word.advance = text.measure(word.text, word.size).advance;
    word.x = tile.firstDotX + (column - tile.dots.first) * layout.pitch - word.advance / 2.0;
    word.y = above;
    tile.words.push_back(std::move(word));
  }
  const double edgeBefore =
      sharedLeft ? tile.firstDotX - layout.pitch / 2.0 : tile.firstDotX - layout.dot / 2.0;
  const double before = edgeBefore - coordinateGap;
  for (int row = tile.rows.first; row <= tile.rows.last; ++row) {
    PlacedWord word{std::to_string(row), coordinateSizeFor(layout.pitch)};
    const TextExtent extent = text.measure(word.text, word.size);
    word.advance = extent.advance;
    word.x = before - extent.advance;
    word.y = tile.firstDotY + (row - tile.rows.first) * layout.pitch + extent.inkAbove / 2.0;
    tile.words.push_back(std::move(word));
  }
}

// "pitch 7.62 mm": the pitch in millimetres to two decimals.
std::string pitchWords(double pitch) {
  char text[32];
  std::snprintf(text, sizeof text, "pitch %.2f mm", pointsToMm(pitch));
  return text;
}

// What a page that is no tile is, in one line at the foot of its
// printable area where the grid, whose lowest ink is at `lowest`, leaves
// room for it there; else in the middle of the margin under it. The dots
// are never moved for it.
void placeFootLine(PageTile& tile, std::string words, const PageLayout& layout,
                   const Paper& page, const Room& room, bool roomAtFoot, const TextMeasurer& text) {
  tile.label = std::move(words);
  const WordScale scale(layout.pitch);
  const std::vector<std::string> lines = wrappedLines(tile.label, room.across, scale.size, text);
  const double block = scale.block(lines.size());
  const double foot = page.size.height.value - page.margins.bottom.value;
  const double last = roomAtFoot ? foot - scale.descent
                                 : foot + (page.margins.bottom.value + block) / 2.0 - scale.descent;
  placeLines(tile, lines, room.left + room.across / 2.0,
             last - static_cast<double>(lines.size() - 1) * scale.spacing, 0, scale, text);
}

void placeCaption(PageTile& tile, const SheetGrid& grid, const PageLayout& layout,
                  const Paper& page, const Room& room, double lowest, const TextMeasurer& text) {
  if (!grid.words) return;
  const double foot = page.size.height.value - page.margins.bottom.value;
  // No middle dot: on a page of dots it could pass for one.
  placeFootLine(tile, grid.title + ", " + pitchWords(layout.pitch), layout, page, room,
                foot - lowest >= captionBand * wordSizeFor(layout.pitch) / labelFontSize, text);
}

}  // namespace

std::optional<PageLayout> layOutPages(const SheetGrid& grid, const Paper& page,
                                      const DotSpacing& spacing, const TextMeasurer& text) {
  const std::optional<Points>& pitch = spacing.pitch;
  // The coordinates' bands over and before the grid, as they are at `at`.
  const auto roomAt = [&](double at) {
    Room kept = roomOf(page);
    const double before = coordinatesBefore(grid, at);
    const double above = coordinatesAbove(grid, at);
    kept.left += before;
    kept.across -= before;
    kept.top += above;
    kept.down -= above;
    return kept;
  };
  Room room = roomAt(0.0);
  PageLayout layout = emptyLayout(page, 0.0);
  layout.coordinates = grid.coordinates;
  const auto fittingIn = [&](const Room& in) {
    return std::min(pitchToFit(grid.dotsAcross, in.across, spacing),
                    pitchToFit(grid.rows, in.down, spacing));
  };
  double fitting = fittingIn(room);
  const double closest = pitch ? pitch->value : smallestPitch;
  const double widest = spacing.largest ? largestPitch : naturalPitch(*grid.pens);
  layout.pitch = pitch ? pitch->value : std::min(widest, fitting);
  // Coordinates grown with a pitch above a big pen's need wider bands: the
  // pitch fitted again in what is left, where that still takes one page.
  if (grid.coordinates && coordinateSizeFor(layout.pitch) > coordinateFontSize) {
    const Room grown = roomAt(layout.pitch);
    const double refitted = fittingIn(grown);
    const double next = pitch ? pitch->value : std::min(widest, refitted);
    if (std::min(next, refitted) >= closest - slack || pitch) {
      room = pitch ? grown : roomAt(next);
      fitting = pitch ? refitted : fittingIn(room);
      layout.pitch = pitch ? pitch->value : std::min(widest, fitting);
    }
  }
  const bool tiled = std::min(layout.pitch, fitting) < closest - slack;
  if (tiled) layout.pitch = closest;
  layout.dot = dotAt(layout.pitch, spacing);
  if (tiled && grid.coordinates) {
    // Coordinates on a shared side stand past the cut, half a pitch out.
    room.left += layout.pitch / 2.0;
    room.across -= layout.pitch / 2.0;
    room.top += layout.pitch / 2.0;
    room.down -= layout.pitch / 2.0;
  }
  const double roomAcross = room.across;
  const double roomDown = room.down;
  if (tiled) {
    const double band = WordScale(layout.pitch).band;
    const int across = dotsFitting(roomAcross, layout.pitch, layout.dot);
    const int down = dotsFitting(roomDown - 2.0 * band, layout.pitch, layout.dot);
    // A page of fewer than two dots (or none inside the margins) would
    // carry the sheet no further.
    if ((grid.dotsAcross > 1 && across < 2) || (grid.rows > 1 && down < 2)) return std::nullopt;
    layout.pagesAcross = piecesFor(grid.dotsAcross, across);
    layout.pagesDown = piecesFor(grid.rows, down);
    // A middle row of pages shares its top and bottom: its labels go beside
    // the grid, where the pages' even shares of the columns leave a band's
    // room there (placeLabelAndMap looks); else such a label stands under
    // its grid, past the cut, saying it all.
  }
  const std::vector<GridSpan> dotSpans = sharedEdgeSpans(grid.dotsAcross, layout.pagesAcross);
  const std::vector<GridSpan> rowSpans = sharedEdgeSpans(grid.rows, layout.pagesDown);

  const int pageCount = layout.pagesAcross * layout.pagesDown;
  for (const GridSpan& rows : rowSpans) {
    for (const GridSpan& dots : dotSpans) {
      PageTile tile;
      tile.dots = dots;
      tile.rows = rows;
      tile.firstDotX = room.left + (roomAcross - (dots.count() - 1) * layout.pitch) / 2.0;
      tile.firstDotY = room.top + (roomDown - (rows.count() - 1) * layout.pitch) / 2.0;
      if (tiled) {
        const int number = static_cast<int>(layout.pages.size()) + 1;
        // "·" between the parts; the title already names the sheet. Pages
        // are taped in their order, each over the ones after it.
        if (grid.words) {
          tile.label = grid.title + " \u00b7 " + pitchWords(layout.pitch) + " \u00b7 page " +
                       std::to_string(number) + " of " + std::to_string(pageCount) +
                       " \u00b7 columns " + spanText(dots) + ", rows " + spanText(rows) +
                       " \u00b7 " + std::string(joinWords);
        }
        markForHands(tile, number - 1, layout, grid, room, text);
      } else {
        placeCaption(tile, grid, layout, page, room,
                     tile.firstDotY + (rows.count() - 1) * layout.pitch + layout.dot / 2.0, text);
      }
      placeCoordinates(tile, layout, text, rows.first > 1, dots.first > 1);
      layout.pages.push_back({{std::move(tile)}});
    }
  }
  return layout;
}

namespace {

// What `count` boards take at one pitch, from the edges of their outer dots
// (and of their score lines).
struct BoardBlock {
  double slotWidth = 0.0;   // a board, or its score line where that is wider
  double slotHeight = 0.0;  // its dots and its score line
  double spacing = 0.0;     // free between neighbouring slots
  int across = 0;           // 0 when not one board fits across
  int down = 0;
  double width = 0.0;
  double height = 0.0;
};

// The name fields' narrowest, in underscores: for a line with its labels,
// and for one of the bare fields.
constexpr int shortestLabelledName = 8;
constexpr int shortestBareName = 4;

// The parts of a score line, as wide as the measurer sets them.
struct ScoreParts {
  double size;
  double nameLabel, scoreLabel, blank, field, gap, underscore;

  ScoreParts(double at, const TextMeasurer& text)
      : size(at),
        nameLabel(text.measure("Name ", at).advance),
        scoreLabel(text.measure(" Score ", at).advance),
        blank(text.measure(" ", at).advance),
        field(text.measure("____", at).advance),
        gap(text.measure("   ", at).advance),
        underscore(text.measure("_", at).advance) {}
};

// How the score lines under a board of `width` are set: every line alike,
// so that each field starts at one x on every line. Two players a line
// with the labels where their names get shortestLabelledName underscores'
// room, else one a line with them, else two a line, bare; at `base`
// (scoreFontSize, grown with the pitch), smaller only where not even that
// fits.
struct ScoreFields {
  double size = scoreFontSize;
  bool labels = true;
  int perLine = 2;
  double nameWidth = 0.0;  // each name field's
  int lines = 1;
};

ScoreFields scoreFieldsFor(double width, const Players& players, double base,
                           const TextMeasurer& text) {
  const ScoreParts at(base, text);
  ScoreFields fields;
  fields.size = base;
  const double labelledPart = at.nameLabel + at.scoreLabel + at.field;
  const double barePart = at.blank + at.field;
  if (width - 2.0 * labelledPart - at.gap >= 2.0 * shortestLabelledName * at.underscore - slack) {
    fields.nameWidth = (width - 2.0 * labelledPart - at.gap) / 2.0;
  } else if (width - labelledPart >= shortestLabelledName * at.underscore - slack) {
    fields.perLine = 1;
    fields.nameWidth = width - labelledPart;
  } else {
    fields.labels = false;
    const double bare = 2.0 * barePart + at.gap;
    const double shortest = bare + 2.0 * shortestBareName * at.underscore;
    // Every part grows with the size alike.
    if (width < shortest) fields.size = base * width / shortest;
    fields.nameWidth = (width - bare * fields.size / base) / 2.0;
  }
  const int count = playerCount(players);
  fields.lines = (count + fields.perLine - 1) / fields.perLine;
  return fields;
}

// `name` as it fits `width`: whole, or cut after a character and ended with
// an ellipsis, so a cut name says so.
std::string fittedName(const std::string& name, double width, double size, const TextMeasurer& text) {
  if (text.measure(name, size).advance <= width + slack) return name;
  std::vector<std::size_t> cuts = text.cuts(name);
  for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
    std::string shortened = name.substr(0, *cut) + "\u2026";
    if (text.measure(shortened, size).advance <= width + slack) return shortened;
  }
  return "\u2026";
}


// The score line's baseline a pitch under the board's last row; room for
// the underscores under it.
double scoreDrop(double pitch) { return pitch + 0.3 * scoreSizeFor(pitch); }

// The numbers' column of a record, wide enough for its last move's number.
double recordNumberWidth(const TextMeasurer& text) {
  return text.measure("999", recordFontSize).advance + mmToPoints(1.0);
}

// A record's width beside the board, its gap included; 0 without one.
double recordWidth(const BoardPage& boards, const TextMeasurer& text) {
  if (!boards.record) return 0.0;
  return recordGap + recordNumberWidth(text) + playerCount(boards.players) * recordFieldWidth;
}

BoardBlock blockOf(const SheetGrid& grid, const BoardPage& boards, int count, double pitch,
                   double dot, double roomAcross, const TextMeasurer& text) {
  BoardBlock block;
  // A board with coordinates has its letters over it and its numbers before.
  block.slotWidth = coordinatesBefore(grid, pitch) + (grid.dotsAcross - 1) * pitch + dot +
                    recordWidth(boards, text);
  block.slotHeight = coordinatesAbove(grid, pitch) + (grid.rows - 1) * pitch + dot;
  if (boards.score) {
    const double grown = scoreSizeFor(pitch) / scoreFontSize;
    block.slotWidth = std::max(block.slotWidth, scoreLineShortest * scoreCharacterWidth * grown);
    block.slotHeight += scoreDrop(pitch) - dot / 2.0;
    const int lines =
        scoreFieldsFor(block.slotWidth, boards.players, scoreSizeFor(pitch), text).lines;
    block.slotHeight += (lines - 1) * scoreLineSpacing * grown;
  }
  block.spacing = boardSpacingPitches * pitch - dot;
  const double step = block.slotWidth + block.spacing;
  block.across = std::min(
      count, static_cast<int>(std::floor((roomAcross + block.spacing) / step + slack)));
  if (block.across < 1) return block;
  block.down = (count + block.across - 1) / block.across;
  block.width = block.across * step - block.spacing;
  block.height = block.down * (block.slotHeight + block.spacing) - block.spacing;
  return block;
}

bool boardsFit(const SheetGrid& grid, const BoardPage& boards, int count, double pitch,
               double dot, const Room& room, const TextMeasurer& text) {
  const BoardBlock block = blockOf(grid, boards, count, pitch, dot, room.across, text);
  return block.across >= 1 && block.height <= room.down + slack;
}

// The score lines from their place, each scoreLineSpacing (grown with the
// pitch) below the one before: each label, name and field a word of its
// own, at its field's x. tile.scoreLine gets their text, a line feed
// between two lines.
void placeScoreLines(PageTile& tile, const Players& players, double pitch,
                     const TextMeasurer& text) {
  const ScoreFields fields = scoreFieldsFor(tile.scoreWidth, players, scoreSizeFor(pitch), text);
  const double spacing = scoreLineSpacing * scoreSizeFor(pitch) / scoreFontSize;
  const ScoreParts at(fields.size, text);
  const int count = playerCount(players);
  const auto add = [&](std::string word, double x, double y) {
    PlacedWord placed{std::move(word), fields.size, x, y};
    placed.advance = text.measure(placed.text, fields.size).advance;
    tile.words.push_back(std::move(placed));
  };
  for (int line = 0; line < fields.lines; ++line) {
    const double y = tile.scoreBaseline + line * spacing;
    double x = tile.scoreX;
    std::string written;
    for (int k = 0; k < fields.perLine && line * fields.perLine + k < count; ++k) {
      const std::string& name = players[static_cast<std::size_t>(line * fields.perLine + k)];
      if (k > 0) {
        x += at.gap;
        written += "   ";
      }
      if (fields.labels) {
        add("Name", x, y);
        x += at.nameLabel;
        written += "Name ";
      }
      // The line to write on where there is no name.
      std::string shown =
          name.empty() ? std::string(static_cast<std::size_t>(std::max(
                                         1.0, std::floor(fields.nameWidth / at.underscore + slack))),
                                     '_')
                       : fittedName(name, fields.nameWidth, fields.size, text);
      add(shown, x, y);
      written += shown;
      x += fields.nameWidth;
      if (fields.labels) {
        add("Score", x + at.blank, y);
        x += at.scoreLabel;
        written += " Score ";
      } else {
        x += at.blank;
        written += " ";
      }
      add("____", x, y);
      x += at.field;
      written += "____";
    }
    if (!tile.scoreLine.empty()) tile.scoreLine += '\n';
    tile.scoreLine += written;
  }
}

// The table of moves beside a board whose grid stands from `top`, `height`
// down: a row a move, numbered, a field to write it in for each player in
// turn, as many rows as the grid's height holds (one at least), never more
// than the board has lines; over the fields the players' names, where
// given, cut to their field.
void placeRecord(PageTile& tile, double left, double top, double height, const BoardSize& size,
                 const Players& players, const TextMeasurer& text) {
  const int lines = size.dotsAcross * (size.rows - 1) + size.rows * (size.dotsAcross - 1);
  const bool named = std::any_of(players.begin(), players.end(),
                                 [](const std::string& name) { return !name.empty(); });
  const double rowsFrom = top + (named ? recordRowHeight : 0.0);
  const int rows = std::clamp(
      static_cast<int>(std::floor((top + height - rowsFrom) / recordRowHeight + slack)), 1,
      std::max(lines, 1));
  const auto add = [&](std::string word, double x, double y) {
    PlacedWord placed{std::move(word), recordFontSize, x, y};
    placed.advance = text.measure(placed.text, recordFontSize).advance;
    tile.words.push_back(std::move(placed));
  };
  const double numbers = recordNumberWidth(text);
  const int count = playerCount(players);
  const double field = recordFieldWidth - mmToPoints(1.5);
  const auto underscores = static_cast<std::size_t>(
      std::max(1.0, std::floor(field / text.measure("_", recordFontSize).advance + slack)));
  if (named) {
    for (int p = 0; p < count; ++p) {
      const std::string& name = players[static_cast<std::size_t>(p)];
      if (name.empty()) continue;
      add(fittedName(name, field, recordFontSize, text), left + numbers + p * recordFieldWidth,
          rowsFrom - mmToPoints(1.0));
    }
  }
  for (int row = 0; row < rows; ++row) {
    const double baseline = rowsFrom + (row + 1) * recordRowHeight - mmToPoints(0.8);
    const std::string number = std::to_string(row + 1);
    add(number, left + numbers - mmToPoints(1.0) - text.measure(number, recordFontSize).advance,
        baseline);
    for (int p = 0; p < count; ++p) {
      add(std::string(underscores, '_'), left + numbers + p * recordFieldWidth, baseline);
    }
  }
}

}  // namespace

namespace {

// The boards on one page; with its caption, unless it is one of several
// pages (numberBoardPage says what each of those is).
std::optional<PageLayout> layOutBoardsOn(const SheetGrid& grid, const Paper& page,
                                         const BoardPage& boards, const DotSpacing& spacing,
                                         const TextMeasurer& text, bool caption) {
  const std::optional<Points>& asked = spacing.pitch;
  const Room room = roomOf(page);
  const auto fits = [&](double p) {
    return boardsFit(grid, boards, boards.boards, p, dotAt(p, spacing), room, text);
  };
  double pitch = asked            ? asked->value
                 : spacing.largest ? largestPitch
                                   : naturalPitch(*grid.pens);
  if (asked) {
    if (!fits(pitch)) return std::nullopt;
  } else if (!fits(pitch)) {
    if (!fits(smallestPitch)) return std::nullopt;
    // Every length grows with the pitch: the largest that fits, halved
    // down to far below a printer's dot.
    double low = smallestPitch;
    double high = pitch;
    for (int i = 0; i < 60; ++i) {
      const double middle = (low + high) / 2.0;
      (fits(middle) ? low : high) = middle;
    }
    pitch = low;
  }
  const double dot = dotAt(pitch, spacing);
  const BoardBlock block = blockOf(grid, boards, boards.boards, pitch, dot, room.across, text);
  PageLayout layout = emptyLayout(page, pitch);
  layout.dot = dot;
  layout.coordinates = grid.coordinates;
  const double left = room.left + (room.across - block.width) / 2.0;
  const double top = room.top + (room.down - block.height) / 2.0;
  LaidOutPage& only = layout.pages.emplace_back();
  for (int i = 0; i < boards.boards; ++i) {
    const BoardSize size =
        boards.sizes.empty()
            ? BoardSize{grid.dotsAcross, grid.rows}
            : boards.sizes[static_cast<std::size_t>(boards.firstBoard + i) % boards.sizes.size()];
    PageTile tile;
    tile.dots = {1, size.dotsAcross};
    tile.rows = {1, size.rows};
    const double slotLeft = left + (i % block.across) * (block.slotWidth + block.spacing);
    const double slotTop = top + (i / block.across) * (block.slotHeight + block.spacing);
    // A board narrower than its slot (or its score line) stands in the
    // middle of it, one shorter in the middle of its grid's rows; its
    // record, where asked, at the slot's right.
    const double boardWidth = coordinatesBefore(grid, pitch) + (size.dotsAcross - 1) * pitch + dot;
    const double boardArea = block.slotWidth - recordWidth(boards, text);
    const double inset = (boardArea - boardWidth) / 2.0;
    tile.firstDotX = slotLeft + inset + coordinatesBefore(grid, pitch) + dot / 2.0;
    tile.firstDotY = slotTop + coordinatesAbove(grid, pitch) + dot / 2.0 +
                     (grid.rows - size.rows) * pitch / 2.0;
    if (boards.score) {
      tile.scoreX = slotLeft;
      tile.scoreBaseline = slotTop + coordinatesAbove(grid, pitch) + dot / 2.0 + (grid.rows - 1) * pitch + pitch;
      tile.scoreWidth = block.slotWidth;
    }
    placeCoordinates(tile, layout, text);
    if (boards.score) placeScoreLines(tile, boards.players, pitch, text);
    if (boards.record) {
      const double gridTop = slotTop + coordinatesAbove(grid, pitch);
      placeRecord(tile, slotLeft + boardArea + recordGap, gridTop,
                  (grid.rows - 1) * pitch + dot, size, boards.players, text);
    }
    if (i == 0 && caption) placeCaption(tile, grid, layout, page, room, top + block.height, text);
    only.tiles.push_back(std::move(tile));
  }
  return layout;
}

}  // namespace

std::optional<PageLayout> layOutBoards(const SheetGrid& grid, const Paper& page,
                                       const BoardPage& boards, const DotSpacing& spacing,
                                       const TextMeasurer& text) {
  return layOutBoardsOn(grid, page, boards, spacing, text, true);
}

int boardsFitting(const SheetGrid& grid, const Paper& page, const BoardPage& boards,
                  const DotSpacing& spacing, const TextMeasurer& text) {
  const Room room = roomOf(page);
  const double at = spacing.pitch ? spacing.pitch->value : smallestPitch;
  const double dot = dotAt(at, spacing);
  int count = 0;
  // Each further board needs as much room or more.
  while (boardsFit(grid, boards, count + 1, at, dot, room, text)) ++count;
  return count;
}

namespace {

// A page of boards among several: its number and its boards in one line
// under them, in the band kept free for it.
void numberBoardPage(LaidOutPage& page, int number, int pages, int firstBoard,
                     const SheetGrid& grid, const Paper& paper, const PageLayout& layout,
                     const TextMeasurer& text) {
  if (page.tiles.empty() || !grid.words) return;
  const int lastBoard = firstBoard + static_cast<int>(page.tiles.size()) - 1;
  // "·" between the parts; the title already names the sheet.
  placeFootLine(page.tiles.front(),
                grid.title + " \u00b7 " + pitchWords(layout.pitch) + " \u00b7 page " +
                    std::to_string(number) + " of " + std::to_string(pages) + " \u00b7 " +
                    (firstBoard == lastBoard ? "board " + std::to_string(firstBoard)
                                             : "boards " + spanText({firstBoard, lastBoard})),
                layout, paper, roomOf(paper), true, text);
}

}  // namespace

std::optional<PageLayout> layOutBoardPages(const SheetGrid& grid, const Paper& page,
                                           const BoardPage& boards,
                                           const DotSpacing& spacing, const TextMeasurer& text) {
  if (std::optional<PageLayout> one = layOutBoards(grid, page, boards, spacing, text)) return one;
  // Each page keeps a band under its boards for its number.
  Paper numbered = page;
  numbered.margins.bottom = numbered.margins.bottom + Points{numberBand};
  const int most = boardsFitting(grid, numbered, boards, spacing, text);
  if (most == 0) return std::nullopt;
  std::optional<PageLayout> all;
  for (int left = boards.boards; left > 0; left -= most) {
    BoardPage part = boards;
    part.boards = std::min(most, left);
    part.firstBoard = boards.firstBoard + boards.boards - left;
    // Fewer boards at the first page's pitch fit as well.
    DotSpacing first = spacing;
    if (all) first.pitch = Points{all->pitch};
    const std::optional<PageLayout> next =
        layOutBoardsOn(grid, numbered, part, first, text, false);
    if (!next) return std::nullopt;
    if (!all) {
      all = next;
      continue;
    }
    all->pages.push_back(next->pages.front());
    ++all->pagesDown;
  }
  const int pages = static_cast<int>(all->pages.size());
  for (int i = 0; i < pages; ++i) {
    numberBoardPage(all->pages[static_cast<std::size_t>(i)], i + 1, pages, i * most + 1, grid,
                    page, *all, text);
  }
  return all;
}

namespace {

std::vector<std::string> rulesOnPage(double width, const TextMeasurer& text) {
  return wrappedLines(rulesText, width, rulesFontSize, text);
}

}  // namespace

WordBands wordBands(const SheetWords& words, double width, const TextMeasurer& text) {
  WordBands bands;
  if (!words.heading.empty()) bands.above = headingBand;
  if (words.rules) {
    bands.below = rulesGap + static_cast<double>(rulesOnPage(width, text).size()) * rulesLineSpacing;
  }
  return bands;
}

void placeSheetWords(PageLayout& layout, const Paper& page, const SheetWords& words,
                     const TextMeasurer& text) {
  const Room room = roomOf(page);
  for (std::size_t number = 0; number < layout.pages.size(); ++number) {
    std::vector<PageTile>& tiles = layout.pages[number].tiles;
    if (tiles.empty()) continue;
    std::vector<PlacedWord>& placed = tiles.front().words;
    if (!words.heading.empty()) {
      PlacedWord heading{words.heading, headingFontSize};
      const TextExtent extent = text.measure(heading.text, heading.size);
      heading.advance = extent.advance;
      // Centred, or from the room's left edge when wider than it.
      heading.x = room.left + std::max(0.0, (room.across - extent.advance) / 2.0);
      heading.y = room.top + (headingBand + extent.inkAbove) / 2.0;
      placed.push_back(std::move(heading));
    }
    if (!words.rules || number > 0) continue;
    const std::vector<std::string> lines = rulesOnPage(room.across, text);
    double baseline = room.top + room.down -
                      static_cast<double>(lines.size()) * rulesLineSpacing + rulesFontSize;
    for (const std::string& line : lines) {
      PlacedWord word{line, rulesFontSize, room.left, baseline};
      word.advance = text.measure(line, rulesFontSize).advance;
      placed.push_back(std::move(word));
      baseline += rulesLineSpacing;
    }
  }
}

PageLayout layOutDrawing(const SheetGrid& grid, const DotSpacing& spacing,
                         const TextMeasurer& text) {
  PageLayout layout;
  layout.pitch = spacing.pitch ? spacing.pitch->value : naturalPitch(*grid.pens);
  layout.dot = dotAt(layout.pitch, spacing);
  layout.coordinates = grid.coordinates;
  layout.width = (grid.dotsAcross + 1) * layout.pitch;
  layout.height = (grid.rows + 1) * layout.pitch;
  PageTile tile;
  tile.dots = {1, grid.dotsAcross};
  tile.rows = {1, grid.rows};
  tile.firstDotX = layout.pitch;
  tile.firstDotY = layout.pitch;
  placeCoordinates(tile, layout, text);
  layout.pages.push_back({{std::move(tile)}});
  return layout;
}

}  // namespace boxdot
