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
  const char* konsole = std::getenv("KONSOLE_VERSION");
  const bool inKonsole = konsole != nullptr && *konsole != '\0';
  settings.sizeRequest = !inKonsole;
  // xterm and the terminals that name themselves after it keep a stack of
  // titles; konsole's is not known to give the old one back.
  settings.titleStack = term.starts_with("xterm") && !inKonsole;
  return settings;
}

}  // namespace boxdot
