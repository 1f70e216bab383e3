#pragma once
// Where the dots of a sheet go on paper: the pitch, the pages a sheet takes
// and where each page's dots and label stand. Pure arithmetic; the lengths
// it gives are in points (1/72 inch). Every mark is placed here, words
// included, measured by the TextMeasurer handed in; the drawers only paint.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/board_sheet.hpp"
#include "page/text_measure.hpp"
#include "sheet/sheet_pattern.hpp"
#include "units/length.hpp"
#include "units/paper.hpp"

namespace boxdot {

// The fill of grey dots: mid grey, about half the ink of black.
inline constexpr double greyDotFill = 0.5;
// The dots' diameter up to a big-pen pitch: twice the full stop a text
// filter sets, dark enough to find with a pencil, and at 300 dpi still ten
// pixels across.
inline constexpr double dotDiameter = mmToPoints(0.8);
// Above this pitch the dots grow with it, so a wide grid does not look
// like specks; up to twice the diameter.
inline constexpr double dotGrowsFrom = mmToPoints(7.62);
inline constexpr double largestGrownDot = mmToPoints(1.6);
// Below this a box is too small to write an initial in.
inline constexpr double smallestPitch = mmToPoints(5.0);
// The largest pitch of a sheet fitted to the page it fills.
inline constexpr double largestPitch = mmToPoints(20.0);
// The words saying what a page is and, on a tiled sheet, where it goes, up
// to a big-pen pitch; they grow with the pitch above it (wordSizeFor), and
// with them their line spacing and bands.
inline constexpr double labelFontSize = 8.0;
// From one of their lines' baseline to the next.
inline constexpr double labelLineSpacing = 1.25 * labelFontSize;
// Kept free above and below the grid of a tiled page, so that two lines of
// its label fit on either side and the grid still stands in the middle.
inline constexpr double labelBand = mmToPoints(9.0);
// labelFontSize, and in proportion to the pitch above a big-pen pitch, so
// that the words stay words beside dots that grow too.
// Kept free under the boards of a page among several, for its number.
inline constexpr double numberBand = mmToPoints(4.0);
// The room a page that is no tile needs under its grid for its line at the
// foot of the printable area; with less, the line goes in the margin.
inline constexpr double captionBand = mmToPoints(7.0);
// From a cut, or the grid's edge, to the words beside it.
inline constexpr double wordGap = mmToPoints(1.0);
// The coordinates' size.
inline constexpr double coordinateFontSize = 7.0;
// The line under each board for the players' names and scores.
inline constexpr double scoreFontSize = 8.0;
// From one score line's baseline to the next, for a third and fourth player.
inline constexpr double scoreLineSpacing = 1.5 * scoreFontSize;
// What a character of that line takes across, about, in a sans-serif face:
// room for the shortest line is kept with it.
inline constexpr double scoreCharacterWidth = 0.55 * scoreFontSize;
// Neighbouring boards on a page: their nearest dots this many pitches apart.
inline constexpr int boardSpacingPitches = 3;

// A sheet in whole dots and rows (each at least 1), as the printer would
// print it.
struct SheetGrid {
  int dotsAcross = 0;
  int rows = 0;
  const SheetPattern* pens = &bigPenPattern;
  std::string title;  // "boxdot 20 x 10 big pens"
  // Column letters over the dots and row numbers before them.
  bool coordinates = false;
  // Each page saying what it is (label, caption); without them bare dots.
  bool words = true;
};

// Kept free over and before a grid with coordinates, for its letters and
// numbers ("132" in the label face).
inline constexpr double coordinateBandAbove = mmToPoints(4.0);
inline constexpr double coordinateBandBefore = mmToPoints(6.0);
// From a dot's edge to its coordinate.
inline constexpr double coordinateGap = mmToPoints(1.2);

// A line to cut along, drawn short and outside the grid: from (x1, y1) to
// (x2, y2).
struct CutMark {
  double x1 = 0.0;
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;
};

// Where a tile goes among the others: the tiles as boxes, its own filled.
struct PageMap {
  double left = 0.0;  // of the map's top-left corner
  double top = 0.0;
  double cellWidth = 0.0;  // each box's, and the gap after it
  double cellHeight = 0.0;
  int across = 0;     // boxes
  int down = 0;
  int column = 0;  // the tile's own box, from 0
  int row = 0;
};

// How far cut marks stand off the corners of the cut, and how long they are.
inline constexpr double cutMarkGap = mmToPoints(1.0);
inline constexpr double cutMarkLength = mmToPoints(3.0);
// A box of the page map and the gap after it: wider than high, so that no
// box, filled or not, passes for a dot.
// Each box drawn 4 mm wide, mapGap less than its cell.
inline constexpr double mapCellWidth = mmToPoints(4.4);
inline constexpr double mapCellHeight = mmToPoints(2.4);
inline constexpr double mapGap = mmToPoints(0.4);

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
  // What the page is, in words: on a tile the sheet, its pitch, the page,
  // its columns and rows and how it joins the others; on a page that is no
  // tile the sheet and its pitch. Empty without words. Set in lines
  // centred on labelX, the first on labelBaseline: on a tile on a side it
  // shares with no other, so that cutting and taping leave it (on a tile
  // that shares every side under the grid, past its cut), upright under or
  // over the grid, or turned to read upwards on the left or downwards on
  // the right (labelTurn, in quarter turns clockwise); under the grid on
  // any other page.
  std::string label;
  double labelX = 0.0;
  double labelBaseline = 0.0;
  int labelTurn = 0;
  // A tiled sheet's: half a pitch outside each row and column it shares
  // with a neighbour, where it is cut; cut so, two neighbours laid a pitch
  // over one another show their shared dots as one. And the map of the
  // tiles beside the label, unless every side is shared: the label says
  // it all then.
  std::vector<CutMark> cutMarks;
  std::optional<PageMap> map;
  // The lines under the board, empty without one, a line feed between two;
  // each starts at scoreX, left with the board's dots, and is at most
  // scoreWidth long; the first stands on scoreBaseline, the next
  // scoreLineSpacing lower.
  std::string scoreLine;
  double scoreX = 0.0;
  double scoreBaseline = 0.0;
  double scoreWidth = 0.0;
  // Every word of the tile as it is drawn: coordinates, label, score lines.
  std::vector<PlacedWord> words;
};

// One page: a piece of a tiled sheet, the sheet whole, or boards.
struct LaidOutPage {
  std::vector<PageTile> tiles;
};

struct PageLayout {
  double width = 0.0;  // of each page as it lies
  double height = 0.0;
  double pitch = 0.0;  // across and down alike, so the boxes are square
  double dot = dotDiameter;
  // The dots' one fill, a grey level: 0 black, 0.5 mid grey. Every word
  // and mark but the dots stays black.
  double dotFill = 0.0;
  // Each tile's dots named by their column letters and row numbers.
  bool coordinates = false;
  // The pieces of a tiled sheet, across and down.
  int pagesAcross = 1;
  int pagesDown = 1;
  std::vector<LaidOutPage> pages;  // across first, then down
};

double wordSizeFor(double pitch);
// The score lines' size: scoreFontSize, grown with the pitch as the words;
// and the coordinates', coordinateFontSize so grown, with their bands.
double scoreSizeFor(double pitch);
double coordinateSizeFor(double pitch);

// A 10-characters-an-inch printer's spacing across, used down as well.
double naturalPitch(const SheetPattern& pens);

// How far apart the dots are and how large, as asked.
struct DotSpacing {
  // Exactly this far apart; else the natural pitch, shrunk to fit one page.
  std::optional<Points> pitch;
  // Instead, the largest pitch that fits one page, up to largestPitch.
  bool largest = false;
  // The dots' diameter; else it grows with the pitch (dotDiameterFor).
  std::optional<Points> dot;

  // Implicit: a pitch alone, or none, is spacing enough.
  DotSpacing() = default;
  DotSpacing(std::optional<Points> exactly) : pitch(exactly) {}
  DotSpacing(Points exactly) : pitch(exactly) {}
};

// dotDiameter up to dotGrowsFrom, then in proportion to the pitch, at most
// largestGrownDot. Here, so the command line judges a margin by it without
// the drawing's module.
constexpr double dotDiameterFor(double pitch) {
  return std::clamp(dotDiameter * pitch / dotGrowsFrom, dotDiameter, largestGrownDot);
}

// Of a sheet laid out upright and turned, the one on fewer pages, then the
// one with the larger pitch, then the upright one.
const PageLayout& betterLayout(const PageLayout& portrait, const PageLayout& landscape);

// The paper as it lies: size and margins turned for landscape.
Paper orientedPaper(const Paper& paper, Orientation orientation);

// The sheet at its natural pitch when it fits the printable area of the
// paper (as it lies), else shrunk just enough to fit one page, but never
// below smallestPitch: then tiled over pages that repeat their shared edge
// row or column. Each page's grid is centred in the printable area. A
// `pitch` given is taken as it is, tiling the sheet when it does not fit one
// page at it. Nothing when the sheet must be tiled and a page cannot hold
// two of its dots across or down: there would be no end of pages.
std::optional<PageLayout> layOutPages(const SheetGrid& grid, const Paper& paper,
                                      const DotSpacing& spacing = {},
                                      const TextMeasurer& text = estimatedText());

// Several boards of the sheet, or one with its score line, on one page.
struct BoardPage {
  int boards = 1;
  bool score = false;
  Players players;  // in the score lines' name fields
  // Boards of these sizes in turn instead, each in a slot of the grid's
  // size (the largest of them), in the middle of it; the first of them
  // here is the sheet's board `firstBoard`, counted from 0.
  std::vector<BoardSize> sizes = {};
  int firstBoard = 0;
  // Beside each board a numbered table of its moves, a column a player.
  bool record = false;
};

// The table of moves beside a board: its words' size, a row's height (room
// to write "b3-c3" by hand), a player's column, and its distance from the
// board.
inline constexpr double recordFontSize = 7.0;
inline constexpr double recordRowHeight = mmToPoints(4.0);
inline constexpr double recordFieldWidth = mmToPoints(15.0);
inline constexpr double recordGap = mmToPoints(4.0);

// The boards in a grid in the middle of the printable area, as many across
// as fit, boardSpacingPitches apart, each with its score line under it when
// asked; at the natural pitch if they fit, else at the largest that does,
// down to smallestPitch; at `pitch` exactly when given. One page; nothing
// when they do not fit one.
std::optional<PageLayout> layOutBoards(const SheetGrid& grid, const Paper& paper,
                                       const BoardPage& boards, const DotSpacing& spacing = {},
                                       const TextMeasurer& text = estimatedText());
// The most boards of the kind that fit one page, at `pitch`, or at
// smallestPitch when none is given.
int boardsFitting(const SheetGrid& grid, const Paper& paper, const BoardPage& boards,
                  const DotSpacing& spacing = {}, const TextMeasurer& text = estimatedText());

// The boards as many pages of as many boards as fit one page, all at the
// pitch of the first page (`pitch` when given). Nothing when not even one
// board fits a page.
std::optional<PageLayout> layOutBoardPages(const SheetGrid& grid, const Paper& paper,
                                           const BoardPage& boards,
                                           const DotSpacing& spacing = {},
                                           const TextMeasurer& text = estimatedText());

// A heading of the user's own over every page, and the rules of the game
// under the first page's grid, each in a band kept free for it.
inline constexpr double headingFontSize = 12.0;
inline constexpr double headingBand = mmToPoints(9.0);
inline constexpr double rulesFontSize = 8.0;
inline constexpr double rulesLineSpacing = 1.35 * rulesFontSize;
// Between the grid (or the page's label) and the rules.
inline constexpr double rulesGap = mmToPoints(3.0);

struct SheetWords {
  std::string heading;  // none when empty
  bool rules = false;
};

// What the words take of a page `width` points across, over its grid and
// under it; every page keeps both, so that all are at one pitch.
struct WordBands {
  double above = 0.0;
  double below = 0.0;
};
WordBands wordBands(const SheetWords& words, double width, const TextMeasurer& text);

// The words placed in their bands inside `page`'s margins (the layout's
// pages laid out within the rest): the heading centred on every page, the
// rules under the first page's grid, broken between words to its width.
void placeSheetWords(PageLayout& layout, const Paper& page, const SheetWords& words,
                     const TextMeasurer& text);

// The whole grid at its natural pitch, or at `pitch`, on one canvas of the
// grid's size plus a pitch of border on every side.
PageLayout layOutDrawing(const SheetGrid& grid, const DotSpacing& spacing = {},
                         const TextMeasurer& text = estimatedText());

}  // namespace boxdot
