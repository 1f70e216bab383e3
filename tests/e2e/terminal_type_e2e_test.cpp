// What the program does with the terminal it is given: a type without
// cursor addressing is refused before anything is sent.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/harness.hpp"

namespace boxdot::e2e {
namespace {

// The one line on standard error (the pty turns its LF into CR LF) is all
// the terminal gets: no mode changed, no escape sequence.
TEST(TerminalType, WithoutCursorAddressingOnlyALinePointsToTheSheetCommand) {
  const std::string need = "boxdot: the screens need a terminal with cursor addressing, and ";
  const std::string sheet = "; boxdot --sheet makes a sheet without them\r\n";
  struct Case {
    std::string term;  // empty: unset
    std::string missing;
  };
  for (const Case& c : {Case{"dumb", "TERM=dumb has none"},
                        Case{"no-such-terminal", "TERM=no-such-terminal is unknown to terminfo"},
                        Case{"", "TERM is not set"}}) {
    Options options;
    options.env = {{"TERM", c.term}};
    Session session(options);
    EXPECT_EQ(session.waitForExit(), 1) << c.term;
    session.pump();
    EXPECT_EQ(session.output(), need + c.missing + sheet);
    EXPECT_TRUE(sameModes(session.modes(), session.modesAtStart())) << c.term;
  }
}

}  // namespace
}  // namespace boxdot::e2e
