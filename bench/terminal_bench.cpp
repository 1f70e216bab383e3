// What the terminal costs: bytes written per frame (a full frame, and one
// number changed) through the terminal device on a pseudo-terminal, the time
// to render them, and the CPU the program uses while it waits for a key
// (at the title, and at the job-completed question following a spooler job).
// Figures are reported, never asserted. Run by hand:
//   build-bench/bench/terminal_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "console/vt/renderer.hpp"
#include "platform/terminal_device.hpp"
#include "printer/testing/private_spooler.hpp"
#include "tests/e2e/harness.hpp"

namespace {

using boxdot::ConsoleState;

// A screen like the program's: blue, a framed title, a few rows of text.
ConsoleState typicalScreen() {
  ConsoleState screen;
  screen.setColours(15, 1);
  screen.clearScreen();
  screen.moveCursor(3, 9);
  screen.printText(boxdot::joinText(boxdot::charFromCode(201),
                                    boxdot::joinText(boxdot::repeatChar(62, 205),
                                                     boxdot::charFromCode(187))),
                   true);
  for (long row = 4; row <= 6; ++row) {
    screen.moveCursor(row, 9);
    screen.printText("\xba" + std::string(62, ' ') + "\xba", false);
  }
  screen.moveCursor(7, 9);
  screen.printText(boxdot::joinText(boxdot::charFromCode(200),
                                    boxdot::joinText(boxdot::repeatChar(62, 205),
                                                     boxdot::charFromCode(188))),
                   true);
  screen.setColours(7, 1);
  for (long row = 10; row <= 20; ++row) {
    screen.moveCursor(row, 5);
    screen.printText("Each dot is printed one at a time; the row and the dot are shown.", false);
  }
  screen.moveCursor(16, 20);
  screen.printText(" 5 ", false);
  return screen;
}

// The terminal device on a pty, with every byte it writes counted.
class PtyTerminal {
 public:
  PtyTerminal() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    openpty(&master_, &slave_, nullptr, nullptr, &size);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // The DA1 answer, so the start-up question ends at once.
    constexpr std::string_view answer = "\x1b[?62c";
    [[maybe_unused]] const ssize_t n = ::write(master_, answer.data(), answer.size());
    device_ = boxdot::TerminalDevice::adopt(dup(slave_), boxdot::TerminalSettings{});
    drain();
  }
  ~PtyTerminal() {
    device_.reset();
    ::close(master_);
    ::close(slave_);
  }
  boxdot::TerminalDevice& device() { return *device_; }
  // Bytes written since the last call, once the frame owed is out (frames
  // come paced, and all of it goes before the program looks for a key).
  std::size_t drain() {
    if (device_) device_->pollKey();
    std::size_t total = 0;
    std::array<char, 65536> buffer{};
    ssize_t n = 0;
    while ((n = ::read(master_, buffer.data(), buffer.size())) > 0) {
      total += static_cast<std::size_t>(n);
    }
    return total;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<boxdot::TerminalDevice> device_;
};

void printBytesPerFrame() {
  PtyTerminal terminal;
  ConsoleState screen = typicalScreen();
  terminal.device().present(screen);
  const std::size_t full = terminal.drain();
  screen.moveCursor(16, 20);
  screen.printText(" 6 ", false);
  terminal.device().present(screen);
  const std::size_t oneNumber = terminal.drain();
  terminal.device().present(screen);
  const std::size_t unchanged = terminal.drain();
  std::printf("bytes written per frame: full %zu, one number changed %zu, unchanged %zu\n", full,
              oneNumber, unchanged);
}

// CPU ticks (user + system) of a process, from /proc/PID/stat.
long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::stol(field);
    if (index == 15) stime = std::stol(field);
  }
  return utime + stime;
}

void printIdleCpu() {
  boxdot::e2e::Session session;  // the built program, at its title screen
  session.waitUntilRaw();
  session.settle(std::chrono::milliseconds(500));
  const long before = cpuTicks(session.pid());
  const auto start = std::chrono::steady_clock::now();
  session.settle(std::chrono::seconds(2));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long used = cpuTicks(session.pid()) - before;
  std::printf("CPU while waiting for a key: %ld ticks of 1/%ld s in %.1f s (expected 0)\n", used,
              sysconf(_SC_CLK_TCK), seconds);
}

// CPU time of every thread of a process so far, in microseconds, from
// /proc/PID/task/*/schedstat (nanoseconds on the CPU first).
long long cpuMicroseconds(pid_t pid) {
  long long total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream stat(task.path() / "schedstat");
    long long nanoseconds = 0;
    if (stat >> nanoseconds) total += nanoseconds / 1000;
  }
  return total;
}

// The job-completed question with the job waiting in a disabled queue: the
// row is followed all along, one question to the spooler a second.
void printIdleCpuFollowingAJob() {
  boxdot::testing::PrivateSpooler spooler;
  if (!spooler.command({"cupsdisable", "raw"})) return;
  boxdot::e2e::Options options;
  options.env = {{"BOXDOT_PRINTER", "raw"}};
  boxdot::e2e::Session session(options);
  session.waitUntilRaw();
  session.waitForText(15, 2, "Do you want directions?");
  session.send("n2\r1\rsy\r");
  if (!session.waitForText(25, 1, "Job ")) return;
  session.settle(std::chrono::milliseconds(500));
  const long before = cpuTicks(session.pid());
  const long long microsecondsBefore = cpuMicroseconds(session.pid());
  const auto start = std::chrono::steady_clock::now();
  session.settle(std::chrono::seconds(5));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long used = cpuTicks(session.pid()) - before;
  const long long microseconds = cpuMicroseconds(session.pid()) - microsecondsBefore;
  std::printf("CPU while the job's row is followed: %ld ticks of 1/%ld s, %lld us, in %.1f s\n",
              used, sysconf(_SC_CLK_TCK), microseconds, seconds);
}

void renderFullFrame(benchmark::State& state) {
  const ConsoleState screen = typicalScreen();
  boxdot::Renderer renderer(boxdot::RenderOptions{});
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.invalidate();
    bytes = renderer.frame(screen, 25, 80).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(renderFullFrame);

void renderOneNumberChanged(benchmark::State& state) {
  std::array<ConsoleState, 2> screens{typicalScreen(), typicalScreen()};
  screens[1].moveCursor(16, 20);
  screens[1].printText(" 6 ", false);
  boxdot::Renderer renderer(boxdot::RenderOptions{});
  renderer.frame(screens[0], 25, 80);
  std::size_t bytes = 0;
  std::size_t next = 1;
  for (auto _ : state) {
    bytes = renderer.frame(screens[next], 25, 80).size();
    benchmark::DoNotOptimize(bytes);
    next = 1 - next;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(renderOneNumberChanged);

}  // namespace

int main(int argc, char** argv) {
  printBytesPerFrame();
  printIdleCpu();
  printIdleCpuFollowingAJob();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
