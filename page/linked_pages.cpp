// The page drawing of this build, as the module gives it to the program.

#include <glib.h>

#include "page/page_access.hpp"

namespace boxdot {

namespace {

class LinkedPages final : public PageAccess {
 public:
  std::variant<SheetDocument, SheetRefusal> makeSheetDocument(const SheetDescription& sheet,
                                                              const Paper& paper,
                                                              const PageFitting& fitting,
                                                              DocumentFormat format) override {
    // Qualified, as the bare name would find this member and call itself without end.
    return boxdot::makeSheetDocument(sheet, paper, fitting, format);
  }
  std::optional<NamedPaper> paperNamed(std::string_view name) override {
    return boxdot::paperNamed(name);
  }
  NamedPaper systemPaper() override { return boxdot::systemPaper(); }
  bool isPageText(std::string_view text) override {
    // Must come first: the GLib calls below are defined for well-formed UTF-8 only. Empty text
    // passes.
    if (g_utf8_validate_len(text.data(), text.size(), nullptr) == FALSE) return false;
    for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
      // Tests the decoded character, not its bytes, so U+0085 (bytes C2 85) is refused too.
      if (g_unichar_iscntrl(g_utf8_get_char(p)) != FALSE) return false;
    }
    return true;
  }
};

}  // namespace

PageAccess& linkedPageAccess() {
  // Made on the first call and shared by all later ones; callers do not own it.
  static LinkedPages pages;
  return pages;
}

}  // namespace boxdot
