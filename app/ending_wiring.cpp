#include "app/ending_wiring.hpp"

#include "app/common/job_status_row.hpp"
#include "platform/terminal_descriptor.hpp"
#include "platform/wait_loop.hpp"
#include "termination/program_end.hpp"

namespace boxdot {

// The text bypasses the item rules, so the grid stays what the terminal shows.
void ConsoleEnding::writeOnScreen(std::string_view bytes) {
  console_.screen().writeTeletype(bytes);
  console_.present();
}

void ConsoleEnding::writeOnStandardOutput(std::string_view bytes) {
  static_cast<void>(writeEverything(outputFd_, bytes));  // a closed pipe loses them
}

void ConsoleEnding::discardTypeAhead() { console_.device().discardTypeAhead(); }

// Esc at the size message is the key the end waits for.
void ConsoleEnding::waitForKey() {
  try {
    static_cast<void>(console_.device().waitKey());
  } catch (const LeftTooSmall&) {
  }
}

void ConsoleEnding::pause(std::chrono::milliseconds time) { sleepUnlessEnded(time); }

// The bottom row, as the job's state after a sheet has it; a report that
// reached the bottom row leaves no row for it.
void ConsoleEnding::showAdvice(std::string_view line) {
  if (console_.screen().cursorRow() >= screenRows) return;
  drawBottomRow(console_, Text(line));
  console_.present();
}

void ConsoleEnding::closePrinter() { printer_.close(); }

void ConsoleEnding::handBackTerminal() { console_.device().restore(console_.screen()); }

}  // namespace boxdot
