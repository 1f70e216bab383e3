/*
 * Walks the flow to the directions and compares the whole screen with a picture built from the
 * same texts the screen draws, then checks each cell's colours and the cursor.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/screens/directions_text.hpp"
#include "app/screens/testing/flow_test_support.hpp"

namespace boxdot::flowtest {
namespace {

class DirectionsScreenTest : public FlowTest {};

TEST_F(DirectionsScreenTest, ShowsEveryTextWhiteHeadingThenGreyOnTheTitlesBlue) {
  ASSERT_EQ(run(toDirections()), Shown::directions);
  const ConsoleState& s = device.shown;
  const std::string heading(directionsNote);
  // The rows' words are the screen's own; where they stand, the test's.
  std::vector<std::string> picture =
      pictureOf({{1, 17, heading}, {25, 30, std::string(directionsPrompt)}});
  for (std::size_t i = 0; i < directionRows.size(); ++i) {
    const std::string_view row = directionRows[i];
    ASSERT_LE(row.size(), 79u) << "a full row would wrap: " << row;
    // Entry i is printed on screen row i + 2, which is index i + 1 of the picture; replacing in
    // place keeps the row's trailing blanks.
    picture[i + 1].replace(0, row.size(), row);
  }
  expectCharacters(s, picture);
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const bool heads = row == 1 && column >= 17 && column < 17 + static_cast<int>(heading.size());
      // 31 is bright white on blue (15 + 16), 23 is grey on blue (7 + 16).
      ASSERT_EQ(s.cell(row, column).attribute, heads ? 31 : 23) << row << "," << column;
    }
  }
  EXPECT_EQ(s.cursorRow(), 25);
  // The prompt's 34 characters start at column 30, and no line end follows them.
  EXPECT_EQ(s.cursorColumn(), 64);
  EXPECT_FALSE(s.cursorVisible);
}

}  // namespace
}  // namespace boxdot::flowtest
