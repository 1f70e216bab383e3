#include "platform/terminal_type.hpp"

#include <array>
#include <cstdint>

#include "console/screen/scan_codes.hpp"

// term.h defines short lower-case macros (columns, lines, ...): it comes
// last and only here.
#include <curses.h>
#include <term.h>

namespace boxdot {

namespace {

// A string capability, or empty when the type has none.
std::string stringCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

using Lookup = TerminalDescription::Lookup;

// Loads the description of `term` for the calls above, without touching any
// terminal (no file descriptor).
Lookup loadType(const char* term) {
  if (term == nullptr || *term == '\0') return Lookup::notSet;
  int status = 0;
  if (setupterm(term, -1, &status) == OK) return Lookup::found;
  // On failure the status says why: 1 a hardcopy type, 0 none known (or a
  // generic one), -1 no database.
  if (status == 1) return Lookup::hardcopy;
  if (status == -1) return Lookup::noDatabase;
  return Lookup::unknown;
}

struct KeyCapability {
  const char* name;
  std::uint8_t scanCode;
};
// The keys whose terminfo strings are read: those with a PC scan code of
// their own. Not kb2 (keypad 5), which st and xterm send for a typed 5 in
// keypad-transmit mode, nor kf13 on, which mean Shift+F1 on one terminal and
// Shift+F3 on another.
constexpr std::array<KeyCapability, 23> keyCapabilities{{
    {"kcuu1", scan::up},       {"kcud1", scan::down},     {"kcuf1", scan::right},
    {"kcub1", scan::left},     {"khome", scan::home},     {"kend", scan::end},
    {"kich1", scan::insert},   {"kdch1", scan::del},      {"kpp", scan::pageUp},
    {"knp", scan::pageDown},   {"kcbt", scan::shiftTab},  {"kf1", scan::f1},
    {"kf2", scan::f2},         {"kf3", scan::f3},         {"kf4", scan::f4},
    {"kf5", scan::f5},         {"kf6", scan::f6},         {"kf7", scan::f7},
    {"kf8", scan::f8},         {"kf9", scan::f9},         {"kf10", scan::f10},
    {"kf11", scan::f11},       {"kf12", scan::f12},
}};

}  // namespace

TerminalDescription describeTerminal(const char* term) {
  TerminalDescription description;
  description.term = term != nullptr ? term : "";
  description.lookup = loadType(term);
  if (description.lookup != Lookup::found) return description;
  description.cursorAddressing = !stringCapability("cup").empty();
  for (const KeyCapability& key : keyCapabilities) {
    std::string bytes = stringCapability(key.name);
    // Only escape sequences: a lone byte (DEL, BS) is read by its own rules.
    if (bytes.size() < 2 || bytes[0] != '\x1b') continue;
    description.keys.sequences.push_back({std::move(bytes), extendedKey(key.scanCode)});
  }
  description.keypadTransmit = stringCapability("smkx");
  description.keypadLocal = stringCapability("rmkx");
  description.backgroundErase = tigetflag("bce") > 0;
  // Only the Linux console's Pause key sends ESC [ P.
  description.keys.pauseAsCsiP = description.term == "linux";
  del_curterm(cur_term);
  return description;
}

std::optional<std::string> whyScreensCannotRun(const TerminalDescription& terminal) {
  const std::string type = "TERM=" + terminal.term;
  std::string missing;
  switch (terminal.lookup) {
    case Lookup::found:
      if (terminal.cursorAddressing) return std::nullopt;
      missing = type + " has none";
      break;
    case Lookup::notSet:
      missing = "TERM is not set";
      break;
    case Lookup::unknown:
      missing = type + " is unknown to terminfo";
      break;
    case Lookup::hardcopy:
      missing = type + " is a printing terminal";
      break;
    case Lookup::noDatabase:
      missing = "no terminfo database was found for " + type;
      break;
  }
  return "the screens need a terminal with cursor addressing, and " + missing +
         "; boxdot --sheet makes a sheet without them";
}

}  // namespace boxdot
