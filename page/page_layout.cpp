#include "page/page_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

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

// The cut: half a pitch outside a shared row or column, the grid's own
// edge elsewhere; each cut line marked past both of its ends.
void addCutMarks(PageTile& tile, const TileEdges& e, const PageLayout& layout) {
  const double half = layout.pitch / 2.0;
  const double cutLeft = e.sharedLeft ? e.left - half : e.left - layout.dot / 2.0;
  const double cutRight = e.sharedRight ? e.right + half : e.right + layout.dot / 2.0;
  const double cutTop = e.sharedTop ? e.top - half : e.top - layout.dot / 2.0;
  const double cutBottom = e.sharedBottom ? e.bottom + half : e.bottom + layout.dot / 2.0;
  const double near = cutMarkGap;
  const double far = cutMarkGap + cutMarkLength;
  const auto across = [&](double y) {
    tile.cutMarks.push_back({cutLeft - far, y, cutLeft - near, y});
    tile.cutMarks.push_back({cutRight + near, y, cutRight + far, y});
  };
  const auto down = [&](double x) {
    tile.cutMarks.push_back({x, cutTop - far, x, cutTop - near});
    tile.cutMarks.push_back({x, cutBottom + near, x, cutBottom + far});
  };
  if (e.sharedTop) across(cutTop);
  if (e.sharedBottom) across(cutBottom);
  if (e.sharedLeft) down(cutLeft);
  if (e.sharedRight) down(cutRight);
}

// The label and its map on the first side no neighbour shares: under the
// grid, over it, then beside it; under it when every side is shared.
void placeLabelAndMap(PageTile& tile, int index, const TileEdges& e, const PageLayout& layout,
                      const Room& room) {
  PageMap map;
  map.across = layout.pagesAcross;
  map.down = layout.pagesDown;
  map.column = index % layout.pagesAcross;
  map.row = index / layout.pagesAcross;
  map.cellWidth = mapCellWidth;
  map.cellHeight = std::min(mapCellHeight, labelBand / map.down);
  const double mapWidth = map.across * map.cellWidth;
  const double mapHeight = map.down * map.cellHeight;
  const double bandMiddleBelow = room.top + room.down - labelBand / 2.0;
  const double bandMiddleAbove = room.top + labelBand / 2.0;
  const bool roomLeft = e.left - room.left >= labelBand;
  const bool roomRight = room.left + room.across - e.right >= labelBand;
  if (!e.sharedBottom ||
      (e.sharedTop && (e.sharedLeft || !roomLeft) && (e.sharedRight || !roomRight))) {
    tile.labelX = room.left + room.across / 2.0;
    tile.labelBaseline = bandMiddleBelow + labelFontSize * 0.35;
    map.left = room.left;
    map.top = bandMiddleBelow - mapHeight / 2.0;
  } else if (!e.sharedTop) {
    tile.labelX = room.left + room.across / 2.0;
    tile.labelBaseline = bandMiddleAbove + labelFontSize * 0.35;
    map.left = room.left;
    map.top = bandMiddleAbove - mapHeight / 2.0;
  } else if (!e.sharedLeft && roomLeft) {
    // Turned a quarter to the left: its baseline is an upright line.
    const double middle = (room.left + e.left) / 2.0;
    tile.labelTurn = -1;
    tile.labelX = room.top + room.down / 2.0;
    tile.labelBaseline = middle + labelFontSize * 0.35;
    map.left = middle - mapWidth / 2.0;
    map.top = room.top + room.down - mapHeight;
  } else {
    const double middle = (e.right + room.left + room.across) / 2.0;
    tile.labelTurn = 1;
    tile.labelX = room.top + room.down / 2.0;
    tile.labelBaseline = middle - labelFontSize * 0.35;
    map.left = middle - mapWidth / 2.0;
    map.top = room.top;
  }
  tile.map = map;
}

// The label centred on its place. A turned label's baseline runs down the
// page, from its end nearer the top when turned clockwise.
void placeLabel(PageTile& tile, const TextMeasurer& text) {
  PlacedWord word{tile.label, labelFontSize};
  word.advance = text.measure(word.text, word.size).advance;
  word.turn = tile.labelTurn;
  if (tile.labelTurn == 0) {
    word.x = tile.labelX - word.advance / 2.0;
    word.y = tile.labelBaseline;
  } else {
    word.x = tile.labelBaseline;
    word.y = tile.labelX - tile.labelTurn * word.advance / 2.0;
  }
  tile.words.push_back(std::move(word));
}

// The cut marks, the label's side and the map of a tile of a tiled sheet.
void markForHands(PageTile& tile, int index, const PageLayout& layout, const SheetGrid& grid,
                  const Room& room, const TextMeasurer& text) {
  const TileEdges edges = edgesOf(tile, layout, grid);
  addCutMarks(tile, edges, layout);
  placeLabelAndMap(tile, index, edges, layout, room);
  placeLabel(tile, text);
}

// A tile's own column letters over its first row, each centred on its
// column, and its row numbers before its first column, right-aligned to
// the grid with their ink's middle on their row.
void placeCoordinates(PageTile& tile, const PageLayout& layout, const TextMeasurer& text) {
  if (!layout.coordinates) return;
  const double above = tile.firstDotY - layout.dot / 2.0 - coordinateGap;
  for (int column = tile.dots.first; column <= tile.dots.last; ++column) {
    PlacedWord word{columnName(column), labelFontSize};
    word.advance = text.measure(word.text, word.size).advance;
    word.x = tile.firstDotX + (column - tile.dots.first) * layout.pitch - word.advance / 2.0;
    word.y = above;
    tile.words.push_back(std::move(word));
  }
  const double before = tile.firstDotX - layout.dot / 2.0 - coordinateGap;
  for (int row = tile.rows.first; row <= tile.rows.last; ++row) {
    PlacedWord word{std::to_string(row), labelFontSize};
    const TextExtent extent = text.measure(word.text, word.size);
    word.advance = extent.advance;
    word.x = before - extent.advance;
    word.y = tile.firstDotY + (row - tile.rows.first) * layout.pitch + extent.inkAbove / 2.0;
    tile.words.push_back(std::move(word));
  }
}

}  // namespace

std::optional<PageLayout> layOutPages(const SheetGrid& grid, const Paper& page,
                                      const DotSpacing& spacing, const TextMeasurer& text) {
  const std::optional<Points>& pitch = spacing.pitch;
  Room room = roomOf(page);
  if (grid.coordinates) {
    room.left += coordinateBandBefore;
    room.across -= coordinateBandBefore;
    room.top += coordinateBandAbove;
    room.down -= coordinateBandAbove;
  }
  const double roomAcross = room.across;
  const double roomDown = room.down;

  PageLayout layout = emptyLayout(page, 0.0);
  layout.coordinates = grid.coordinates;
  const double fitting = std::min(pitchToFit(grid.dotsAcross, roomAcross, spacing),
                                  pitchToFit(grid.rows, roomDown, spacing));
  const double closest = pitch ? pitch->value : smallestPitch;
  const double widest = spacing.largest ? largestPitch : naturalPitch(*grid.pens);
  layout.pitch = pitch ? pitch->value : std::min(widest, fitting);
  const bool tiled = std::min(layout.pitch, fitting) < closest - slack;
  if (tiled) layout.pitch = closest;
  layout.dot = dotAt(layout.pitch, spacing);
  if (tiled) {
    const int across = dotsFitting(roomAcross, layout.pitch, layout.dot);
    const int down = dotsFitting(roomDown - 2.0 * labelBand, layout.pitch, layout.dot);
    // A page of fewer than two dots (or none inside the margins) would
    // carry the sheet no further.
    if ((grid.dotsAcross > 1 && across < 2) || (grid.rows > 1 && down < 2)) return std::nullopt;
    layout.pagesAcross = piecesFor(grid.dotsAcross, across);
    layout.pagesDown = piecesFor(grid.rows, down);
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
        // "·" between the parts; the title already names the sheet.
        tile.label = grid.title + " \u00b7 page " + std::to_string(number) + " of " +
                     std::to_string(pageCount) + " \u00b7 columns " + spanText(dots) +
                     ", rows " + spanText(rows);
        markForHands(tile, number - 1, layout, grid, room, text);
      }
      placeCoordinates(tile, layout, text);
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
// room, else one a line with them, else two a line, bare; smaller than
// scoreFontSize only where not even that fits.
struct ScoreFields {
  double size = scoreFontSize;
  bool labels = true;
  int perLine = 2;
  double nameWidth = 0.0;  // each name field's
  int lines = 1;
};

ScoreFields scoreFieldsFor(double width, const Players& players, const TextMeasurer& text) {
  const ScoreParts at(scoreFontSize, text);
  ScoreFields fields;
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
    if (width < shortest) fields.size = scoreFontSize * width / shortest;
    fields.nameWidth = (width - bare * fields.size / scoreFontSize) / 2.0;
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

double coordinatesBefore(const SheetGrid& grid) {
  return grid.coordinates ? coordinateBandBefore : 0.0;
}
double coordinatesAbove(const SheetGrid& grid) {
  return grid.coordinates ? coordinateBandAbove : 0.0;
}

// The score line's baseline a pitch under the board's last row; room for
// the underscores under it.
double scoreDrop(double pitch) { return pitch + 0.3 * scoreFontSize; }

BoardBlock blockOf(const SheetGrid& grid, const BoardPage& boards, int count, double pitch,
                   double dot, double roomAcross, const TextMeasurer& text) {
  BoardBlock block;
  // A board with coordinates has its letters over it and its numbers before.
  block.slotWidth = coordinatesBefore(grid) + (grid.dotsAcross - 1) * pitch + dot;
  block.slotHeight = coordinatesAbove(grid) + (grid.rows - 1) * pitch + dot;
  if (boards.score) {
    block.slotWidth = std::max(block.slotWidth, scoreLineShortest * scoreCharacterWidth);
    block.slotHeight += scoreDrop(pitch) - dot / 2.0;
    const int lines = scoreFieldsFor(block.slotWidth, boards.players, text).lines;
    block.slotHeight += (lines - 1) * scoreLineSpacing;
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

// The score lines from their place, each scoreLineSpacing below the one
// before: each label, name and field a word of its own, at its field's x.
// tile.scoreLine gets their text, a line feed between two lines.
void placeScoreLines(PageTile& tile, const Players& players, const TextMeasurer& text) {
  const ScoreFields fields = scoreFieldsFor(tile.scoreWidth, players, text);
  const ScoreParts at(fields.size, text);
  const int count = playerCount(players);
  const auto add = [&](std::string word, double x, double y) {
    PlacedWord placed{std::move(word), fields.size, x, y};
    placed.advance = text.measure(placed.text, fields.size).advance;
    tile.words.push_back(std::move(placed));
  };
  for (int line = 0; line < fields.lines; ++line) {
    const double y = tile.scoreBaseline + line * scoreLineSpacing;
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

}  // namespace

std::optional<PageLayout> layOutBoards(const SheetGrid& grid, const Paper& page,
                                       const BoardPage& boards, const DotSpacing& spacing,
                                       const TextMeasurer& text) {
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
  // A board narrower than its score line stands in the middle of its slot.
  const double boardWidth = coordinatesBefore(grid) + (grid.dotsAcross - 1) * pitch + dot;
  const double inset = (block.slotWidth - boardWidth) / 2.0;
  LaidOutPage& only = layout.pages.emplace_back();
  for (int i = 0; i < boards.boards; ++i) {
    PageTile tile;
    tile.dots = {1, grid.dotsAcross};
    tile.rows = {1, grid.rows};
    const double slotLeft = left + (i % block.across) * (block.slotWidth + block.spacing);
    const double slotTop = top + (i / block.across) * (block.slotHeight + block.spacing);
    tile.firstDotX = slotLeft + inset + coordinatesBefore(grid) + dot / 2.0;
    tile.firstDotY = slotTop + coordinatesAbove(grid) + dot / 2.0;
    if (boards.score) {
      tile.scoreX = slotLeft;
      tile.scoreBaseline = tile.firstDotY + (grid.rows - 1) * pitch + pitch;
      tile.scoreWidth = block.slotWidth;
    }
    placeCoordinates(tile, layout, text);
    if (boards.score) placeScoreLines(tile, boards.players, text);
    only.tiles.push_back(std::move(tile));
  }
  return layout;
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
                     const SheetGrid& grid, const Paper& paper, const TextMeasurer& text) {
  if (page.tiles.empty()) return;
  const Room room = roomOf(paper);
  const int lastBoard = firstBoard + static_cast<int>(page.tiles.size()) - 1;
  PageTile& first = page.tiles.front();
  // "·" between the parts; the title already names the sheet.
  first.label = grid.title + " \u00b7 page " + std::to_string(number) + " of " +
                std::to_string(pages) + " \u00b7 " +
                (firstBoard == lastBoard ? "board " + std::to_string(firstBoard)
                                         : "boards " + spanText({firstBoard, lastBoard}));
  first.labelX = room.left + room.across / 2.0;
  first.labelBaseline = room.top + room.down - labelBand / 2.0 + labelFontSize * 0.35;
  placeLabel(first, text);
}

}  // namespace

std::optional<PageLayout> layOutBoardPages(const SheetGrid& grid, const Paper& page,
                                           const BoardPage& boards,
                                           const DotSpacing& spacing, const TextMeasurer& text) {
  if (std::optional<PageLayout> one = layOutBoards(grid, page, boards, spacing, text)) return one;
  // Each page keeps a band under its boards for its number.
  Paper numbered = page;
  numbered.margins.bottom = numbered.margins.bottom + Points{labelBand};
  const int most = boardsFitting(grid, numbered, boards, spacing, text);
  if (most == 0) return std::nullopt;
  std::optional<PageLayout> all;
  for (int left = boards.boards; left > 0; left -= most) {
    BoardPage part = boards;
    part.boards = std::min(most, left);
    // Fewer boards at the first page's pitch fit as well.
    DotSpacing first = spacing;
    if (all) first.pitch = Points{all->pitch};
    const std::optional<PageLayout> next = layOutBoards(grid, numbered, part, first, text);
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
                    page, text);
  }
  return all;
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
