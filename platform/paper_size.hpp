#pragma once
// Paper by name, and the system's paper, as libpaper knows them.

#include <optional>
#include <string>
#include <string_view>

#include "units/paper.hpp"

namespace boxdot {

// libpaper's papers (a4, letter, legal, a5, ...), in any case; nullopt for a
// name it does not know.
std::optional<NamedPaper> paperNamed(std::string_view name);

// The paper the system is set to (PAPERSIZE, else the file PAPERCONF or
// /etc/papersize names), or A4 when none of these names a known paper.
NamedPaper systemPaper();

}  // namespace boxdot
