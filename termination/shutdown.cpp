#include "termination/shutdown.hpp"

#include <cstdint>

#include "termination/fatal_report.hpp"

namespace boxdot {

namespace {

// The brief wait before the key is read: a fixed count of empty steps, so
// its length depends on the processor. The volatile store keeps the loop.
void delayBriefly() {
  volatile std::uint32_t step = 0;
  for (std::uint32_t outer = 0; outer < 200; ++outer) {
    for (std::uint32_t inner = 0; inner < 1000; ++inner) step = inner;
  }
  static_cast<void>(step);
}

constexpr std::string_view lineEnd = "\r\n";

}  // namespace

ProgramEnding::ProgramEnding(EndingPort& port, Setup setup) : port_(port), setup_(setup) {}

int ProgramEnding::endNormally() {
  stopReason_ = StopReason::none;
  return shutDown();
}

int ProgramEnding::endWithFatalError(const FatalError& failure) {
  stopReason_ = StopReason::fatalError;
  exitStatus_ = 255;
  writeToStandardOutput(fatalReportText(failure));
  return shutDown();
}

int ProgramEnding::endWithBreak() {
  port_.discardTypeAhead();
  stopReason_ = StopReason::breakKey;
  writeToStandardOutput("*Break*");
  return shutDown();
}

int ProgramEnding::endOnSignal(int signalNumber) {
  stopReason_ = StopReason::none;
  exitStatus_ = 128 + signalNumber;
  return shutDown();
}

int ProgramEnding::shutDown() {
  port_.closePrinter();
  if (stopReason_ != StopReason::none && setup_.atTerminal) promptBeforeExit();
  port_.handBackTerminal();
  return exitStatus_;
}

void ProgramEnding::promptBeforeExit() {
  writeToStandardOutput(lineEnd);
  writeToStandardOutput("Hit any key to return to system");
  delayBriefly();
  port_.discardTypeAhead();
  port_.waitForKey();
  port_.discardTypeAhead();
  writeToStandardOutput(lineEnd);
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
