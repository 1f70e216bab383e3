#pragma once
// Paper by name, and the system's paper, as libpaper knows them.

#include <optional>
#include <string>
#include <string_view>

namespace boxdot {

// Upright, in points.
struct PaperSize {
  std::string name;  // as libpaper spells it: "a4", "letter"
  double width = 0.0;
  double height = 0.0;
};

// libpaper's papers (a4, letter, legal, a5, ...), in any case; nullopt for a
// name it does not know.
std::optional<PaperSize> paperNamed(std::string_view name);

// The paper the system is set to (PAPERSIZE, else the file PAPERCONF or
// /etc/papersize names), or A4 when none of these names a known paper.
PaperSize systemPaper();

}  // namespace boxdot
