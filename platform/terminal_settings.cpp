#include "platform/terminal_settings.hpp"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>


namespace boxdot {

TerminalSettings TerminalSettings::fromEnvironment(const TerminalDescription& terminal) {
  TerminalSettings settings;
  // Read the locale's codeset, then leave the program's locale as it was.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    settings.utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  } else {
    settings.utf8 = false;
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  const char* colourTerm = std::getenv("COLORTERM");
  const std::string_view colours = colourTerm != nullptr ? colourTerm : "";
  settings.trueColour = colours == "truecolor" || colours == "24bit";
  const std::string_view term = terminal.term;
  settings.linuxConsole = term == "linux";
  const char* noColour = std::getenv("NO_COLOR");
  settings.noColour = noColour != nullptr && *noColour != '\0';
  settings.keys = terminal.keys;
  settings.keypadTransmit = terminal.keypadTransmit;
  settings.keypadLocal = terminal.keypadLocal;
  settings.backgroundErase = terminal.backgroundErase;
  const WindowAbilities window = windowAbilitiesOf(
      {terminal.term.c_str(), std::getenv("VTE_VERSION"), std::getenv("XTERM_VERSION"),
       std::getenv("KONSOLE_VERSION")});
  settings.sizeRequest = window.sizeRequest;
  settings.titleStack = window.titleStack;
  return settings;
}

namespace {

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

WindowAbilities windowAbilitiesOf(const TerminalNames& names) {
  // konsole grows its pty but keeps its window, hiding the first row; a
  // konsole started from another terminal inherits that one's names.
  if (isSet(names.konsoleVersion)) return {};
  const std::string_view term = names.term != nullptr ? names.term : "";
  WindowAbilities abilities;
  abilities.sizeRequest = isSet(names.vteVersion) || isSet(names.xtermVersion) ||
                          term.starts_with("rxvt-unicode") || term.starts_with("mlterm");
  // xterm's title stack gives the old title back. VTE's does too, but sakura,
  // a VTE terminal that names itself no other way, pops to an empty title;
  // and a multiplexer started in xterm (TERM=screen, tmux) keeps its own.
  abilities.titleStack = isSet(names.xtermVersion) && term.starts_with("xterm");
  return abilities;
}

}  // namespace boxdot
