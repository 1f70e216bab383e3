#pragma once
// The program's three ends: what each shows, the wait for a key, and handing
// the terminal back. The top of the program catches the end and calls one of
// these once; each returns the exit status.

#include <chrono>
#include <string>
#include <string_view>

#include "termination/run_time_error.hpp"

namespace boxdot {

// What the ends need from the screen, the keyboard, the printer and the
// terminal. The program's wiring provides it; the ends know nothing more.
class EndingPort {
 public:
  virtual ~EndingPort() = default;

  // Writes `bytes` onto the screen at its cursor, as a teletype would, and
  // shows the result.
  virtual void writeOnScreen(std::string_view bytes) = 0;
  // Writes `bytes` to standard output where it is not the terminal. A closed
  // pipe loses them quietly.
  virtual void writeOnStandardOutput(std::string_view bytes) = 0;
  // Drops every key typed so far.
  virtual void discardTypeAhead() = 0;
  // Blocks until a key arrives and takes it.
  virtual void waitForKey() = 0;
  // Waits `time` (less when an end signal comes), a turn of the program's
  // one wait.
  virtual void pause(std::chrono::milliseconds time) = 0;
  // Shows `line` on a row that the report leaves blank below its wait, in
  // the colours in force; the cursor stays.
  virtual void showAdvice(std::string_view line) = 0;
  // Closes the printer channel; sends nothing.
  virtual void closePrinter() = 0;
  // Hands the terminal back as it was, the screen's contents kept.
  virtual void handBackTerminal() = 0;
};

class ProgramEnding {
 public:
  struct Setup {
    // Standard input and standard output are both the user's terminal.
    bool atTerminal = false;
    // Standard output is the user's terminal: its texts land on the screen.
    bool outputIsTerminal = false;
  };

  ProgramEnding(EndingPort& port, Setup setup);

  // After the closing screen: nothing shown, status 0.
  int endNormally();
  // The one-line report, the wait for a key at the terminal, status 255.
  // `advice` (may be empty), what was tried and what to do, shows on the
  // screen while the report does.
  int endWithFatalError(const Failure& failure, std::string_view advice = {});
  // "*Break*" behind the typed text, the wait at the terminal, status 0.
  int endWithBreak();
  // Asked for by a signal: nothing shown, no wait; 128 + the signal, the
  // status of a process that the signal ended.
  int endOnSignal(int signalNumber);
  // Nothing shown, no wait, status `exitStatus`: the user left before the
  // screens could show (LeftTooSmall).
  int endAtOnce(int exitStatus);

 private:
  enum class StopReason { none, fatalError, breakKey };

  // Closes the printer, waits where due, hands the terminal back.
  int shutDown();
  // "Hit any key to return to system" and one key, read without echo.
  void promptBeforeExit();
  // The advice, where the report is on the screen.
  void showAdvice();
  void writeToStandardOutput(std::string_view bytes);

  EndingPort& port_;
  Setup setup_;
  StopReason stopReason_ = StopReason::none;
  std::string advice_;
  int exitStatus_ = 0;
};

}  // namespace boxdot
