/*
 * Parses a PDF held in memory with QPDF and tallies what its objects and content streams hold into
 * one PdfStructure. readPdfStructure goes over the document twice: first over its objects, for
 * transparency groups, forms and Type 3 glyph procedures, then over its pages. Each of these
 * contents gets a PathReader of its own, which gathers operands until their operator comes and
 * adds to the counts all readers share. Only the pages' readers are given fonts and asked for
 * their uses, so Type 3 strings and form uses are counted for pages alone.
 */
#include "page/testing/pdf_structure.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <utility>
#include <vector>

namespace boxdot::testing {

namespace {

// Counts the sub-paths of a content stream, and those that go nowhere. The
// coordinates are compared as written: a zero-length segment is written
// with its two ends the same.
class PathReader : public QPDFObjectHandle::ParserCallbacks {
 public:
  // `fonts`: the content's font resources, to tell which strings are in a
  // Type 3 font.
  explicit PathReader(PdfStructure& structure, QPDFObjectHandle fonts = QPDFObjectHandle())
      : structure_(structure), fonts_(std::move(fonts)) {}

  // Operands precede their operator in a content stream, so they are kept until it arrives and
  // dropped once it is handled. A sub-path begun by m is counted only when something closes it:
  // the next m or re, a painting operator or the end of the content.
  void handleObject(QPDFObjectHandle object) override {
    if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    }
    const std::string op = object.getOperatorValue();
    if (op == "m") {
      closeSubPath();
      if (operands_.size() == 2) points_ = {pointAt(0)};
    } else if ((op == "l" || op == "c" || op == "v" || op == "y") && !points_.empty()) {
      // Control points are kept as well as end points, so a curve that comes back to its start is
      // not taken for one that goes nowhere: 0 0 m 1 1 2 2 0 0 c leaves four points, not all the
      // same.
      for (std::size_t i = 0; i + 1 < operands_.size(); i += 2) points_.push_back(pointAt(i));
    } else if (op == "re") {
      // A rectangle is complete in itself and is counted here, without points_. Both sides must be
      // 0 for it to go nowhere: 5 5 10 0 re still counts as a line.
      closeSubPath();
      ++structure_.subPaths;
      const bool empty = operands_.size() == 4 && operands_[2].getNumericValue() == 0.0 &&
                         operands_[3].getNumericValue() == 0.0;
      if (empty) ++structure_.zeroLengthSubPaths;
    } else if (isPainting(op)) {
      closeSubPath();
    } else if (op == "Do") {
      ++uses_;
    } else if (op == "gs") {
      ++structure_.graphicsStates;
    } else {
      readText(op);
    }
    operands_.clear();
  }
  void handleEOF() override { closeSubPath(); }

  int uses() const { return uses_; }

 private:
  using Point = std::pair<double, double>;

  void readText(const std::string& op) {
    if (op == "BT" || op == "Tm") {
      // BT counts as a placement too, since it resets the text matrix.
      placed_ = true;
    } else if (op == "Tf" && !operands_.empty() && operands_.front().isName()) {
      // Without a font dictionary, as for forms and glyphs, the empty handle leaves type3_ false
      // and no string is counted.
      QPDFObjectHandle font =
          fonts_.isDictionary() ? fonts_.getKey(operands_.front().getName()) : QPDFObjectHandle();
      type3_ = font.isDictionary() && font.getKey("/Subtype").isNameAndEquals("/Type3");
    } else if ((op == "Tj" || op == "'" || op == "\"" || op == "TJ") && type3_) {
      // Only the first string operator after a placement counts: BT, Tm, Tj, Tj gives one
      // placement and two strings.
      if (placed_) ++structure_.type3Placements;
      placed_ = false;
      // TJ takes an array of strings with spacing numbers between them, the others a string
      // directly. [(ab) -20 (c)] TJ gives 2 strings and 3 codes.
      for (QPDFObjectHandle operand : operands_) {
        if (operand.isString()) countString(operand);
        if (!operand.isArray()) continue;
        for (QPDFObjectHandle item : operand.getArrayAsVector()) {
          if (item.isString()) countString(item);
        }
      }
    }
  }
  void countString(QPDFObjectHandle string) {
    ++structure_.type3Strings;
    // A Type 3 font is a simple font, one byte to a code, so the string's length is its number of
    // glyphs.
    structure_.type3Codes += static_cast<int>(string.getStringValue().size());
  }

  static bool isPainting(const std::string& op) {
    for (const char* painting : {"S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "n"}) {
      if (op == painting) return true;
    }
    return false;
  }
  Point pointAt(std::size_t i) {
    return {operands_[i].getNumericValue(), operands_[i + 1].getNumericValue()};
  }
  void closeSubPath() {
    if (points_.empty()) return;
    ++structure_.subPaths;
    bool somewhere = false;
    // A lone m has just its own point to compare and so counts as going nowhere.
    for (const Point& point : points_) somewhere = somewhere || point != points_.front();
    if (!somewhere) ++structure_.zeroLengthSubPaths;
    points_.clear();
  }

  PdfStructure& structure_;
  QPDFObjectHandle fonts_;
  bool type3_ = false;      // the current font
  bool placed_ = false;     // by a text matrix, since the last string
  std::vector<QPDFObjectHandle> operands_;
  std::vector<Point> points_;
  int uses_ = 0;
};

}  // namespace

PdfStructure readPdfStructure(const std::string& pdf) {
  QPDF document;
  // QPDF reads from this memory without copying it, so `pdf` must outlive `document`.
  document.processMemoryFile("drawn PDF", pdf.data(), pdf.size());
  PdfStructure structure;
  QPDFObjectHandle info = document.getTrailer().getKey("/Info");
  if (info.isDictionary() && info.getKey("/Title").isString()) {
    structure.title = info.getKey("/Title").getUTF8Value();
  }
  QPDFObjectHandle preferences = document.getRoot().getKey("/ViewerPreferences");
  if (preferences.isDictionary() && preferences.getKey("/PrintScaling").isName()) {
    structure.printScaling = preferences.getKey("/PrintScaling").getName();
  }
  // These are the indirect objects, each met once however often it is used: a form drawn three
  // times adds 1 to forms here and 3 to formUses below.
  for (QPDFObjectHandle object : document.getAllObjects()) {
    QPDFObjectHandle dictionary = object.isStream() ? object.getDict() : object;
    if (!dictionary.isDictionary()) continue;
    QPDFObjectHandle group = dictionary.getKey("/Group");
    if (group.isDictionary() && group.getKey("/S").isNameAndEquals("/Transparency")) {
      ++structure.transparencyGroups;
    }
    if (object.isStream() && dictionary.getKey("/Subtype").isNameAndEquals("/Form")) {
      ++structure.forms;
      PathReader reader(structure);
      object.parseAsContents(&reader);
    }
    if (dictionary.getKey("/Subtype").isNameAndEquals("/Type3")) {
      ++structure.type3Fonts;
      QPDFObjectHandle glyphs = dictionary.getKey("/CharProcs");
      if (!glyphs.isDictionary()) continue;
      for (const std::string& name : glyphs.getKeys()) {
        ++structure.type3Glyphs;
        PathReader reader(structure);
        glyphs.getKey(name).parseAsContents(&reader);
      }
    }
  }
  for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(document).getAllPages()) {
    ++structure.pages;
    // Resources may be inherited from the page tree, which getAttribute follows. A page without
    // fonts gives a null handle, and none of its strings count as Type 3.
    PathReader reader(structure, page.getAttribute("/Resources", false).getKeyIfDict("/Font"));
    page.parseContents(&reader);
    structure.formUses += reader.uses();
  }
  return structure;
}

}  // namespace boxdot::testing
