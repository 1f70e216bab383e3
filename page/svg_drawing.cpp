// The SVG drawing, written as an XML tree with libxml2 rather than through
// cairo's SVG surface: cairo 1.16 has no call for a title, and its SVG
// surface never frees the recording surfaces that rows reused by `<use>`
// are drawn on. SVG has discs of its own (`circle`), so nothing is lost.

#include "page/svg_drawing.hpp"

#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "page/page_text.hpp"
#include "page/page_drawing.hpp"

namespace boxdot {

namespace {

struct DocumentRelease {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct TextRelease {
  void operator()(xmlChar* text) const { xmlFree(text); }
};
using Document = std::unique_ptr<xmlDoc, DocumentRelease>;

const xmlChar* xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// A length in points to a thousandth, as short as it goes: "21.6", "0".
std::string number(double points) {
  char text[32];
  const auto [end, failed] =
      std::to_chars(text, text + sizeof text, points, std::chars_format::fixed, 3);
  std::string kept(text, failed == std::errc{} ? end : text);
  if (kept.find('.') != std::string::npos) {
    kept.erase(kept.find_last_not_of('0') + 1);
    if (kept.back() == '.') kept.pop_back();
  }
  return kept == "-0" ? "0" : kept;
}

// A grey level (0 black to 1 white) as an SVG colour: 0.5 is "#808080".
std::string greyColour(double level) {
  const int value = static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * 255.0));
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", value, value, value);
  return text;
}

// Elements and attributes; libxml2 reports only a want of memory.
class SvgTree {
 public:
  SvgTree() : document_(xmlNewDoc(xml("1.0"))) {
    if (!document_) drawingFailed(Cause::outOfMemory, "out of memory for the drawing");
  }

  xmlNode* root(double width, double height) {
    xmlNode* svg = xmlNewDocNode(document_.get(), nullptr, xml("svg"), nullptr);
    check(svg);
    xmlDocSetRootElement(document_.get(), svg);
    xmlSetNs(svg, xmlNewNs(svg, xml("http://www.w3.org/2000/svg"), nullptr));
    xlink_ = xmlNewNs(svg, xml("http://www.w3.org/1999/xlink"), xml("xlink"));
    check(xlink_);
    set(svg, "width", number(width) + "pt");
    set(svg, "height", number(height) + "pt");
    set(svg, "viewBox", "0 0 " + number(width) + " " + number(height));
    set(svg, "version", "1.1");
    return svg;
  }

  xmlNode* add(xmlNode* parent, const char* name, const std::string& text = {}) {
    xmlNode* element = xmlNewChild(parent, parent->ns, xml(name), nullptr);
    check(element);
    // As text, so libxml2 escapes what XML would read as markup.
    if (!text.empty()) xmlNodeAddContentLen(element, xml(text.c_str()), static_cast<int>(text.size()));
    return element;
  }

  void set(xmlNode* element, const char* name, const std::string& value) {
    check(xmlSetProp(element, xml(name), xml(value.c_str())));
  }

  // A use of the element named `id`, at (x, y).
  void use(xmlNode* parent, const std::string& id, double x, double y) {
    xmlNode* element = add(parent, "use");
    check(xmlSetNsProp(element, xlink_, xml("href"), xml(("#" + id).c_str())));
    if (x != 0.0) set(element, "x", number(x));
    if (y != 0.0) set(element, "y", number(y));
  }

  std::string written() {
    xmlChar* text = nullptr;
    int length = 0;
    xmlDocDumpFormatMemoryEnc(document_.get(), &text, &length, "UTF-8", 1);
    const std::unique_ptr<xmlChar, TextRelease> owned(text);
    if (text == nullptr || length < 0) {
      drawingFailed(Cause::outOfMemory, "out of memory for the drawing");
    }
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)};
  }

 private:
  template <typename Made>
  static void check(Made* made) {
    if (made == nullptr) drawingFailed(Cause::outOfMemory, "out of memory for the drawing");
  }

  Document document_;
  xmlNs* xlink_ = nullptr;
};

// One disc, and one row of uses of it for each length of row the drawing
// has, each row placed by a use of its own.
class SvgDots {
 public:
  SvgDots(SvgTree& tree, xmlNode* defs, double pitch, double diameter, double fill)
      : tree_(tree), defs_(defs), pitch_(pitch) {
    xmlNode* disc = tree_.add(defs_, "circle");
    tree_.set(disc, "id", "dot");
    tree_.set(disc, "r", number(diameter / 2.0));
    // Black is SVG's own fill.
    if (fill > 0.0) tree_.set(disc, "fill", greyColour(fill));
  }

  // A row's first dot at the origin.
  const std::string& row(int dots) {
    std::string& id = rows_[dots];
    if (!id.empty()) return id;
    id = "row" + std::to_string(dots);
    xmlNode* group = tree_.add(defs_, "g");
    tree_.set(group, "id", id);
    for (int dot = 0; dot < dots; ++dot) tree_.use(group, "dot", dot * pitch_, 0.0);
    return id;
  }

 private:
  SvgTree& tree_;
  xmlNode* defs_;
  double pitch_;
  std::map<int, std::string> rows_;
};

// A placed word as the outlines of its glyphs, set as on the PDF's page:
// a viewer's own fonts would set it otherwise (another face, no fallback,
// their own widths). The words stay readable to software in aria-label.
void addWord(SvgTree& tree, xmlNode* svg, const PlacedWord& word) {
  xmlNode* path = tree.add(svg, "path");
  tree.set(path, "aria-label", word.text);
  std::string place = "translate(" + number(word.x) + " " + number(word.y) + ")";
  if (word.turn != 0) place += " rotate(" + std::to_string(90 * word.turn) + ")";
  tree.set(path, "transform", place);
  tree.set(path, "d", pageText().outline(word));
}

}  // namespace

std::string drawSvg(const PageLayout& layout, std::string_view title) {
  SvgTree tree;
  xmlNode* svg = tree.root(layout.width, layout.height);
  tree.add(svg, "title", std::string(title));
  // Paper, for viewers that would show the drawing on a dark ground.
  xmlNode* paper = tree.add(svg, "rect");
  tree.set(paper, "width", number(layout.width));
  tree.set(paper, "height", number(layout.height));
  tree.set(paper, "fill", "#fff");
  SvgDots dots(tree, tree.add(svg, "defs"), layout.pitch, layout.dot, layout.dotFill);
  // The first page: its first tile and the boards that share it.
  if (layout.pages.empty()) return tree.written();
  for (const PageTile& tile : layout.pages.front().tiles) {
    const std::string& row = dots.row(tile.dots.count());
    for (int r = 0; r < tile.rows.count(); ++r) {
      tree.use(svg, row, tile.firstDotX, tile.firstDotY + r * layout.pitch);
    }
    for (const PlacedWord& word : tile.words) addWord(tree, svg, word);
  }
  return tree.written();
}

}  // namespace boxdot
