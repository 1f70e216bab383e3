#pragma once
// What the environment says about the user's terminal.

#include <chrono>

namespace boxdot {

struct TerminalSettings {
  bool utf8 = true;          // the locale's codeset is UTF-8
  bool trueColour = false;   // COLORTERM is truecolor or 24bit
  bool linuxConsole = false;  // TERM=linux: no DECRQSS, shape given back with CSI ?0c
  // How long start-up waits for the answers to its queries.
  std::chrono::milliseconds replyWait{500};

  // From the locale (LC_CTYPE), COLORTERM and TERM.
  static TerminalSettings fromEnvironment();
};

}  // namespace boxdot
