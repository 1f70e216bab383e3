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

  // From the locale (LC_CTYPE), COLORTERM, NO_COLOR, what names the
  // terminal (TerminalNames), and TERM's terminfo as `terminal` read it.
  static TerminalSettings fromEnvironment(const TerminalDescription& terminal);
};

// What names the terminal in the environment; nullptr or empty where unset.
// Most terminals, and every one over ssh, say only TERM=xterm-256color.
struct TerminalNames {
  const char* term = nullptr;
  const char* vteVersion = nullptr;      // VTE_VERSION: a VTE terminal
  const char* xtermVersion = nullptr;    // XTERM_VERSION: xterm
  const char* konsoleVersion = nullptr;  // KONSOLE_VERSION: konsole
};

// What the terminal is known to do whole with its window.
struct WindowAbilities {
  bool sizeRequest = false;
  bool titleStack = false;
};

// Only terminals named and known to grow their window with their pty are
// asked to grow (VTE, xterm, rxvt-unicode, mlterm; never konsole), and the
// title is set only where the old one is known to come back (xterm).
WindowAbilities windowAbilitiesOf(const TerminalNames& names);

}  // namespace boxdot
