/*
 * Checks the fallback message for numbers outside the table, then whole fatal reports character by
 * character, line ends and spacing included.
 */
#include "termination/fatal_report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "termination/error_messages.hpp"

namespace boxdot {
namespace {

TEST(ErrorMessages, NumbersOutsideTheTableAreUnprintable) {
  for (int number : {0, 1, 4, 8, 26, 69, 71, 255}) {
    EXPECT_EQ(errorMessage(static_cast<ErrorNumber>(number)), "Unprintable error") << number;
  }
}

// A failure as raised at `address`.
Failure raisedAt(ErrorNumber number, std::uint32_t address) {
  Failure failure(number);
  failure.address = address;
  return failure;
}

TEST(FatalReport, IsOneLineBetweenLineEnds) {
  // Three spaces follow BOXDOT: two fill the name field to 8 characters, the third opens " at
  // address".
  EXPECT_EQ(fatalReportText(raisedAt(error::overflow, 0x0012ABCDu)),
            "\r\nOverflow in module BOXDOT   at address 0012:ABCD\r\n");
  // The low half 0x0BA9 must keep its leading zero.
  EXPECT_EQ(fatalReportText(raisedAt(error::outOfPaper, 0xFEDC0BA9u)),
            "\r\nOut of paper in module BOXDOT   at address FEDC:0BA9\r\n");
  EXPECT_EQ(fatalReportText(raisedAt(error::deviceUnavailable, 0)),
            "\r\nDevice unavailable in module BOXDOT   at address 0000:0000\r\n");
  // A number outside the table still gives a complete report, here with each address bit set.
  EXPECT_EQ(fatalReportText(raisedAt(200, 0xFFFFFFFFu)),
            "\r\nUnprintable error in module BOXDOT   at address FFFF:FFFF\r\n");
}

}  // namespace
}  // namespace boxdot
