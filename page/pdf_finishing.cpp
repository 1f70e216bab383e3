#include "page/pdf_finishing.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "page/page_drawing.hpp"

namespace boxdot {

namespace {

// cairo gives every page a transparency group, and forms may carry one too.
// Nothing on our pages is transparent, so the group changes nothing drawn,
// but spoolers that keep it (cups-filters before 2.0) make Ghostscript
// composite a page-sized buffer, and a PostScript printer gets each page as
// a bitmap.
void dropTransparencyGroups(QPDF& pdf) {
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    page.getObjectHandle().removeKey("/Group");
    // The rows of dots and any form drawn inside them.
    page.forEachFormXObject(true, [](QPDFObjectHandle& form, QPDFObjectHandle&, const std::string&) {
      form.getDict().removeKey("/Group");
    });
  }
}

// "Fit to page" in a viewer's print dialogue would change the pitch chosen.
void askForActualSize(QPDF& pdf) {
  pdf.getRoot().replaceKey("/ViewerPreferences",
                           QPDFObjectHandle::parse("<< /PrintScaling /None >>"));
}

// A graphics state that sets nothing but an opaque alpha, the default: cairo
// sets one before most drawing, and nothing on our pages is transparent.
bool onlyOpaque(QPDFObjectHandle state) {
  if (!state.isDictionary()) return false;
  for (const std::string& key : state.getKeys()) {
    QPDFObjectHandle value = state.getKey(key);
    const bool opaque = (key == "/CA" || key == "/ca") && value.isNumber() &&
                        value.getNumericValue() == 1.0;
    if (!opaque && key != "/Type") return false;
  }
  return true;
}

// A content stream without the `/name gs` of the states named.
class WithoutStates : public QPDFObjectHandle::TokenFilter {
 public:
  explicit WithoutStates(std::set<std::string> names) : names_(std::move(names)) {}

  void handleToken(const QPDFTokenizer::Token& token) override {
    if (!held_.empty()) {
      if (token.getType() == QPDFTokenizer::tt_space) {
        held_.push_back(token);
        return;
      }
      if (token.isWord("gs")) {
        held_.clear();
        return;
      }
      release();
    }
    if (token.getType() == QPDFTokenizer::tt_name && names_.contains(token.getValue())) {
      held_.push_back(token);
      return;
    }
    writeToken(token);
  }
  void handleEOF() override { release(); }

 private:
  void release() {
    for (const QPDFTokenizer::Token& token : held_) writeToken(token);
    held_.clear();
  }

  std::set<std::string> names_;
  std::vector<QPDFTokenizer::Token> held_;  // a name of `names_` and the blanks after it
};

void dropOpaqueStates(QPDF& pdf) {
  // Every page's contents first: pages may share their resources.
  std::vector<std::pair<QPDFObjectHandle, std::set<std::string>>> dropped;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle states = page.getAttribute("/Resources", false).getKeyIfDict("/ExtGState");
    if (!states.isDictionary()) continue;
    std::set<std::string> opaque;
    for (const std::string& name : states.getKeys()) {
      if (onlyOpaque(states.getKey(name))) opaque.insert(name);
    }
    if (opaque.empty()) continue;
    WithoutStates filter(opaque);
    Pl_Buffer contents("page contents");
    page.filterContents(&filter, &contents);
    const std::unique_ptr<Buffer> filtered(contents.getBuffer());
    page.getObjectHandle().replaceKey(
        "/Contents",
        QPDFObjectHandle::newStream(
            &pdf, std::string(reinterpret_cast<const char*>(filtered->getBuffer()),
                              filtered->getSize())));
    dropped.emplace_back(states, std::move(opaque));
  }
  for (auto& [states, names] : dropped) {
    for (const std::string& name : names) states.removeKey(name);
  }
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    QPDFObjectHandle states = resources.getKeyIfDict("/ExtGState");
    if (states.isDictionary() && states.getKeys().empty()) resources.removeKey("/ExtGState");
  }
}

// poppler keeps a Type 3 glyph whose size the font's box gives as a bitmap
// and sets each use of it at a whole pixel, up to a pixel from its place. A
// box of zeros (PDF: assume nothing of the glyphs' size) has it draw each
// dot where it is, as Ghostscript does anyway from each glyph's own box,
// which it still caches for a printer.
void leaveType3SizesOpen(QPDF& pdf) {
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (object.isDictionary() && object.getKey("/Subtype").isNameAndEquals("/Type3")) {
      object.replaceKey("/FontBBox", QPDFObjectHandle::parse("[0 0 0 0]"));
    }
  }
}

}  // namespace

std::string finishPdf(const std::string& cairoPdf) {
  try {
    QPDF pdf;
    // cairo 1.16 names a form reused on a page once for each use; QPDF keeps
    // one, as it should, and need not say so on standard error.
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("cairo's PDF", cairoPdf.data(), cairoPdf.size());
    dropTransparencyGroups(pdf);
    dropOpaqueStates(pdf);
    leaveType3SizesOpen(pdf);
    askForActualSize(pdf);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setCompressStreams(true);
    // The same pages give the same bytes, the document's ID included.
    writer.setDeterministicID(true);
    writer.write();
    const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
    return {reinterpret_cast<const char*>(written->getBuffer()), written->getSize()};
  } catch (const std::exception& failure) {
    drawingFailed(Cause::drawing, std::string("finishing the PDF: ") + failure.what());
  }
}

}  // namespace boxdot
