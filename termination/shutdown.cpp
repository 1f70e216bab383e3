#include "termination/shutdown.hpp"

#include <chrono>

#include "termination/fatal_report.hpp"

namespace boxdot {

namespace {

// After "Hit any key" is out and before the type-ahead is dropped: keys
// still being typed when the text appeared land in the type-ahead and are
// dropped with it, not taken as the answer.
constexpr std::chrono::milliseconds briefDelay{50};

constexpr std::string_view lineEnd = "\r\n";

}  // namespace

ProgramEnding::ProgramEnding(EndingPort& port, Setup setup) : port_(port), setup_(setup) {}

int ProgramEnding::endNormally() {
  stopReason_ = StopReason::none;
  return shutDown();
}

int ProgramEnding::endWithFatalError(const Failure& failure, std::string_view advice) {
  stopReason_ = StopReason::fatalError;
  exitStatus_ = 255;
  advice_ = advice;
  writeToStandardOutput(fatalReportText(failure));
  return shutDown();
}

int ProgramEnding::endWithBreak() {
  port_.discardTypeAhead();
  stopReason_ = StopReason::breakKey;
  writeToStandardOutput("*Break*");
  return shutDown();
}

int ProgramEnding::endOnSignal(int signalNumber) { return endAtOnce(128 + signalNumber); }

int ProgramEnding::endAtOnce(int exitStatus) {
  stopReason_ = StopReason::none;
  exitStatus_ = exitStatus;
  return shutDown();
}

int ProgramEnding::shutDown() {
  port_.closePrinter();
  if (stopReason_ != StopReason::none && setup_.atTerminal) {
    promptBeforeExit();
  } else {
    showAdvice();
  }
  port_.handBackTerminal();
  return exitStatus_;
}

void ProgramEnding::promptBeforeExit() {
  writeToStandardOutput(lineEnd);
  writeToStandardOutput("Hit any key to return to system");
  // Drawn after the report's rows have scrolled where they stay.
  showAdvice();
  port_.pause(briefDelay);
  port_.discardTypeAhead();
  port_.waitForKey();
  port_.discardTypeAhead();
  writeToStandardOutput(lineEnd);
}

void ProgramEnding::showAdvice() {
  if (!advice_.empty() && setup_.outputIsTerminal) port_.showAdvice(advice_);
}

// On the terminal the text goes onto the screen at its cursor, so the
// screen stays what the terminal shows.
void ProgramEnding::writeToStandardOutput(std::string_view bytes) {
  if (setup_.outputIsTerminal) {
    port_.writeOnScreen(bytes);
  } else {
    port_.writeOnStandardOutput(bytes);
  }
}

}  // namespace boxdot
