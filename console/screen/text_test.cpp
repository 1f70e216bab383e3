/*
 * Checks the text helpers at the edges of their ranges and the byte order of comparison;
 * errorRaisedBy turns a raised error into its number, or 0 when the call succeeds.
 */
#include "console/screen/text.hpp"

#include <gtest/gtest.h>

#include "termination/run_time_error.hpp"
#include "console/testing/grid_text.hpp"

namespace boxdot {
namespace {

TEST(Text, BuildsTheBoxLines) {
  EXPECT_EQ(repeatChar(0, 32), "");
  EXPECT_EQ(repeatChar(3, 205), "\xCD\xCD\xCD");
  EXPECT_EQ(joinText("", "\xBB"), "\xBB");
  EXPECT_EQ(joinText(charFromCode(201), repeatChar(2, 205)), "\xC9\xCD\xCD");
}

TEST(Text, OutOfRangeRaisesError5) {
  EXPECT_EQ(testing::errorRaisedBy([] { repeatChar(-1, 32); }), 5);
  EXPECT_EQ(testing::errorRaisedBy([] { repeatChar(1, 256); }), 5);
  EXPECT_EQ(testing::errorRaisedBy([] { charFromCode(-1); }), 5);
  EXPECT_EQ(testing::errorRaisedBy([] { joinText(repeatChar(32767, 32), "x"); }), 5);
  // 32766 + 1 meets the limit exactly, so no error is raised.
  EXPECT_EQ(testing::errorRaisedBy([] { joinText(repeatChar(32766, 32), "x"); }), 0);
}

TEST(Text, CompareIsByUnsignedCodeThenLength) {
  EXPECT_EQ(compareText("Y", "Y"), Order::equal);
  EXPECT_EQ(compareText("Y", "y"), Order::less);
  EXPECT_EQ(compareText("\xC9", "a"), Order::greater);  // 201 > 97
  EXPECT_EQ(compareText("ab", "abc"), Order::less);
  // The explicit length keeps the zero byte, at which a text made from the bare literal would end.
  EXPECT_EQ(compareText(std::string("\0", 1), ""), Order::greater);
  EXPECT_EQ(compareText(std::string("\0;", 2), std::string("\0;", 2)), Order::equal);
}

}  // namespace
}  // namespace boxdot
