#pragma once
// cairo's PDF made ready for spoolers: every page and form without its
// transparency group, the catalogue asking for the page at its own size,
// and the objects written again, compressed, by QPDF.

#include <string>

namespace boxdot {

// Raises a Failure when QPDF cannot read or write the document.
std::string finishPdf(const std::string& cairoPdf);

}  // namespace boxdot
