/*
 * Draws the prompts that lead from the size of a sheet to the printer, and reads the two typed
 * numbers. The typed prompts share their opening and the judging of the answer: they store the
 * number in ProgramData and return the next state. The other screens only draw, and leave their
 * key to the caller. The width screen uses the dots and pens stored before it, so it must come
 * after those answers.
 */
#include "app/screens/screens.hpp"
#include "app/common/sheet_size.hpp"
#include "console/input/line_input.hpp"
#include "console/numbers/number_parse.hpp"
#include "console/numbers/number_text.hpp"
#include "sheet/sheet_pattern.hpp"

namespace boxdot {

namespace {

constexpr std::string_view startAgainLine = "Press <ENTER> without a number to start again.";
constexpr std::string_view escapeLine = "Press <Esc> to start again .....";

// The clear screen and bottom line that both typed prompts begin with.
void beginTypedPrompt(ConsoleState& screen) {
  screen.clearScreen();
  // The bottom line is printed first because the cursor must end at row 15, column 10, where the
  // question and the typed text go.
  screen.moveCursor(25, 20);
  screen.printText(startAgainLine, false);
  screen.moveCursor(15, 10);
  screen.printText("", false);
}

// Above the limit asks again; 0 (empty lines, blanks and words too) starts over.
ScreenState judgeAnswer(float value, float limit, ScreenState askAgain, ScreenState next) {
  // Only the upper limit is checked: 66 dots ask again, 65 go on, and so does a negative number
  // such as -5.
  if (value > limit) return askAgain;
  if (value == 0.0f) return ScreenState::Title;
  return next;
}

void printEscapeLine(ConsoleState& screen) {
  screen.moveCursor(25, 26);
  screen.printText(escapeLine, false);
}

}  // namespace

ScreenState askDotsAcross(Console& console, ProgramData& data) {
  ConsoleState& screen = console.screen();
  beginTypedPrompt(screen);
  screen.printText("How long will each line be? " + limitText(dotsAcrossLimit) +
                       " is the largest number. ",
                   false);
  // The typed text follows the question directly.
  data.dotsAcross = toSingle(parseNumber(readLine(console, "", false)));
  return judgeAnswer(data.dotsAcross, dotsAcrossLimit, ScreenState::DotsAcrossPrompt,
                     ScreenState::LinesDownPrompt);
}

ScreenState askLinesDown(Console& console, ProgramData& data) {
  beginTypedPrompt(console.screen());
  data.linesDown = toSingle(parseNumber(
      readLine(console,
               "How many lines down the paper do you want? No more than " +
                   limitText(linesDownLimit) + ". ",
               true)));
  return judgeAnswer(data.linesDown, linesDownLimit, ScreenState::LinesDownPrompt,
                     ScreenState::PenSizePrompt);
}

void drawPenSizePrompt(Console& console) {
  ConsoleState& screen = console.screen();
  screen.clearScreen();
  screen.moveCursor(15, 10);
  screen.printText("", false);
  screen.printText("Press `B' for big pens and `S' for small pens.", false);
  printEscapeLine(screen);
}

void drawWidthConfirmation(Console& console, const ProgramData& data) {
  ConsoleState& screen = console.screen();
  screen.clearScreen();
  // The width announced is the printed row's plus one column.
  const PenSize pens = penSizeFor(data.bigPens);
  const SheetPattern& pattern = sheetPatternFor(pens);
  screen.moveCursor(15, pattern.widthMessageColumn);
  screen.printText(pattern.widthMessage, false);
  // Printed after the message has begun, so an overflow leaves the message on the screen without
  // its number. For 20 dots big pens give 3 * 20 + 1 = 61, and for 39 dots small pens give 2 * 39
  // + 1 = 79.
  printNumber(screen, announcedWidth(data.dotsAcross, pens), false);
  screen.printText(" characters wide.", true);

  // 72 characters do not fit from column 20, so the fit rule puts them on row 18.
  screen.moveCursor(17, 20);
  screen.printText(" Can you print that many characters across on your printer? <Y>es / <N>o",
                   false);
  printEscapeLine(screen);
}

void drawPrinterReadyPrompt(Console& console) {
  ConsoleState& screen = console.screen();
  screen.clearScreen();
  screen.moveCursor(15, 10);
  screen.printText("Make sure your printer is turned on and press <ENTER>.", false);
  printEscapeLine(screen);
}

}  // namespace boxdot
