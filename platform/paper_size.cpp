#include "platform/paper_size.hpp"

#include <paper.h>

#include <cstdlib>
#include <memory>

namespace boxdot {

namespace {

// libpaper's set-up, undone when done.
class PaperLibrary {
 public:
  PaperLibrary() { paperinit(); }
  ~PaperLibrary() { paperdone(); }
  PaperLibrary(const PaperLibrary&) = delete;
  PaperLibrary& operator=(const PaperLibrary&) = delete;
};

std::optional<NamedPaper> lookUp(const char* name) {
  const struct paper* found = paperinfo(name);
  if (found == nullptr) return std::nullopt;
  return NamedPaper{papername(found),
                    {{Points{paperpswidth(found)}, Points{paperpsheight(found)}}, {}}};
}

}  // namespace

std::optional<NamedPaper> paperNamed(std::string_view name) {
  const PaperLibrary library;
  return lookUp(std::string(name).c_str());
}

NamedPaper systemPaper() {
  const PaperLibrary library;
  // systempapername gives a copy of its own (or nothing when no setting or
  // file is there), for us to free.
  const std::unique_ptr<char, decltype(&std::free)> name(systempapername(), &std::free);
  if (name) {
    if (std::optional<NamedPaper> paper = lookUp(name.get())) return *paper;
  }
  return *lookUp("a4");
}

}  // namespace boxdot
