#pragma once
// What went wrong with the printer, beyond the run-time error's number: the
// cause, the system's or the spooler's own words, and the line that tells
// the user what was tried and what to do.

#include <chrono>
#include <source_location>
#include <string>
#include <utility>

#include "printer/settings/printer_settings.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

enum class PrinterCause {
  unknown,
  outOfMemory,
  // A character device.
  noSuchDevice,  // nothing at the path, or no unit behind it
  notADevice,    // a file, a folder, a FIFO
  ownTerminal,   // the program's own terminal
  noPermission,  // write protected, or not the user's to open
  inUse,         // another program holds it
  noAnswer,      // took nothing for the whole timeout
  outOfPaper,
  offLine,
  fault,
  ioError,
  // The print spooler.
  noDefaultQueue,      // none set anywhere lp looks
  noSuchQueue,         // the spooler has no such destination
  notAccepting,        // the queue rejects jobs
  needsPassword,       // the spooler asks who prints
  forbidden,           // the spooler's policy refuses the user
  spoolerUnreachable,  // nothing answers where the spooler should be
  spoolerSilent,       // it took the connection and answered nothing in time
  spoolerLost,         // the connection broke mid-job
  queueUnreadable,     // the queue's attributes said too little to print to it
  spoolerError,        // any other refusal: the words say it
  // The pages.
  labelFontUnreadable,  // the labels' font file (where) is missing or no font
};

struct PrinterProblem {
  PrinterProblem() = default;
  PrinterProblem(PrinterCause why, std::string said = {}, std::string at = {})
      : cause(why), words(std::move(said)), where(std::move(at)) {}

  PrinterCause cause = PrinterCause::unknown;
  // The system's or the spooler's own words ("No such file or directory",
  // "The printer or class does not exist."); empty when it said none.
  std::string words;
  // The queue as the spooler resolved it (the default's name), or the
  // spooler's address for a spooler that cannot be reached; may be empty.
  std::string where;
};

// A printer's run-time error that says why; caught as any FatalError.
struct PrinterError : FatalError {
  PrinterProblem problem;
};

[[noreturn]] inline void raisePrinterError(
    ErrorNumber number, PrinterProblem problem,
    const std::source_location& where = std::source_location::current()) {
  throw PrinterError{{number, addressOf(where)}, std::move(problem)};
}

// Inside a handler of a FatalError: the problem it carries, none for one
// raised without.
inline PrinterProblem currentProblem() {
  try {
    throw;
  } catch (const PrinterError& failure) {
    return failure.problem;
  } catch (...) {
    return {};
  }
}

// The screen's one line under a printer's report: what was tried and what
// to do, printable ASCII, at most 80 characters.
std::string printerAdvice(PrinterRoute route, const PrinterSettings& settings,
                          const PrinterProblem& problem);

// What standard error adds to the failure where setting another printer
// is no cure: a spooler to start, a font to install; empty elsewhere.
std::string printerRemedy(PrinterRoute route, const PrinterSettings& settings,
                          const PrinterProblem& problem);

// A timeout as the advice shows it: "30 s", "2.5 s".
std::string secondsText(std::chrono::milliseconds timeout);

}  // namespace boxdot
