#include <string_view>

#include "app/screens/box_drawing.hpp"
#include "app/screens/screens.hpp"
#include "console/screen/colours.hpp"

namespace boxdot {

namespace {

using namespace colour;

constexpr long bandWidth = 34;
constexpr long boxInnerWidth = 30;
constexpr std::string_view titleWords = " CREATE `SQUAREFENCE' PUZZLES ";
static_assert(titleWords.size() == boxInnerWidth);

// Exactly 52 characters, from column 14 of the bottom row.
constexpr std::string_view makersNotice = "Made by the boxdot project - free Squarefence sheets";
static_assert(makersNotice.size() == 52);

// A row of the red band, with the black shadow blocks on its right where asked.
void printBandRow(ConsoleState& screen, const ProgramData& data, long row, bool withShadow) {
  screen.setColours(brightWhite, red);
  screen.moveCursor(row, 25);
  screen.printText(data.titleBandText, false);
  if (!withShadow) return;
  screen.setColours(black, std::nullopt);
  screen.printText(repeatChar(2, box::fullBlock), false);
}

}  // namespace

void drawTitleScreen(Console& console, ProgramData& data) {
  ConsoleState& screen = console.screen();
  screen.setColours(brightWhite, blue);
  screen.clearScreen();

  data.titleBandText = repeatChar(bandWidth, ' ');
  printBandRow(screen, data, 3, false);
  printBandRow(screen, data, 4, true);
  printBandRow(screen, data, 5, true);
  // The shadow under the band: black on black, keeping the black foreground.
  screen.setColours(std::nullopt, black);
  screen.moveCursor(6, 27);
  screen.printText(data.titleBandText, false);

  screen.setColours(brightWhite, red);
  screen.moveCursor(3, 26);
  screen.printText(box::borderRow(box::topLeft, box::topRight, boxInnerWidth), false);
  screen.moveCursor(4, 26);
  screen.printText(box::framedRow(Text(titleWords)), false);
  screen.moveCursor(5, 26);
  screen.printText(box::borderRow(box::bottomLeft, box::bottomRight, boxInnerWidth), false);

  // Grey on blue stays in force for every screen up to the closing one.
  screen.setColours(grey, blue);
  screen.moveCursor(15, 2);
  screen.printText("Do you want directions? <Y>es / <N>o / <Q>uit", true);
  screen.moveCursor(25, 14);
  screen.printText(makersNotice, false);
}

}  // namespace boxdot
