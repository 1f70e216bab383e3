#pragma once
// A laid-out sheet drawn as a PDF with cairo: black discs of one diameter,
// and the label of each tiled page. The document is built in memory, the
// disc drawn once as the glyph of a font of its own, each row one string of
// it. (The SVG drawing: svg_drawing.hpp.)

#include <stdexcept>
#include <string>
#include <string_view>

#include "page/page_layout.hpp"

namespace boxdot {

// cairo could not draw a document (it runs out of memory, above all).
class DrawingFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One PDF page for each page of the layout, its tiles drawn on it, as
// cairo writes it; `title` goes into the document's information. finishPdf
// makes it one for spoolers.
std::string drawPdf(const PageLayout& layout, std::string_view title);

}  // namespace boxdot
