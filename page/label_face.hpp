#pragma once
// The face of the pages' labels and score lines, read straight from its font
// file with FreeType: naming a face through fontconfig would load the
// system's whole font configuration for a line or two of text.

#include <cairo.h>

#include <string>
#include <string_view>

#include "page/page_layout.hpp"

namespace boxdot {

// DejaVu Sans, as Debian's fonts-dejavu-core installs it.
inline constexpr const char* labelFontFile = BOXDOT_LABEL_FONT;

// The face from `fontFile`, kept for the rest of the run; the first call
// reads the file. Throws DrawingFailed, naming the file, when it is missing
// or is no font FreeType can read.
cairo_font_face_t* labelFace(const std::string& fontFile = labelFontFile);

// How far `text` (UTF-8) advances set in the label face at `fontSize`
// points, with the unhinted metrics that PDF and SVG pages use.
double labelTextWidth(std::string_view text, double fontSize);
// The whole extents of `text` so set: its ink's box and its advance.
cairo_text_extents_t labelTextExtents(std::string_view text, double fontSize);

// The label face as the layout's measurer.
class LabelFaceText : public TextMeasurer {
 public:
  TextExtent measure(std::string_view text, double size) const override;
};

}  // namespace boxdot
