#pragma once
// For tests of drawn PDFs: what the document's objects and content streams
// hold, read with QPDF.

#include <string>

namespace boxdot::testing {

struct PdfStructure {
  int pages = 0;
  std::string title;         // the document information's /Title
  int transparencyGroups = 0;  // on pages and forms
  std::string printScaling;  // the catalogue's /ViewerPreferences /PrintScaling
  int forms = 0;             // form XObjects
  int formUses = 0;          // Do operators in the pages' content
  int subPaths = 0;          // in the pages' and forms' content
  int zeroLengthSubPaths = 0;  // those whose points all coincide
};

PdfStructure readPdfStructure(const std::string& pdf);

}  // namespace boxdot::testing
