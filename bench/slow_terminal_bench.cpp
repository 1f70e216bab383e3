// A slow terminal must not slow the printer: the largest sheet (65 dots,
// 132 lines, big pens) to a printer that takes 2,000 bytes a second, with a
// terminal that reads as fast as it can and one that reads 1,000 bytes a
// second (pseudo-terminals whose other ends are read at that pace). Reports
// when the printer had the whole sheet, when the job-completed question
// showed, whether the final screen was exact, and the terminal's bytes from
// the printer-ready Enter to the question. Reported, never asserted.
//   build-bench/bench/slow_terminal_bench [PROGRAM]   (another build to compare)

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "tests/e2e/harness.hpp"
#include "tests/e2e/paced_printer.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t largestSheetBytes = 132 * (65 * 3 + 4);
const std::string jobCompleted = "Job completed............Do you want to do that again? <Y/N>";

void run(const char* name, int terminalPace, const char* program) {
  boxdot::e2e::PacedPrinter printer(2000);
  boxdot::e2e::Options options;
  if (program != nullptr) options.program = program;
  options.env = {{"BOXDOT_PRINTER", printer.path()}};
  options.readPace = terminalPace;
  boxdot::e2e::Session session(options);
  session.waitUntilRaw();
  session.waitForTextAnywhere("Do you want directions?", 60s);
  session.send("n65\r132\rby");
  session.waitForTextAnywhere("press <ENTER>.", 60s);  // the printer-ready prompt
  session.settle(200ms);
  const std::size_t before = session.output().size();
  const auto start = Clock::now();
  printer.start();
  session.send("\r");
  // Each moment as it comes: the question may show before the printer has
  // read the last of the sheet, or after.
  std::optional<double> printed, asked;
  std::size_t sheetBytes = 0;
  session.waitUntil(
      [&](const boxdot::e2e::Session& s) {
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        if (!printed && printer.received() >= largestSheetBytes) printed = now;
        if (!asked && s.rowText(15).compare(9, jobCompleted.size(), jobCompleted) == 0) {
          asked = now;
          sheetBytes = s.output().size() - before;
        }
        return printed && asked;
      },
      120s);
  session.settle(500ms);
  bool exact = asked.has_value();
  for (int row = 1; row <= 25; ++row) {
    const std::string expected = row == 15 ? std::string(9, ' ') + jobCompleted : "";
    exact = exact && session.rowText(row) == expected + std::string(80 - expected.size(), ' ');
  }
  std::printf("%s: sheet at the printer after %.2f s, question shown after %.2f s, "
              "final screen %s, terminal bytes %zu during the sheet, %zu in all\n",
              name, printed.value_or(-1), asked.value_or(-1), exact ? "exact" : "WRONG",
              sheetBytes, session.output().size());
  session.send("n");
  session.waitForExit(60s);
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = argc > 1 ? argv[1] : nullptr;
  run("terminal at full speed", 0, program);
  run("terminal at 1,000 B/s ", 1000, program);
  return 0;
}
