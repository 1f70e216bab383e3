// A slow terminal must not slow the printer: the largest sheet (65 dots,
// 132 lines, big pens) to a printer that takes 2,000 bytes a second, with a
// terminal that reads as fast as it can and one that reads 1,000 bytes a
// second (pseudo-terminals whose other ends are read at that pace). Reports
// when the printer had the whole sheet, when the job-completed question
// showed, and whether the final screen was exact. Reported, never asserted.
//   build-bench/bench/slow_terminal_bench [PROGRAM]   (another build to compare)

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/e2e/harness.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t sheetBytes = 132 * (65 * 3 + 4);
const std::string jobCompleted = "Job completed............Do you want to do that again? <Y/N>";

// A printer that takes `pace` bytes a second.
class PacedPrinter {
 public:
  explicit PacedPrinter(int pace) : pace_(pace) {
    openpty(&master_, &slave_, nullptr, nullptr, nullptr);
    termios modes{};
    tcgetattr(slave_, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave_, TCSANOW, &modes);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    path_ = ttyname(slave_);
    reader_ = std::thread([this] { read(); });
  }
  ~PacedPrinter() {
    done_ = true;
    reader_.join();
    ::close(master_);
    ::close(slave_);
  }
  const std::string& path() const { return path_; }
  std::size_t received() const { return received_; }
  // Starts the clock of the pace now (before, the printer takes nothing).
  void start() { started_ = Clock::now(); running_ = true; }

 private:
  void read() {
    char buffer[4096];
    while (!done_) {
      std::this_thread::sleep_for(5ms);
      if (!running_) continue;
      const double seconds = std::chrono::duration<double>(Clock::now() - started_.load()).count();
      const auto due = static_cast<std::size_t>(seconds * pace_);
      if (due <= received_) continue;
      const std::size_t want = std::min(sizeof buffer, due - received_);
      const ssize_t n = ::read(master_, buffer, want);
      if (n > 0) received_ += static_cast<std::size_t>(n);
    }
  }

  int pace_;
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::thread reader_;
  std::atomic<bool> done_{false};
  std::atomic<bool> running_{false};
  std::atomic<Clock::time_point> started_{Clock::now()};
  std::atomic<std::size_t> received_{0};
};

void run(const char* name, int terminalPace, const char* program) {
  PacedPrinter printer(2000);
  boxdot::e2e::Options options;
  if (program != nullptr) options.program = program;
  options.env = {{"BOXDOT_PRINTER", printer.path()}};
  options.readPace = terminalPace;
  boxdot::e2e::Session session(options);
  session.waitUntilRaw();
  session.waitForTextAnywhere("Do you want directions?", 60s);
  session.send("n65\r132\rby");
  session.waitForTextAnywhere("Enter", 60s);  // the printer-ready prompt
  session.settle(200ms);
  const auto start = Clock::now();
  printer.start();
  session.send("\r");
  session.waitUntil([&](const boxdot::e2e::Session&) { return printer.received() >= sheetBytes; },
                    120s);
  const double printed = std::chrono::duration<double>(Clock::now() - start).count();
  const bool shown = session.waitForText(15, 10, jobCompleted, 120s);
  const double asked = std::chrono::duration<double>(Clock::now() - start).count();
  session.settle(500ms);
  bool exact = shown;
  for (int row = 1; row <= 25; ++row) {
    const std::string expected = row == 15 ? std::string(9, ' ') + jobCompleted : "";
    exact = exact && session.rowText(row) == expected + std::string(80 - expected.size(), ' ');
  }
  std::printf("%s: sheet at the printer after %.2f s, question shown after %.2f s, "
              "final screen %s, %zu terminal bytes\n",
              name, printed, asked, exact ? "exact" : "WRONG", session.output().size());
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
