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
  int subPaths = 0;          // in the pages', forms' and Type 3 glyphs' content
  int zeroLengthSubPaths = 0;  // those whose points all coincide
  int type3Fonts = 0;
  int type3Glyphs = 0;         // glyph procedures of all of them
  int type3Strings = 0;        // strings the pages show in a Type 3 font
  int type3Codes = 0;          // the glyphs of those strings
  int type3Placements = 0;     // of those, shown where a text matrix (Tm) put them
  int graphicsStates = 0;      // gs operators in the pages' content
};

PdfStructure readPdfStructure(const std::string& pdf);

}  // namespace boxdot::testing
