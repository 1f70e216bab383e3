#pragma once
// What the environment says about the user's terminal.

namespace boxdot {

struct TerminalSettings {
  bool utf8 = true;          // the locale's codeset is UTF-8
  bool trueColour = false;   // COLORTERM is truecolor or 24bit
  bool linuxConsole = false;  // TERM=linux: cursor shapes with its own CSI ? Ps c

  // From the locale (LC_CTYPE), COLORTERM and TERM.
  static TerminalSettings fromEnvironment();
};

}  // namespace boxdot
