#pragma once
// Papers and sheets the page tests share.

#include <string>

#include "page/page_layout.hpp"

namespace boxdot::testing {

// Half an inch of margin all round, as for a file.
inline constexpr Margins fileMargins{36.0, 36.0, 36.0, 36.0};
inline constexpr Paper a4{595.2756, 841.8898, fileMargins, Orientation::portrait};
inline constexpr Paper letter{612.0, 792.0, fileMargins, Orientation::portrait};
inline constexpr Paper a4Landscape{595.2756, 841.8898, fileMargins, Orientation::landscape};
inline constexpr Paper letterLandscape{612.0, 792.0, fileMargins, Orientation::landscape};

// A sheet titled as the printer's job is.
inline SheetGrid sampleSheet(int dots, int rows, const SheetPattern& pens) {
  return {dots, rows, &pens,
          "boxdot " + std::to_string(dots) + " x " + std::to_string(rows) + " " +
              std::string(pens.penName)};
}

}  // namespace boxdot::testing
