#pragma once
// Whether the terminal that TERM names can show the screens at all.

#include <optional>
#include <string>

namespace boxdot {

// Why the screens cannot run on the terminal type `term` (TERM; nullptr
// when unset), as one sentence pointing to --sheet; nullopt when terminfo
// gives the type cursor addressing (cup). TERM=dumb, a type terminfo does
// not know and no TERM have none.
std::optional<std::string> whyScreensCannotRun(const char* term);

}  // namespace boxdot
