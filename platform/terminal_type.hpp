#pragma once
// What the terminal that TERM names can do, from its terminfo description.

#include <optional>
#include <string>

#include "console/vt/key_decoder.hpp"

namespace boxdot {

// What terminfo says of a terminal type, read once at the start.
struct TerminalDescription {
  // What setupterm made of the type: its status told apart.
  enum class Lookup {
    found,
    notSet,      // no TERM, or an empty one
    unknown,     // terminfo does not know it (or knows it only as generic)
    hardcopy,    // a printing terminal, no screen
    noDatabase,  // no terminfo database at all
  };
  std::string term;  // TERM as it was read
  Lookup lookup = Lookup::notSet;
  bool cursorAddressing = false;  // cup
  // The key strings (kdch1, kich1, khome, kf1, ...) of the keys that have a
  // PC scan code; they hold in keypad-transmit mode.
  TerminalKeys keys;
  std::string keypadTransmit;  // smkx: keys as described, from the start
  std::string keypadLocal;     // rmkx: keys back as the shell had them
  // bce: an erase fills with the current background; without it, with the
  // terminal's default colours.
  bool backgroundErase = true;
};

// The description of `term` (TERM; nullptr when unset), read from terminfo
// without touching any terminal; defaults (no keys, bce) for a type that
// terminfo does not know, or none.
TerminalDescription describeTerminal(const char* term);

// Why the screens cannot run on the terminal, as one sentence pointing to
// --sheet; nullopt when it has cursor addressing. TERM=dumb, a type
// terminfo does not know and no TERM have none.
std::optional<std::string> whyScreensCannotRun(const TerminalDescription& terminal);

}  // namespace boxdot
