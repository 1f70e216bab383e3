/*
 * Asks whether to go again in the colours already in force, leaving the bottom row blank for the
 * spooled job's news.
 */
#include "app/screens/screens.hpp"

namespace boxdot {

void drawJobCompleted(Console& console) {
  ConsoleState& screen = console.screen();
  screen.clearScreen();
  screen.moveCursor(15, 10);
  screen.printText("Job completed............Do you want to do that again? <Y/N>", true);
}

}  // namespace boxdot
