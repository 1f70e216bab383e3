#pragma once
// What the terminal that TERM names can do, from its terminfo description.

#include <optional>
#include <string>

#include "console/vt/key_decoder.hpp"

namespace boxdot {

// Why the screens cannot run on the terminal type `term` (TERM; nullptr
// when unset), as one sentence pointing to --sheet; nullopt when terminfo
// gives the type cursor addressing (cup). TERM=dumb, a type terminfo does
// not know and no TERM have none.
std::optional<std::string> whyScreensCannotRun(const char* term);

// What terminfo says of a terminal type, for the screens.
struct TerminalDescription {
  // The key strings (kdch1, kich1, khome, kf1, ...) of the keys that have a
  // PC scan code; they hold in keypad-transmit mode.
  TerminalKeys keys;
  std::string keypadTransmit;  // smkx: keys as described, from the start
  std::string keypadLocal;     // rmkx: keys back as the shell had them
  // bce: an erase fills with the current background; without it, with the
  // terminal's default colours.
  bool backgroundErase = true;
};

// The description of `term`; defaults (no keys, bce) for a type that
// terminfo does not know, or none.
TerminalDescription describeTerminal(const char* term);

}  // namespace boxdot
