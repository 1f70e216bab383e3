// A test-only program that drives the real terminal through the console:
// a framed, coloured screen, then each key shown as hex until "q".
//
//   console_demo            draw, show keys, end on q
//   console_demo --pause    draw, wait for "s", then wait up to 60 s for
//                           a key press (reading nothing) and end
//   console_demo --throw    draw, wait for a key, then throw with nothing
//                           to catch it (std::terminate)

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/screen/console.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_device.hpp"
#include "termination/program_end.hpp"

namespace {

using boxdot::Console;
using boxdot::ConsoleState;

// A double line 30 wide between two corner characters.
boxdot::Text boxLine(long left, long right) {
  return boxdot::joinText(boxdot::charFromCode(left),
                          boxdot::joinText(boxdot::repeatChar(30, 205), boxdot::charFromCode(right)));
}

void drawScreen(ConsoleState& screen) {
  screen.setColours(15, 1);
  screen.clearScreen();
  screen.moveCursor(2, 5);
  screen.printText(boxLine(201, 187), false);
  screen.moveCursor(3, 5);
  screen.printText("\xba Console demo                 \xba", false);
  screen.moveCursor(4, 5);
  screen.printText(boxLine(200, 188), false);
  screen.setColours(4, 0);
  screen.moveCursor(6, 5);
  screen.printText(boxdot::repeatChar(2, 219), false);
  screen.setColours(14 + 16, 1);
  screen.moveCursor(6, 9);
  screen.printText("blinking", false);
  screen.setColours(7, 1);
  screen.moveCursor(25, 1);
  screen.printText("Row 25: press keys, q ends", false);
  screen.moveCursor(10, 1);
  screen.printText("Keys:", false);
}

std::string hexOf(std::string_view key) {
  std::string text;
  for (char c : key) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
    text += digits;
  }
  return text;
}

int showKeysUntilQ(Console& console) {
  ConsoleState& screen = console.screen();
  screen.cursorVisible = true;
  screen.cursorShape = boxdot::CursorShape::halfBlock;
  for (;;) {
    const boxdot::KeyValue key = console.waitKey();
    if (key == "q") break;
    screen.printText(" " + hexOf(key.text()), false);
  }
  screen.cursorVisible = false;
  screen.moveCursor(25, 1);
  console.device().restore(screen);
  return 0;
}

int pauseForPress(Console& console) {
  ConsoleState& screen = console.screen();
  while (console.waitKey() != "s") {
  }
  screen.moveCursor(12, 1);
  screen.printText("Pausing", false);
  console.present();
  console.device().waitForKeyPress(boxdot::ConsoleDevice::Clock::now() + std::chrono::seconds(60));
  screen.printText(" done", false);
  screen.moveCursor(25, 1);
  console.present();
  console.device().restore(screen);
  return 0;
}

}  // namespace

int run(int argc, char** argv) {
  std::unique_ptr<boxdot::TerminalDevice> device;
  try {
    device = boxdot::TerminalDevice::open(boxdot::describeTerminal(std::getenv("TERM")));
  } catch (const boxdot::Failure& refusal) {
    std::fprintf(stderr, "console_demo: %s\n", refusal.words.c_str());
    return 1;
  }
  Console console(*device);
  drawScreen(console.screen());
  console.present();
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "--pause") return pauseForPress(console);
  if (mode == "--throw") {
    console.waitKey();
    throw std::runtime_error("nobody catches this");
  }
  return showKeysUntilQ(console);
}

// An end that a signal asks for unwinds to here, the terminal handed back on
// the way, as in the program.
int main(int argc, char** argv) {
  boxdot::takeOverSignals();
  try {
    return run(argc, argv);
  } catch (const boxdot::SignalEnd& end) {
    boxdot::endAsSignal(end.signalNumber);
  } catch (const boxdot::LeftTooSmall&) {
    std::fprintf(stderr, "console_demo: left at the size message\n");
    return 1;
  }
}
