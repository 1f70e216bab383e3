#pragma once
// A laid-out sheet drawn as a PDF with cairo: black discs of one diameter,
// and the label of each tiled page. The document is built in memory, the
// disc drawn once as the glyph of a font of its own, each row one string of
// it. (The SVG drawing: svg_drawing.hpp.)

#include <cairo.h>

#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "page/page_layout.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

// A library could not draw the document: cairo, libxml2 or QPDF, in its
// own words. For want of memory, above all; the error is Out of memory
// either way.
[[noreturn]] inline void drawingFailed(
    Cause cause, std::string words,
    const std::source_location& where = std::source_location::current()) {
  raiseFailure({error::outOfMemory, cause, std::move(words)}, where);
}
// cairo's own status, as the cause it is.
[[noreturn]] void cairoFailed(cairo_status_t status,
                              const std::source_location& where = std::source_location::current());

// One PDF page for each page of the layout, its tiles drawn on it, as
// cairo writes it; `title` goes into the document's information. finishPdf
// makes it one for spoolers.
std::string drawPdf(const PageLayout& layout, std::string_view title);

}  // namespace boxdot
