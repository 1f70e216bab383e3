#pragma once
// What the environment says about the user's terminal.

#include <string>

#include "console/vt/key_decoder.hpp"
#include "platform/terminal_type.hpp"

namespace boxdot {

struct TerminalSettings {
  bool utf8 = true;          // the locale's codeset is UTF-8
  bool trueColour = false;   // COLORTERM is truecolor or 24bit
  bool linuxConsole = false;  // TERM=linux: cursor shapes with its own CSI ? Ps c
  bool noColour = false;      // NO_COLOR is set and not empty
  // From TERM's terminfo: what its keys send, the keypad-transmit mode
  // (smkx) that makes them send it and its end (rmkx), and whether an
  // erase takes the current background (bce).
  TerminalKeys keys;
  std::string keypadTransmit;
  std::string keypadLocal;
  bool backgroundErase = true;
  // The window-size request is honoured or ignored whole: not in konsole,
  // whose window keeps its size while its pty takes the new one.
  bool sizeRequest = true;
  // The window title can be set and given back (xterm's title stack).
  bool titleStack = false;

  // From the locale (LC_CTYPE), COLORTERM, NO_COLOR and KONSOLE_VERSION,
  // and TERM's terminfo as `terminal` read it.
  static TerminalSettings fromEnvironment(const TerminalDescription& terminal);
};

}  // namespace boxdot
