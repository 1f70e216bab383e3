#include <gtest/gtest.h>

#include "app/screens/testing/flow_test_support.hpp"

namespace boxdot::flowtest {
namespace {

class DirectionsScreenTest : public FlowTest {};

TEST_F(DirectionsScreenTest, ShowsEveryTextWhiteHeadingThenGreyOnTheTitlesBlue) {
  ASSERT_EQ(run(toDirections()), Shown::directions);
  const ConsoleState& s = device.shown;
  const std::string heading = "NOTE:  You MUST have a printer to run this program!";
  const std::string longest =
      " box the player should draw in the line and put his/her initial inside the box.";
  ASSERT_EQ(longest.size(), 79u);
  expectCharacters(
      s,
      pictureOf({
          {1, 17, heading},
          {3, 1, "      This program will create a pattern of dots that is used for the game"},
          {4, 1, " called `Squarefence.'"},
          {6, 1, " The dots may be spaced on a small or big pattern."},
          {8, 1, "      The largest size that you may print will be determined by your printer."},
          {9, 1, " We suggest you start with 24 dots across on your first printout when"},
          {10, 1, " making <B>ig pig pens."},
          {12, 1, "     When making <S>mall pig pens and your printer can print 132 spaces across"},
          {13, 1, " the page, when not in compressed format, you should be able to enter up to 65"},
          {14, 1, " dots across the page. 80 column wide printers should use 39 dots. "},
          {16, 1, "     The game is played with each person, two or more, taking one turn at a"},
          {17, 1, " time, connecting two dots with a line. When only one line will complete a"},
          {18, 1, longest},
          {19, 1, " That player continues until a box can not be closed."},
          {21, 1, "     The winner is the person that makes the largest number of squares when"},
          {22, 1, " no other squares can be make."},
          {25, 30, "Press <ENTER> to continue........."},
      }));
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const bool heads = row == 1 && column >= 17 && column < 17 + static_cast<int>(heading.size());
      ASSERT_EQ(s.cell(row, column).attribute, heads ? 31 : 23) << row << "," << column;
    }
  }
  EXPECT_EQ(s.cursorRow(), 25);
  EXPECT_EQ(s.cursorColumn(), 64);
  EXPECT_FALSE(s.cursorVisible);
}

}  // namespace
}  // namespace boxdot::flowtest
