// The largest sheet (65 dots, 132 lines, big pens) sent to /dev/null with its
// progress display drawn through the renderer for every frame, or shown on a
// pseudo-terminal through the terminal device as the program shows it,
// against the sheet alone and the floor of as many single-byte write()
// calls. Reported, never asserted.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "console/screen/console.hpp"
#include "console/vt/renderer.hpp"
#include "platform/terminal_device.hpp"
#include "app/screens/printing_screen.hpp"
#include "printer/printer_channel.hpp"

namespace {

constexpr float largestDotsAcross = 65;
constexpr float largestLinesDown = 132;
// 132 rows of 65 times "  ." and two CR LF.
constexpr std::int64_t largestSheetBytes = 132 * (65 * 3 + 4);

// Renders each frame as the terminal device would and counts its bytes.
// With `render` false it only counts frames: the cost of the sheet alone.
class RenderingDevice : public boxdot::ConsoleDevice {
 public:
  explicit RenderingDevice(bool render) : render_(render) {}
  std::int64_t frameBytes = 0;
  std::int64_t frames = 0;

  void present(const boxdot::ConsoleState& screen) override {
    if (render_) frameBytes += static_cast<std::int64_t>(renderer_.frame(screen, 25, 80).size());
    ++frames;
  }
  boxdot::KeyValue pollKey() override { return {}; }
  boxdot::KeyValue waitKey() override { return {}; }
  boxdot::KeyValue waitKeyUntil(Clock::time_point) override { return {}; }
  void discardTypeAhead() override {}
  void waitForKeyPress(std::optional<Clock::time_point>) override {}
  void restore(const boxdot::ConsoleState&) override {}

 private:
  bool render_;
  boxdot::Renderer renderer_{boxdot::RenderOptions{}};
};

// The largest sheet once, the channel closed after it.
void printLargestSheet(boxdot::Console& console, boxdot::PrinterChannel& printer) {
  boxdot::SheetRequest sheet;
  sheet.dotsAcross = largestDotsAcross;
  sheet.linesDown = largestLinesDown;
  sheet.pens = boxdot::PenSize::big;
  boxdot::ScreenProgress progress(console);
  boxdot::printPlannedSheet(printer, boxdot::planSheet(sheet), progress);
  printer.close();
}

void largestSheetToDevNull(benchmark::State& state) {
  ::setenv("BOXDOT_PRINTER", "/dev/null", 1);
  RenderingDevice device(state.range(0) != 0);
  boxdot::Console console(device);
  console.screen().setColours(7, 1);
  boxdot::PrinterChannel printer;
  for (auto _ : state) printLargestSheet(console, printer);
  state.SetBytesProcessed(state.iterations() * largestSheetBytes);
  // The first frame of the run is a full paint; the rest are progress updates.
  state.counters["progress updates"] = benchmark::Counter(
      static_cast<double>(device.frames) / static_cast<double>(state.iterations()));
  if (device.frameBytes > 0) {
    state.counters["terminal bytes/update"] = benchmark::Counter(
        static_cast<double>(device.frameBytes) / static_cast<double>(device.frames));
  }
}
// Argument 1: the display rendered; 0: not rendered.
BENCHMARK(largestSheetToDevNull)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The terminal device on a pseudo-terminal whose master is read after each
// sheet, as a terminal at full speed would read it.
void largestSheetToDevNullOnTheTerminal(benchmark::State& state) {
  ::setenv("BOXDOT_PRINTER", "/dev/null", 1);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::unique_ptr<boxdot::TerminalDevice> device =
      boxdot::TerminalDevice::adopt(dup(slave), boxdot::TerminalSettings{});
  std::int64_t terminalBytes = 0;
  const auto drain = [&] {
    std::array<char, 65536> buffer{};
    ssize_t n = 0;
    while ((n = ::read(master, buffer.data(), buffer.size())) > 0) terminalBytes += n;
  };
  {
    boxdot::Console console(*device);
    console.screen().setColours(7, 1);
    boxdot::PrinterChannel printer;
    for (auto _ : state) {
      printLargestSheet(console, printer);
      drain();
    }
  }
  device.reset();
  drain();
  ::close(master);
  ::close(slave);
  state.SetBytesProcessed(state.iterations() * largestSheetBytes);
  state.counters["terminal bytes/sheet"] = benchmark::Counter(
      static_cast<double>(terminalBytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(largestSheetToDevNullOnTheTerminal)->Unit(benchmark::kMillisecond);

void singleByteWritesToDevNull(benchmark::State& state) {
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const char byte = '.';
  for (auto _ : state) {
    for (std::int64_t i = 0; i < largestSheetBytes; ++i) {
      benchmark::DoNotOptimize(::write(fd, &byte, 1));
    }
  }
  ::close(fd);
  state.SetBytesProcessed(state.iterations() * largestSheetBytes);
}
BENCHMARK(singleByteWritesToDevNull)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
