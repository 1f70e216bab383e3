#include "page/pdf_finishing.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>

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

}  // namespace

std::string finishPdf(const std::string& cairoPdf) {
  try {
    QPDF pdf;
    // cairo 1.16 names a form reused on a page once for each use; QPDF keeps
    // one, as it should, and need not say so on standard error.
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("cairo's PDF", cairoPdf.data(), cairoPdf.size());
    dropTransparencyGroups(pdf);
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
