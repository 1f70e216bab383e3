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
  explicit PathReader(PdfStructure& structure) : structure_(structure) {}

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
      for (std::size_t i = 0; i + 1 < operands_.size(); i += 2) points_.push_back(pointAt(i));
    } else if (op == "re") {
      closeSubPath();
      ++structure_.subPaths;
      const bool empty = operands_.size() == 4 && operands_[2].getNumericValue() == 0.0 &&
                         operands_[3].getNumericValue() == 0.0;
      if (empty) ++structure_.zeroLengthSubPaths;
    } else if (isPainting(op)) {
      closeSubPath();
    } else if (op == "Do") {
      ++uses_;
    }
    operands_.clear();
  }
  void handleEOF() override { closeSubPath(); }

  int uses() const { return uses_; }

 private:
  using Point = std::pair<double, double>;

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
    for (const Point& point : points_) somewhere = somewhere || point != points_.front();
    if (!somewhere) ++structure_.zeroLengthSubPaths;
    points_.clear();
  }

  PdfStructure& structure_;
  std::vector<QPDFObjectHandle> operands_;
  std::vector<Point> points_;
  int uses_ = 0;
};

}  // namespace

PdfStructure readPdfStructure(const std::string& pdf) {
  QPDF document;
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
  }
  for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(document).getAllPages()) {
    ++structure.pages;
    PathReader reader(structure);
    page.parseContents(&reader);
    structure.formUses += reader.uses();
  }
  return structure;
}

}  // namespace boxdot::testing
