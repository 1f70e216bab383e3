#include "app/screens/directions_text.hpp"
#include "app/screens/screens.hpp"
#include "console/screen/colours.hpp"

namespace boxdot {

void drawDirectionsScreen(Console& console) {
  ConsoleState& screen = console.screen();
  // Over the background the title left in force; only the foreground changes.
  screen.clearScreen();
  screen.setColours(colour::brightWhite, std::nullopt);
  screen.moveCursor(1, 17);
  screen.printText(directionsNote, true);
  screen.setColours(colour::grey, std::nullopt);
  for (std::string_view row : directionRows) screen.printText(row, true);
  screen.moveCursor(25, 30);
  screen.printText(directionsPrompt, false);
}

}  // namespace boxdot
