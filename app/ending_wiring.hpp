#pragma once
// The program's ends wired to the running program: the console shows the
// report and takes the key, the printer channel closes.

#include <string_view>

#include "console/screen/console.hpp"
#include "sheet/printer_channel.hpp"
#include "termination/shutdown.hpp"

namespace boxdot {

class ConsoleEnding : public EndingPort {
 public:
  ConsoleEnding(Console& console, PrinterChannel& printer) : console_(console), printer_(printer) {}

  void writeOnScreen(std::string_view bytes) override;
  void discardTypeAhead() override;
  void waitForKey() override;
  void closePrinter() override;
  void handBackTerminal() override;

 private:
  Console& console_;
  PrinterChannel& printer_;
};

}  // namespace boxdot
