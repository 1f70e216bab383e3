#pragma once
// The face of the pages' labels and score lines, read straight from its font
// file with FreeType: naming a face through fontconfig would load the
// system's whole font configuration for a line or two of text.

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "page/page_layout.hpp"

namespace boxdot {

// DejaVu Sans, as Debian's fonts-dejavu-core installs it.
inline constexpr const char* labelFontFile = BOXDOT_LABEL_FONT;

// The face from `fontFile`, kept for the rest of the run; the first call
// reads the file. Throws LabelFontUnreadable, naming the file, when it is
// missing or is no font FreeType can read.
cairo_font_face_t* labelFace(const std::string& fontFile = labelFontFile);

// How far `text` (UTF-8) advances set in the label face at `fontSize`
// points, with the unhinted metrics that PDF and SVG pages use.
double labelTextWidth(std::string_view text, double fontSize);
// The whole extents of `text` so set: its ink's box and its advance.
cairo_text_extents_t labelTextExtents(std::string_view text, double fontSize);

// A word set on a page: its text in the label face at labelFontSize, from
// `x` on the baseline `baseline`.
struct PlacedText {
  std::string text;
  double x = 0.0;
  double baseline = 0.0;
};
// A tile's own column letters over its first row, each centred on its
// column, and its row numbers before its first column, right-aligned to the
// grid with the digits' middle on their row; none without coordinates.
std::vector<PlacedText> coordinatesOf(const PageTile& tile, const PageLayout& layout);

// A tile's score lines, one a pair of players.
std::vector<std::string> scoreLinesOf(const PageTile& tile);
// The size they are set in: scoreFontSize, or smaller where the face runs
// the widest of them wider than their room.
double scoreLineFontSize(const PageTile& tile);

}  // namespace boxdot
