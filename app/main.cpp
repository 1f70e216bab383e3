// boxdot: prints playing sheets for Squarefence from an 80x25 text screen.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "app/ending_wiring.hpp"
#include "app/program.hpp"
#include "app/sheet_command.hpp"
#include "app/sheet_pages.hpp"
#include "console/screen/console.hpp"
#include "printer/settings/printer_settings.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_device.hpp"
#include "platform/terminal_type.hpp"
#include "printer/printer_channel.hpp"
#include "termination/program_end.hpp"
#include "termination/shutdown.hpp"

namespace {

constexpr std::string_view helpBeforeOptions =
    "usage: boxdot\n"
    "       boxdot --sheet DOTSxLINES [--pens big|small] [--printer DEST [--wait]\n"
    "              [--copies N]]\n"
    "       boxdot --sheet DOTSxLINES [--pens big|small] --format pdf [--paper NAME]\n"
    "              [--orientation portrait|landscape|auto] [--pitch MM|fit]\n"
    "              [--dot MM]\n"
    "       boxdot --sheet DOTSxLINES [--pens big|small] --format svg\n"
    "       boxdot --sheet DOTSxLINES [--pens big|small] --boards N [--score\n"
    "              [--players A,B[,C[,D]]]] [--width COLUMNS | --pitch MM]\n"
    "              [--coordinates] [...]\n"
    "       boxdot -h | --help | -V | --version\n"
    "\n"
    "Makes playing sheets for Squarefence, the paper-and-pencil game of dots\n"
    "and boxes: a few questions on an 80x25 text screen, then rows of evenly\n"
    "spaced dots sent to a character printer. Run it in a terminal of at least\n"
    "80 columns and 25 rows.\n"
    "\n"
    "Keys:\n"
    "  title screen      Y directions, N make a sheet, Q quit\n"
    "  size prompts      type a number, then Enter; Enter alone goes back to\n"
    "                    the title; Left/Right, Home/End, Ctrl-Left/Ctrl-Right,\n"
    "                    Insert, Backspace (or Ctrl-H), Delete, Ctrl-End, Tab and\n"
    "                    Esc edit the line; Ctrl-C or Ctrl-Break ends the program\n"
    "  pen size          B big pens, S small pens\n"
    "  width, printer    Y/N to confirm the width, Enter when the printer is on;\n"
    "                    Esc starts again\n"
    "\n"
    "Options:\n";

constexpr std::string_view helpAfterOptions =
    "\n"
    "  boxdot --sheet 20x10 --pens big --format pdf | lp   print it as pages\n"
    "  boxdot --sheet 6x6 --pens big --boards 6 --score --format pdf | lp\n"
    "\n"
    "Environment:\n"
    "  BOXDOT_PRINTER          where the sheets go: a path starting with / is a\n"
    "                          character device (/dev/usb/lp0, a serial line);\n"
    "                          anything else a printer queue, as lp -d takes it\n"
    "                          (queue or queue/instance). Unset: /dev/lp0 when it\n"
    "                          exists, else the default queue as lp chooses it\n"
    "                          (LPDEST, PRINTER, lpoptions, the server's default)\n"
    "  BOXDOT_PRINTER_TIMEOUT  seconds the device or the spooler may take or\n"
    "                          answer nothing before the program ends with\n"
    "                          \"Device timeout\" (default 30)\n"
    "\n"
    "Exit status: 0; 255 after an error that ends the program or a failed\n"
    "sheet; 1 without a terminal, or when --help or --version cannot be\n"
    "written; 2 for a wrong argument, value or setting, or a PDF for a\n"
    "terminal; 3, 4 or 5 for a job --wait saw cancelled, aborted or no\n"
    "longer known to the spooler.\n";

// False when the stream did not take it all.
bool writeText(std::FILE* stream, std::string_view text) {
  const bool whole = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && whole;
}

// The help or the version; a full disk or a closed pipe is no success.
int writeAnswer(std::string_view text) {
  if (writeText(stdout, text)) return 0;
  writeText(stderr, std::string("boxdot: standard output: ") + std::strerror(errno) + "\n");
  return 1;
}

int runAtTerminal() {
  // A bad setting is reported before the terminal is touched.
  boxdot::PrinterSettings settings;
  try {
    settings = boxdot::readPrinterSettings();
  } catch (const boxdot::BadPrinterSetting& problem) {
    writeText(stderr, std::string("boxdot: ") + problem.what() + "\n");
    return 2;
  }
  // Without cursor addressing nothing of the screens could be shown.
  if (const auto why = boxdot::whyScreensCannotRun(std::getenv("TERM"))) {
    writeText(stderr, "boxdot: " + *why + "\n");
    return 1;
  }
  std::string whyNot;
  std::unique_ptr<boxdot::TerminalDevice> device = boxdot::TerminalDevice::open(whyNot);
  if (!device) {
    writeText(stderr, "boxdot: " + whyNot + "\n");
    return 1;
  }
  boxdot::Console console(*device);
  boxdot::PrinterChannel printer(settings, device.get());
  boxdot::ScreenPages pages;
  printer.makePagesWith(&pages);
  const bool outputIsTerminal = device->isSameTerminal(STDOUT_FILENO);
  const bool atTerminal = outputIsTerminal && device->isSameTerminal(STDIN_FILENO);
  boxdot::ConsoleEnding port(console, printer);
  boxdot::ProgramEnding ending(port, {atTerminal, outputIsTerminal});
  // An end asked for by a signal may come during another end as well.
  try {
    try {
      boxdot::runProgram(console, printer);
    } catch (const boxdot::NormalEnd&) {
      return ending.endNormally();
    } catch (const boxdot::FatalError& failure) {
      const auto& printerFailure = printer.failure();
      const int status = ending.endWithFatalError(
          failure, printerFailure ? std::string_view(printerFailure->advice) : std::string_view());
      // The report names no printer and may have gone to a file: the shell
      // keeps a line that says which printer, in the system's or the
      // spooler's own words, and where to set another.
      if (printerFailure) {
        const std::string& remedy = printerFailure->remedy;
        writeText(stderr, "boxdot: " + printerFailure->printer + ": " + printerFailure->said() +
                              "; " +
                              (remedy.empty() ? "set BOXDOT_PRINTER (see boxdot(6))" : remedy) +
                              "\n");
      }
      return status;
    } catch (const boxdot::BreakStop&) {
      return ending.endWithBreak();
    }
  } catch (const boxdot::SignalEnd& end) {
    ending.endOnSignal(end.signalNumber);
    throw;
  }
}

int run(const boxdot::CommandLine& line) {
  switch (line.mode) {
    case boxdot::CommandLine::Mode::screens:
      return runAtTerminal();
    case boxdot::CommandLine::Mode::help:
      return writeAnswer(std::string(helpBeforeOptions) + boxdot::optionsHelp() +
                         std::string(helpAfterOptions));
    case boxdot::CommandLine::Mode::version:
      return writeAnswer("boxdot " BOXDOT_VERSION "\n");
    case boxdot::CommandLine::Mode::sheet: {
      const boxdot::SheetOutcome outcome = boxdot::writeSheet(line.sheet, STDOUT_FILENO);
      if (outcome.exitStatus != 0) writeText(stderr, "boxdot: " + outcome.error + "\n");
      return outcome.exitStatus;
    }
    case boxdot::CommandLine::Mode::wrong:
      break;
  }
  writeText(stderr, "boxdot: " + line.error + "\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  boxdot::takeOverSignals();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const boxdot::CommandLine line = boxdot::parseCommandLine(arguments);
  // The end a signal asks for unwinds to here, everything handed back on the
  // way, and the process then ends as that signal would.
  try {
    const int status = run(line);
    boxdot::endIfAsked();  // one that came after the last safe point
    return status;
  } catch (const boxdot::SignalEnd& end) {
    boxdot::endAsSignal(end.signalNumber);
  }
}
