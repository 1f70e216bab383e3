#pragma once
// The one way the program fails: a run-time error by number, or a refusal,
// with its cause and words. Raising one unwinds to the front end, which
// reports it and ends the program.

#include <cstdint>
#include <source_location>
#include <string>
#include <utility>

namespace boxdot {

using ErrorNumber = std::uint8_t;

namespace error {
inline constexpr ErrorNumber illegalFunctionCall = 5;
inline constexpr ErrorNumber overflow = 6;
inline constexpr ErrorNumber outOfMemory = 7;
inline constexpr ErrorNumber typeMismatch = 13;
inline constexpr ErrorNumber outOfStringSpace = 14;
inline constexpr ErrorNumber stringFormulaTooComplex = 16;
inline constexpr ErrorNumber deviceTimeout = 24;
inline constexpr ErrorNumber deviceFault = 25;
inline constexpr ErrorNumber outOfPaper = 27;
inline constexpr ErrorNumber deviceIoError = 57;
inline constexpr ErrorNumber deviceUnavailable = 68;
inline constexpr ErrorNumber permissionDenied = 70;
}  // namespace error

// Why a failure happened, beyond its number: what the front ends make
// their words from.
enum class Cause : std::uint8_t {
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
  // The program's own printing module (pages, the spooler) would not load.
  partMissing,
  // Drawing a page.
  missingFont,  // the labels' font cannot be read: `where` names it
  drawing,      // the drawing library failed: the words say how
  // Refusals: no run-time error, the words are the whole line.
  badSetting,    // an argument, value or setting that cannot be meant
  sheetRefused,  // the sheet does not go on the paper
  noTerminal,    // no terminal the screens can run in
};

// The one way the program fails, thrown by raiseFailure and caught by the
// front ends, which turn it into their report, advice, line and status.
struct Failure {
  Failure() = default;
  Failure(ErrorNumber error, Cause why = Cause::unknown, std::string said = {},
          std::string at = {})
      : number(error), cause(why), words(std::move(said)), where(std::move(at)) {}

  // The run-time error in the error table; 0 for a refusal.
  ErrorNumber number = 0;
  Cause cause = Cause::unknown;
  // The system's, the spooler's or a library's own words ("No such file or
  // directory"); for a refusal, the whole line. May be empty.
  std::string words;
  // What it concerns: the queue as the spooler resolved it, the spooler's
  // address, a file. May be empty.
  std::string where;
  // Identifies the raising place; stable from run to run for the same place.
  std::uint32_t address = 0;
};

// Whether the failure is a refusal, which the front ends report by its
// words alone, not as a run-time error.
constexpr bool isRefusal(const Failure& failure) { return failure.number == 0; }

// Thrown by endOnBreak (Ctrl-C or Ctrl-Break while a line is typed).
struct BreakStop {};

// Identifies a place in the source by a hash of its file's base name and its
// line, so the same place gives the same address whatever folder built it.
constexpr std::uint32_t addressOf(const std::source_location& where) {
  const char* name = where.file_name();
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '/') name = p + 1;
  }
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char* p = name; *p != '\0'; ++p) {
    hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
  }
  return (hash ^ where.line()) * 16777619u;
}

// A failure already raised, and caught on its way, keeps the address of the
// place where it arose.
[[noreturn]] inline void raiseFailure(
    Failure failure, const std::source_location& where = std::source_location::current()) {
  if (failure.address == 0) failure.address = addressOf(where);
  throw std::move(failure);
}

// A run-time error by number alone.
[[noreturn]] inline void raiseFatalError(
    ErrorNumber number, const std::source_location& where = std::source_location::current()) {
  raiseFailure({number}, where);
}

// A refusal: `cause` and the one line that says it.
[[noreturn]] inline void refuse(
    Cause cause, std::string line,
    const std::source_location& where = std::source_location::current()) {
  raiseFailure({0, cause, std::move(line)}, where);
}

}  // namespace boxdot
