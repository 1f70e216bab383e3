#pragma once
// The program's ends wired to the running program: the console shows the
// report and takes the key, the printer channel closes.

#include <string_view>

#include <unistd.h>

#include "console/screen/console.hpp"
#include "printer/printer_channel.hpp"
#include "termination/shutdown.hpp"

namespace boxdot {

class ConsoleEnding : public EndingPort {
 public:
  // `outputFd`: standard output, where the report goes when it is not the
  // terminal.
  ConsoleEnding(Console& console, PrinterChannel& printer, int outputFd = STDOUT_FILENO)
      : console_(console), printer_(printer), outputFd_(outputFd) {}

  void writeOnScreen(std::string_view bytes) override;
  void writeOnStandardOutput(std::string_view bytes) override;
  void discardTypeAhead() override;
  void waitForKey() override;
  void pause(std::chrono::milliseconds time) override;
  void showAdvice(std::string_view line) override;
  void closePrinter() override;
  void handBackTerminal() override;

 private:
  Console& console_;
  PrinterChannel& printer_;
  int outputFd_;
};

}  // namespace boxdot
