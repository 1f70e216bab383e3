#include "page/sheet_document.hpp"

#include <algorithm>

#include "page/page_drawing.hpp"
#include "page/page_layout.hpp"

namespace boxdot {

Paper withLeastMargins(const Paper& paper, Points least) {
  const Margins& m = paper.margins;
  return {paper.size,
          {std::max(m.top, least), std::max(m.right, least), std::max(m.bottom, least),
           std::max(m.left, least)}};
}

namespace {

bool isBoardSheet(const SheetDescription& sheet) {
  return sheet.boards > 1 || sheet.score;
}

SheetGrid gridOf(const SheetDescription& sheet) {
  return {sheet.dotsAcross, sheet.rows, sheet.pens, sheet.title};
}

std::optional<Points> pitchOf(const PageFitting& fitting) {
  if (!fitting.pitch) return std::nullopt;
  return toPoints(*fitting.pitch);
}

// The sheet's pages, or why there are none.
std::variant<PageLayout, SheetRefusal> layOut(const SheetDescription& sheet, const Paper& page,
                                              const PageFitting& fitting, bool onePage) {
  const SheetGrid grid = gridOf(sheet);
  const std::optional<Points> pitch = pitchOf(fitting);
  SheetRefusal refusal;
  refusal.pitch = pitch.value_or(Points{smallestPitch});
  refusal.leastMargin = fitting.leastMargin;
  if (!isBoardSheet(sheet)) {
    if (std::optional<PageLayout> layout = layOutPages(grid, page, pitch)) return *layout;
    refusal.reason = SheetRefusal::Reason::paperTooSmall;
    return refusal;
  }
  const BoardPage boards{sheet.boards, sheet.score, sheet.players};
  const std::optional<PageLayout> layout = onePage
                                               ? layOutBoards(grid, page, boards, pitch)
                                               : layOutBoardPages(grid, page, boards, pitch);
  if (layout) return *layout;
  refusal.boardsFitting = boardsFitting(grid, page, boards, pitch);
  return refusal;
}

}  // namespace

std::variant<SheetDocument, SheetRefusal> makeSheetDocument(const SheetDescription& sheet,
                                                           const Paper& paper,
                                                           const PageFitting& fitting,
                                                           DocumentFormat format) {
  if (format == DocumentFormat::svg && !isBoardSheet(sheet)) {
    return SheetDocument{format, drawSvg(layOutDrawing(gridOf(sheet), pitchOf(fitting)))};
  }
  const Paper page =
      orientedPaper(withLeastMargins(paper, fitting.leastMargin), fitting.orientation);
  // One drawing holds one page: boards spread over pages would lose some.
  const bool onePage =
      fitting.boards == BoardOverflow::refuse || format == DocumentFormat::svg;
  std::variant<PageLayout, SheetRefusal> laidOut = layOut(sheet, page, fitting, onePage);
  if (const SheetRefusal* refusal = std::get_if<SheetRefusal>(&laidOut)) return *refusal;
  const PageLayout& layout = std::get<PageLayout>(laidOut);
  if (format == DocumentFormat::svg) return SheetDocument{format, drawSvg(layout)};
  return SheetDocument{format, drawPdf(layout, sheet.title)};
}

}  // namespace boxdot
