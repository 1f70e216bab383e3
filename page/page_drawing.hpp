#pragma once
// A laid-out sheet drawn as a PDF (cairo) or an SVG (libxml2): black discs
// of one diameter, and the label of each tiled page. The documents are
// built in memory, each row of dots drawn once and reused.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "page/page_layout.hpp"

namespace boxdot {

// cairo could not draw a document (it runs out of memory, above all).
class DrawingFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The labels' font file is missing or no font: no want of memory, and
// what to install says it.
class LabelFontUnreadable : public DrawingFailed {
 public:
  explicit LabelFontUnreadable(std::string file)
      : DrawingFailed("the labels' font " + file +
                      " is missing or unreadable (Debian's fonts-dejavu-core has it)"),
        file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// One PDF page for each page of the layout, its tiles drawn on it;
// `title` goes into the document's information. Made for spoolers: no
// transparency group, printed at actual size.
std::string drawPdf(const PageLayout& layout, std::string_view title);
// The first page's tiles as one SVG drawing of the layout's size, on white,
// with `title` as its title.
std::string drawSvg(const PageLayout& layout, std::string_view title);

}  // namespace boxdot
