#include "platform/terminal_settings.hpp"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <utility>
#include <string_view>

#include "platform/terminal_type.hpp"

namespace boxdot {

TerminalSettings TerminalSettings::fromEnvironment() {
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
  const char* term = std::getenv("TERM");
  settings.linuxConsole = term != nullptr && std::string_view(term) == "linux";
  const char* noColour = std::getenv("NO_COLOR");
  settings.noColour = noColour != nullptr && *noColour != '\0';
  TerminalDescription description = describeTerminal(term);
  settings.keys = std::move(description.keys);
  settings.keypadTransmit = std::move(description.keypadTransmit);
  settings.keypadLocal = std::move(description.keypadLocal);
  settings.backgroundErase = description.backgroundErase;
  const char* konsole = std::getenv("KONSOLE_VERSION");
  const bool inKonsole = konsole != nullptr && *konsole != '\0';
  settings.sizeRequest = !inKonsole;
  // xterm and the terminals that name themselves after it keep a stack of
  // titles; konsole's is not known to give the old one back.
  settings.titleStack = term != nullptr && std::string_view(term).starts_with("xterm") && !inKonsole;
  return settings;
}

}  // namespace boxdot
