/*
 * Checks the closing screen as it stands during its pause: the box and the line below it cell by
 * cell, the credit rows' width and characters, and what happens to a key that is already waiting.
 * Each test calls drawOverBlue first, which runs the screen over a filled blue one until the
 * program's normal end is thrown. The tests then read the copy of the display that the device took
 * at the pause, so a picture completed only after the wait would not pass.
 */
#include "app/screens/closing_screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/testing/scripted_device.hpp"
#include "console/testing/grid_text.hpp"
#include "termination/program_end.hpp"

namespace boxdot {
namespace {

using boxdot::testing::rowText;

// Keeps what the display showed when the pause began.
class PauseWatcher : public testing::ScriptedDevice {
 public:
  ConsoleState shownAtPause;
  void waitForKeyPress(std::optional<Clock::time_point> deadline) override {
    // pauseForKey presents the screen before it waits, so `shown` already holds the closing
    // picture when it is copied here.
    ScriptedDevice::waitForKeyPress(deadline);
    shownAtPause = shown;
  }
};

class ClosingScreenTest : public ::testing::Test {
 protected:
  // Declared before the console that is built on it, since members are constructed in this order
  // and destroyed in the reverse one.
  PauseWatcher device;
  Console console{device};

  // Draws over a screen left in the title's colours, grey on blue.
  void drawOverBlue() {
    ConsoleState& s = console.screen();
    // Bright white on blue is attribute 31 (15 + 16), so a cell left over from this screen cannot
    // pass for grey on black.
    s.setColours(15, 1);
    s.clearScreen();
    s.moveCursor(15, 10);
    s.printText("Job completed............Do you want to do that again? <Y/N>", true);
    s.setColours(7, 1);
    // The key waits before the pause starts; the pause must neither read it nor lose it.
    device.type({"n"});
    // The call never returns: the program's end arrives as a NormalEnd exception, and catching it
    // lets the test go on to look at the device.
    EXPECT_THROW(drawClosingScreenAndEnd(console), NormalEnd);
  }
};

TEST_F(ClosingScreenTest, DrawsTheBoxAndTheLineGreyOnBlackCellByCell) {
  drawOverBlue();
  const ConsoleState& s = device.shownAtPause;

  const std::string blank(80, ' ');
  const std::string lead(8, ' ');
  const std::string trail(8, ' ');
  const std::string bar = "\xBA";
  // Every row is 80 characters: 8 blanks, a bar, 62 characters, a bar and 8 blanks for the box,
  // and 24 + 40 + 16 for the closing line.
  const std::string expected[25] = {
      blank,
      blank,
      lead + "\xC9" + std::string(62, '\xCD') + "\xBB" + trail,
      lead + bar + " boxdot: Squarefence sheets, made by the boxdot project       " + bar + trail,
      lead + bar + "      free software; see the boxdot source for its home       " + bar + trail,
      lead + bar + " Find the boxdot project's other programs on a board near you " + bar + trail,
      lead + "\xC8" + std::string(62, '\xCD') + "\xBC" + trail,
      blank, blank, blank, blank, blank, blank, blank,
      std::string(24, ' ') + "We hope you enjoy playing Squarefence.  " + std::string(16, ' '),
      blank, blank, blank, blank, blank, blank, blank, blank, blank, blank,
  };
  for (int row = 1; row <= screenRows; ++row) {
    EXPECT_EQ(rowText(s, row), expected[row - 1]) << "row " << row;
    for (int column = 1; column <= screenColumns; ++column) {
      // Attribute 7 is grey (7) on black (0). The assertion ends the test at the first wrong cell,
      // where an expectation could report 2000 of them.
      ASSERT_EQ(s.cell(row, column).attribute, 7) << row << "," << column;
    }
  }
  EXPECT_EQ(s.cursorRow(), 25);
  EXPECT_EQ(s.cursorColumn(), 1);
  EXPECT_FALSE(s.cursorVisible);
}

TEST_F(ClosingScreenTest, CreditRowsAreSixtyTwoCharactersOfCodePage437Text) {
  drawOverBlue();
  const ConsoleState& s = device.shownAtPause;
  for (int row = 4; row <= 6; ++row) {
    // Exactly the 62 columns between the frame's bars, in columns 9 and 72.
    const std::string line = rowText(s, row);
    EXPECT_EQ(line[8], '\xBA') << row;
    EXPECT_EQ(line[71], '\xBA') << row;
    const std::string credit = line.substr(9, 62);
    EXPECT_EQ(credit.find('\xBA'), std::string::npos) << row;
    // Without the cast, bytes from 128 up would be negative where char is signed and would fail
    // the comparison.
    for (char c : credit) EXPECT_GE(static_cast<unsigned char>(c), 32) << row;
    EXPECT_NE(credit.find("boxdot"), std::string::npos) << row;
  }
  // The project's home stands centred between blanks.
  const std::string home = rowText(s, 5).substr(9, 62);
  const std::size_t first = home.find_first_not_of(' ');
  const std::size_t after = home.find_last_not_of(' ') + 1;
  // The blanks on the left (6) and on the right (62 - 55 = 7) may differ by one, as an odd-length
  // text cannot be centred exactly. The smaller is taken from the larger because an unsigned
  // difference would wrap below zero.
  EXPECT_LE(first > 62 - after ? first - (62 - after) : (62 - after) - first, 1u);
}

TEST_F(ClosingScreenTest, PausesOnceThenEndsNormallyLeavingTheKeys) {
  drawOverBlue();
  EXPECT_EQ(device.pressWaits, 1);
  EXPECT_EQ(device.keys.size(), 1u);  // the pause reads nothing
  EXPECT_EQ(device.shown.cells(), device.shownAtPause.cells());
  EXPECT_FALSE(device.restored);  // the top of the program hands the terminal back
}

}  // namespace
}  // namespace boxdot
