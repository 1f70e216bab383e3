#include "app/sheet_command.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "console/screen/console.hpp"
#include "printer/settings/printer_settings.hpp"
#include "platform/terminal_signals.hpp"
#include "sheet/dot_sheet.hpp"
#include "printer/printer_channel.hpp"
#include "sheet/printer_sink.hpp"
#include "termination/error_messages.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

namespace {

// The sheet's progress goes nowhere: there is no screen.
class NoDisplay : public ConsoleDevice {
 public:
  void present(const ConsoleState&) override {}
  KeyValue pollKey() override { return {}; }
  KeyValue waitKey() override { return {}; }
  KeyValue waitKeyUntil(Clock::time_point) override { return {}; }
  void discardTypeAhead() override {}
  void waitForKeyPress(std::optional<Clock::time_point>) override {}
  void restore(const ConsoleState&) override {}
};

// The printer's bytes, kept whole, to be written in one go.
class SheetBytes : public PrinterSink {
 public:
  void printerWrite(std::string_view text) override { bytes_ += text; }
  void printerEndLine() override { bytes_ += lineEnd; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

SheetOutcome failed(const std::string& what, std::string_view why) {
  return {255, what + ": " + std::string(why)};
}

}  // namespace

SheetOutcome writeSheet(const SheetRequest& request, int outputFd) {
  NoDisplay display;
  Console console(display);
  if (request.printer) {
    // A bad setting is reported before anything is sent, as at the screens;
    // --printer takes the place of BOXDOT_PRINTER.
    PrinterSettings settings;
    try {
      settings = readPrinterSettings(*request.printer);
    } catch (const BadPrinterSetting& problem) {
      return {2, problem.what()};
    }
    guardPrinterWithoutTerminal();
    PrinterChannel printer(std::move(settings));
    try {
      printSheet(console, printer, request.dotsAcross, request.linesDown, request.pens);
    } catch (const FatalError& failure) {
      return failed(*request.printer, errorMessage(failure.number));
    }
    return {};
  }
  SheetBytes sheet;
  printSheet(console, sheet, request.dotsAcross, request.linesDown, request.pens);
  if (const int error = writeAll(outputFd, sheet.bytes()); error != 0) {
    return failed("standard output", std::strerror(error));
  }
  return {};
}

}  // namespace boxdot
