#include "app/screens/closing_screen.hpp"

#include <array>
#include <string_view>

#include "app/screens/box_drawing.hpp"
#include "app/screens/pause_for_key.hpp"
#include "console/screen/colours.hpp"
#include "termination/program_end.hpp"

namespace boxdot {

namespace {

constexpr int boxInnerWidth = 62;

// The maker, the project's home centred between blanks, and where to look
// for more; each exactly the box's inner width.
constexpr std::array<std::string_view, 3> creditRows{
    " boxdot: Squarefence sheets, made by the boxdot project       ",
    "      free software; see the boxdot source for its home       ",
    " Find the boxdot project's other programs on a board near you ",
};
static_assert(creditRows[0].size() == boxInnerWidth && creditRows[1].size() == boxInnerWidth &&
              creditRows[2].size() == boxInnerWidth);

}  // namespace

void drawClosingScreenAndEnd(Console& console) {
  ConsoleState& screen = console.screen();
  screen.setColours(colour::grey, colour::black);
  screen.clearScreen();

  screen.moveCursor(3, 9);
  screen.printText(box::borderRow(box::topLeft, box::topRight, boxInnerWidth), true);
  int row = 4;
  for (std::string_view credit : creditRows) {
    screen.moveCursor(row++, 9);
    screen.printText(box::framedRow(Text(credit)), true);
  }
  screen.moveCursor(7, 9);
  screen.printText(box::borderRow(box::bottomLeft, box::bottomRight, boxInnerWidth), true);

  screen.moveCursor(15, 25);
  screen.printText("We hope you enjoy playing Squarefence.  ", false);
  // The empty text leaves the cursor at the start of the bottom row.
  screen.moveCursor(25, 1);
  screen.printText("", false);

  pauseForKey(console, 3);
  endProgram();
}

}  // namespace boxdot
