#pragma once
// What the program asks of the page drawing: a sheet's document, the
// papers by name and the system's paper, whether a text can be set on a
// page. The drawing (cairo, QPDF, FreeType, libxml2, GLib) and libpaper
// live in a module of their own, loaded the first time a page is asked
// for, so that the screens load nothing of them; pageAccess() is that
// module's, or (in tests) the drawing linked in.

#include <optional>
#include <string_view>
#include <variant>

#include "page/sheet_document.hpp"
#include "platform/paper_size.hpp"

namespace boxdot {

class PageAccess {
 public:
  virtual ~PageAccess() = default;
  // As makeSheetDocument (sheet_document.hpp) makes it.
  virtual std::variant<SheetDocument, SheetRefusal> makeSheetDocument(const SheetDescription& sheet,
                                                                      const Paper& paper,
                                                                      const PageFitting& fitting,
                                                                      DocumentFormat format) = 0;
  // As paper_size.hpp finds them.
  virtual std::optional<NamedPaper> paperNamed(std::string_view name) = 0;
  virtual NamedPaper systemPaper() = 0;
  // Well-formed UTF-8 with no control character (C0, DEL or C1) in it.
  virtual bool isPageText(std::string_view text) = 0;
};

// The drawing's side; raises a Failure (Cause::partMissing) when it cannot be
// loaded.
PageAccess& pageAccess();
// The drawing of this build, linked in (the module's, and the tests').
PageAccess& linkedPageAccess();

}  // namespace boxdot
