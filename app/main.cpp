// boxdot: prints playing sheets for Squarefence from an 80x25 text screen.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command/command_line.hpp"
#include "app/ending_wiring.hpp"
#include "app/screens/printer_advice.hpp"
#include "app/screens/program.hpp"
#include "app/command/sheet_command.hpp"
#include "app/common/sheet_pages.hpp"
#include "console/screen/console.hpp"
#include "printer/settings/printer_settings.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_device.hpp"
#include "platform/terminal_type.hpp"
#include "printer/printer_channel.hpp"
#include "termination/error_messages.hpp"
#include "termination/program_end.hpp"
#include "termination/shutdown.hpp"

namespace {

// After the usage lines.
constexpr std::string_view helpBeforeOptions =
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
    "                    Esc edit the line; a number beyond single precision\n"
    "                    ends the program with Overflow; Ctrl-C or Ctrl-Break\n"
    "                    shows *Break* and ends the program at the next key\n"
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
    "sheet; 1 without a terminal, left with Esc at the size message, or when\n"
    "--help or --version cannot be written; 2 for a wrong argument, value or\n"
    "setting, or a PDF for a terminal; 3, 4 or 5 for a job --wait saw\n"
    "cancelled, aborted or no longer known to the spooler.\n";

// False when the stream did not take it all.
bool writeText(std::FILE* stream, std::string_view text) {
  // A full count here can mean no more than that the text reached the stream's buffer, so this
  // result alone does not prove that it was written.
  const bool whole = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  // The flush stands on the left of && so that it runs even after a short write. A full disk often
  // shows up here first, when the buffer is really handed over.
  return std::fflush(stream) == 0 && whole;
}

// The help or the version; a full disk or a closed pipe is no success.
int writeAnswer(std::string_view text) {
  if (writeText(stdout, text)) return 0;
  // errno is read while the argument is built, before the write to stderr can change it.
  writeText(stderr, std::string("boxdot: standard output: ") + std::strerror(errno) + "\n");
  return 1;
}

// The one place a failure of the program's run is told. Refused before the
// terminal is the program's: one line on standard error, and 2 for a
// wrong argument, value or setting, 1 for a terminal the screens cannot
// use; the printing module missing while the options are read, its words
// and 255. Later: the report (with the advice on the bottom row, through
// `ending`), then a line on standard error naming the printer, and the
// report's status.
int tellFailure(const boxdot::Failure& failure, boxdot::ProgramEnding* ending,
                const std::optional<boxdot::PrinterAttempt>& attempt) {
  if (ending == nullptr) {
    writeText(stderr, "boxdot: " + failure.words + "\n");
    if (!boxdot::isRefusal(failure)) return 255;
    return failure.cause == boxdot::Cause::badSetting ? 2 : 1;
  }
  const std::string advice =
      attempt ? boxdot::printerAdvice(attempt->route, attempt->settings, failure) : std::string();
  const int status = ending->endWithFatalError(failure, advice);
  // The report names no printer and may have gone to a file: the shell
  // keeps a line that says which printer, in the system's or the spooler's
  // own words, and where to set another.
  if (attempt) {
    const std::string remedy = boxdot::printerRemedy(
        failure, attempt->settings.kind != boxdot::PrinterKind::automatic);
    writeText(stderr, "boxdot: " + attempt->printer + ": " + boxdot::failureText(failure) + "; " +
                          (remedy.empty() ? "set BOXDOT_PRINTER (see boxdot(6))" : remedy) +
                          "\n");
  }
  return status;
}

int runAtTerminal() {
  std::unique_ptr<boxdot::TerminalDevice> device;
  boxdot::PrinterSettings settings;
  try {
    // A bad setting is reported before the terminal is touched.
    settings = boxdot::readPrinterSettings();
    // Without cursor addressing nothing of the screens could be shown.
    const boxdot::TerminalDescription terminal = boxdot::describeTerminal(std::getenv("TERM"));
    if (const auto why = boxdot::whyScreensCannotRun(terminal)) {
      boxdot::refuse(boxdot::Cause::noTerminal, *why);
    }
    device = boxdot::TerminalDevice::open(terminal);
  } catch (const boxdot::Failure& refusal) {
    return tellFailure(refusal, nullptr, std::nullopt);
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
    } catch (const boxdot::Failure& failure) {
      return tellFailure(failure, &ending, printer.failedAttempt());
    } catch (const boxdot::BreakStop&) {
      return ending.endWithBreak();
    } catch (const boxdot::LeftTooSmall& left) {
      const int status = ending.endAtOnce(1);
      writeText(stderr, "boxdot: left at the size message: the terminal has " +
                            std::to_string(left.columns) + " x " + std::to_string(left.rows) +
                            ", the screens need " + std::to_string(boxdot::screenColumns) +
                            " x " + std::to_string(boxdot::screenRows) + "\n");
      return status;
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
      return writeAnswer(boxdot::usageText() + std::string(helpBeforeOptions) + boxdot::optionsHelp() +
                         std::string(helpAfterOptions));
    case boxdot::CommandLine::Mode::version:
      return writeAnswer("boxdot " BOXDOT_VERSION "\n");
    case boxdot::CommandLine::Mode::sheet:
      break;
  }
  const boxdot::SheetOutcome outcome = boxdot::writeSheet(line.sheet, STDOUT_FILENO);
  if (outcome.exitStatus != 0) writeText(stderr, "boxdot: " + outcome.error + "\n");
  return outcome.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
  boxdot::takeOverSignals();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  // The end a signal asks for unwinds to here, everything handed back on the
  // way, and the process then ends as that signal would.
  try {
    const boxdot::CommandLine line = boxdot::parseCommandLine(arguments);
    const int status = run(line);
    boxdot::endIfAsked();  // one that came after the last safe point
    return status;
  } catch (const boxdot::SignalEnd& end) {
    boxdot::endAsSignal(end.signalNumber);
  } catch (const boxdot::Failure& failure) {
    // A wrong argument or value; or pages asked for while the options are
    // read (a paper's name, a player's), and the module that has them not
    // there: the screens never need it.
    return tellFailure(failure, nullptr, std::nullopt);
  }
}
