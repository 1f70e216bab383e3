#pragma once
// Papers and sheets the page tests share.

#include <string>
#include <string_view>

#include "page/page_drawing.hpp"
#include "page/page_layout.hpp"
#include "page/pdf_finishing.hpp"

namespace boxdot::testing {

// Half an inch of margin all round, as for a file.
inline constexpr Margins fileMargins{{36.0}, {36.0}, {36.0}, {36.0}};
inline constexpr Paper a4{{{595.2756}, {841.8898}}, fileMargins};
inline constexpr Paper letter{{{612.0}, {792.0}}, fileMargins};
// As they lie, turned.
inline const Paper a4Landscape = orientedPaper(a4, Orientation::landscape);
inline const Paper letterLandscape = orientedPaper(letter, Orientation::landscape);

// `paper` with every margin `points` wide.
inline Paper withMargins(const Paper& paper, double points) {
  return {paper.size, {{points}, {points}, {points}, {points}}};
}

// A sheet titled as the printer's job is.
inline SheetGrid sampleSheet(int dots, int rows, const SheetPattern& pens) {
  return {dots, rows, &pens,
          "boxdot " + std::to_string(dots) + " x " + std::to_string(rows) + " " +
              std::string(pens.penName)};
}

// A layout's PDF as a printer or a file gets it: drawn, then finished.
inline std::string printedPdf(const PageLayout& layout, std::string_view title) {
  return finishPdf(drawPdf(layout, title));
}

}  // namespace boxdot::testing
