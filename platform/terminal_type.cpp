#include "platform/terminal_type.hpp"

// term.h defines short lower-case macros (columns, lines, ...): it comes
// last and only here.
#include <curses.h>
#include <term.h>

namespace boxdot {

namespace {

// What stands in the way, or nullopt. The type's description is loaded
// without touching any terminal (no file descriptor).
std::optional<std::string> missingAddressing(const char* term) {
  if (term == nullptr || *term == '\0') return "TERM is not set";
  const std::string name(term);
  int status = 0;
  if (setupterm(term, -1, &status) != OK) return "TERM=" + name + " is unknown to terminfo";
  const char* cup = tigetstr("cup");
  const bool addressing = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!addressing) return "TERM=" + name + " has none";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> whyScreensCannotRun(const char* term) {
  const std::optional<std::string> missing = missingAddressing(term);
  if (!missing) return std::nullopt;
  return "the screens need a terminal with cursor addressing, and " + *missing +
         "; boxdot --sheet makes a sheet without them";
}

}  // namespace boxdot
