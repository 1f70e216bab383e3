#pragma once
// What the environment says about the user's terminal.

namespace boxdot {

struct TerminalSettings {
  bool utf8 = true;          // the locale's codeset is UTF-8
  bool trueColour = false;   // COLORTERM is truecolor or 24bit
  bool linuxConsole = false;  // TERM=linux: cursor shapes with its own CSI ? Ps c
  bool noColour = false;      // NO_COLOR is set and not empty

  // From the locale (LC_CTYPE), COLORTERM, TERM and NO_COLOR.
  static TerminalSettings fromEnvironment();
};

}  // namespace boxdot
