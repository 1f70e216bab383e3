/*
 * Turns a sheet description into the bytes of a PDF or SVG, or into a refusal that says why not.
 * makeSheetDocument checks the names, then either draws a lone sheet as an SVG without paper or
 * goes through layOutTurned, layOut and layOutInside, which choose the paper's direction, set
 * bands aside for the heading and rules, and lay out the dots. A refusal comes back up the same
 * path in the variant, and drawing starts only once a layout is in hand. pageText() does the
 * measuring throughout.
 */
#include "page/sheet_document.hpp"

#include <algorithm>

#include "page/page_drawing.hpp"
#include "page/page_layout.hpp"
#include "page/page_text.hpp"
#include "page/pdf_finishing.hpp"
#include "page/svg_drawing.hpp"

namespace boxdot {

// Raises only the margins that fall short: with a least of 6 mm, one of 4 mm becomes 6 and one of
// 10 mm stays.
Paper withLeastMargins(const Paper& paper, Points least) {
  const Margins& m = paper.margins;
  return {paper.size,
          {std::max(m.top, least), std::max(m.right, least), std::max(m.bottom, least),
           std::max(m.left, least)}};
}

namespace {

// Whether the pages lay out boards with their score lines rather than the
// sheet alone.
bool laidOutAsBoards(const SheetDescription& sheet) {
  // A single board still counts when it has score lines or a record. The answer also decides
  // whether an SVG needs paper at all.
  return sheet.boards > 1 || sheet.score || sheet.record;
}

SheetGrid gridOf(const SheetDescription& sheet, const PageFitting& fitting) {
  return {sheet.dotsAcross, sheet.rows, sheet.pens, sheet.title, sheet.coordinates, fitting.words};
}

// A pitch or dot that was not asked for stays unset, which leaves the choice to the layout.
DotSpacing spacingOf(const PageFitting& fitting) {
  DotSpacing spacing;
  if (fitting.pitch) spacing.pitch = toPoints(*fitting.pitch);
  spacing.largest = fitting.largestPitch;
  if (fitting.dot) spacing.dot = toPoints(*fitting.dot);
  return spacing;
}

SheetWords wordsOf(const SheetDescription& sheet) { return {sheet.heading, sheet.rules}; }

// The sheet's pages, or why there are none.
std::variant<PageLayout, SheetRefusal> layOutInside(const SheetDescription& sheet,
                                                    const Paper& page, const PageFitting& fitting,
                                                    bool onePage);

// The sheet's pages with its heading and rules in bands of their own: the
// grid laid out within the rest.
std::variant<PageLayout, SheetRefusal> layOut(const SheetDescription& sheet, const Paper& page,
                                              const PageFitting& fitting, bool onePage) {
  const SheetWords words = wordsOf(sheet);
  const Margins& m = page.margins;
  // The bands are worked out for the width between the side margins, so those margins must already
  // be final.
  const WordBands bands = wordBands(words, (page.size.width - m.left - m.right).value, pageText());
  Paper inner = page;
  // Widening the margins keeps the grid out of the bands: a top margin of 36 points under a
  // heading band of 20 becomes 56.
  inner.margins.top = inner.margins.top + Points{bands.above};
  inner.margins.bottom = inner.margins.bottom + Points{bands.below};
  std::variant<PageLayout, SheetRefusal> laidOut = layOutInside(sheet, inner, fitting, onePage);
  if (PageLayout* layout = std::get_if<PageLayout>(&laidOut)) {
    // Given the outer page, not the inner one: the words belong in the strips that the inner
    // margins have just closed to the grid.
    placeSheetWords(*layout, page, words, pageText());
  }
  return laidOut;
}

std::variant<PageLayout, SheetRefusal> layOutInside(const SheetDescription& sheet,
                                                    const Paper& page, const PageFitting& fitting,
                                                    bool onePage) {
  const SheetGrid grid = gridOf(sheet, fitting);
  const DotSpacing spacing = spacingOf(fitting);
  SheetRefusal refusal;
  // With no pitch asked for, the refusal reports the smallest pitch, the closest the dots may be
  // drawn together to fit.
  refusal.pitch = spacing.pitch.value_or(Points{smallestPitch});
  refusal.leastMargin = fitting.leastMargin;
  if (!laidOutAsBoards(sheet)) {
    if (std::optional<PageLayout> layout = layOutPages(grid, page, spacing, pageText())) return *layout;
    // Only a lone sheet sets this reason; the board path below leaves the default, boardsDoNotFit.
    refusal.reason = SheetRefusal::Reason::paperTooSmall;
    return refusal;
  }
  const BoardPage boards{sheet.boards, sheet.score, sheet.players, sheet.sizes, 0, sheet.record};
  // Every word measured as it is drawn.
  const TextMeasurer& text = pageText();
  // Either all the boards go on one page or the layout fails, unless they may be spread over
  // several.
  const std::optional<PageLayout> layout =
      onePage ? layOutBoards(grid, page, boards, spacing, text)
              : layOutBoardPages(grid, page, boards, spacing, text);
  if (layout) return *layout;
  // Counted only after a failure, with the same grid, page and spacing, so that the number matches
  // the attempt refused.
  refusal.boardsFitting = boardsFitting(grid, page, boards, spacing, text);
  return refusal;
}

// Laid out as the fitting turns the paper, or both ways and the better
// kept; a refusal only when neither way holds the sheet, naming the most
// boards either holds.
std::variant<PageLayout, SheetRefusal> layOutTurned(const SheetDescription& sheet,
                                                    const Paper& paper,
                                                    const PageFitting& fitting, bool onePage,
                                                    Orientation& chosen) {
  // The least margin is applied before the paper is turned, so both directions start from the same
  // margins.
  const Paper upright = withLeastMargins(paper, fitting.leastMargin);
  chosen = fitting.orientation.value_or(Orientation::portrait);
  auto first = layOut(sheet, orientedPaper(upright, chosen), fitting, onePage);
  // A direction that was asked for is final: its refusal stands even if the other way would have
  // held the sheet.
  if (fitting.orientation) return first;
  auto turned =
      layOut(sheet, orientedPaper(upright, Orientation::landscape), fitting, onePage);
  const PageLayout* portrait = std::get_if<PageLayout>(&first);
  const PageLayout* landscape = std::get_if<PageLayout>(&turned);
  if (portrait == nullptr && landscape == nullptr) {
    // Changed in place inside the first result, which is then returned: if upright holds 2 boards
    // and turned holds 3, the refusal says 3.
    SheetRefusal& refusal = std::get<SheetRefusal>(first);
    refusal.boardsFitting =
        std::max(refusal.boardsFitting, std::get<SheetRefusal>(turned).boardsFitting);
    return first;
  }
  // betterLayout hands back one of its two arguments, so comparing addresses tells which one won.
  // The null tests come first because both layouts must exist before they are dereferenced.
  if (landscape != nullptr && (portrait == nullptr || &betterLayout(*portrait, *landscape) == landscape)) {
    chosen = Orientation::landscape;
    return turned;
  }
  return first;
}

}  // namespace

namespace {

// A drawing grows by the bands its words take, its grid moved down by the
// heading's; they stand inside its border of a pitch on either side.
void addWordsToDrawing(PageLayout& drawing, const SheetWords& words) {
  // A drawing 200 points wide at a pitch of 7 leaves 186 for the words.
  const WordBands bands = wordBands(words, drawing.width - 2.0 * drawing.pitch, pageText());
  if (bands.above == 0.0 && bands.below == 0.0) return;
  // Dots and the words already placed move down together, so labels keep their distance from the
  // grid. With bands of 20 above and 12 below, a first dot at 30 goes to 50 and the height grows
  // by 32.
  for (PageTile& tile : drawing.pages.front().tiles) {
    tile.firstDotY += bands.above;
    for (PlacedWord& word : tile.words) word.y += bands.above;
  }
  drawing.height += bands.above + bands.below;
  // Built after the height has grown, so that the lower band lies inside the canvas. The margins
  // run top, right, bottom, left.
  const Paper canvas{{{drawing.width}, {drawing.height}},
                     {{0.0}, {drawing.pitch}, {drawing.pitch / 2.0}, {drawing.pitch}}};
  // Placed after the loop above, which would otherwise move the heading down as well.
  placeSheetWords(drawing, canvas, words, pageText());
}

double dotFillOf(const SheetDescription& sheet) {
  return sheet.ink == DotInk::grey ? greyDotFill : 0.0;
}

// A name the pages would draw with an empty box.
std::optional<SheetRefusal> nameWithoutGlyph(const SheetDescription& sheet) {
  if (std::optional<std::string> missing = pageText().missingCharacter(sheet.heading)) {
    SheetRefusal refusal;
    refusal.reason = SheetRefusal::Reason::noGlyph;
    refusal.name = sheet.heading;
    refusal.title = true;
    refusal.missing = std::move(*missing);
    return refusal;
  }
  // Without score lines the players' names are not checked, so an odd character in one does not
  // refuse the sheet.
  if (!sheet.score) return std::nullopt;
  for (const std::string& name : sheet.players) {
    if (name.empty()) continue;
    if (std::optional<std::string> missing = pageText().missingCharacter(name)) {
      SheetRefusal refusal;
      refusal.reason = SheetRefusal::Reason::noGlyph;
      refusal.name = name;
      refusal.missing = std::move(*missing);
      return refusal;
    }
  }
  return std::nullopt;
}

}  // namespace

std::variant<SheetDocument, SheetRefusal> makeSheetDocument(const SheetDescription& sheet,
                                                           const Paper& paper,
                                                           const PageFitting& fitting,
                                                           DocumentFormat format) {
  if (std::optional<SheetRefusal> refusal = nameWithoutGlyph(sheet)) return *refusal;
  if (format == DocumentFormat::svg && !laidOutAsBoards(sheet)) {
    PageLayout drawing = layOutDrawing(gridOf(sheet, fitting), spacingOf(fitting), pageText());
    drawing.dotFill = dotFillOf(sheet);
    addWordsToDrawing(drawing, wordsOf(sheet));
    // No paper was involved, so the direction is merely the default.
    return SheetDocument{format, drawSvg(drawing, sheet.title), Orientation::portrait};
  }
  // One drawing holds one page: boards spread over pages would lose some.
  const bool onePage =
      fitting.boards == BoardOverflow::refuse || format == DocumentFormat::svg;
  // Filled in by layOutTurned with the direction it settles on, and passed on so that the caller
  // knows how the pages lie.
  Orientation orientation = Orientation::portrait;
  std::variant<PageLayout, SheetRefusal> laidOut =
      layOutTurned(sheet, paper, fitting, onePage, orientation);
  if (const SheetRefusal* refusal = std::get_if<SheetRefusal>(&laidOut)) return *refusal;
  PageLayout& layout = std::get<PageLayout>(laidOut);
  // The layout functions are not told the ink, so the fill has to be set here, before either kind
  // of drawing.
  layout.dotFill = dotFillOf(sheet);
  if (format == DocumentFormat::svg) {
    return SheetDocument{format, drawSvg(layout, sheet.title), orientation};
  }
  // Drawn by cairo, then made ready for spoolers.
  return SheetDocument{format, finishPdf(drawPdf(layout, sheet.title)), orientation};
}

}  // namespace boxdot
