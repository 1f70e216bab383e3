// What the program does with the terminal it is given: a type without
// cursor addressing is refused before anything is sent, and a terminal one
// row short is asked once to grow.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/harness.hpp"
#include "tests/e2e/screens_flow_support.hpp"

namespace boxdot::e2e {
namespace {

// Every window-size request in `output`, one after another.
std::string growRequests(const std::string& output) {
  std::string found;
  for (auto at = output.find("\x1b[8;"); at != std::string::npos;
       at = output.find("\x1b[8;", at + 1)) {
    found += output.substr(at, output.find('t', at) + 1 - at);
  }
  return found;
}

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

// The window-size request, XTWINOPS CSI 8 ; rows ; columns t.
constexpr std::string_view growRequest = "\x1b[8;25;80t";

TEST(TerminalSize, OneRowShortAsksOnceToGrowThenShowsTheSizeNeeded) {
  Options options;
  options.rows = 24;
  Session session(options);
  session.waitUntilRaw();
  ASSERT_TRUE(session.waitForTextAnywhere("80 x 24")) << session.screenText();
  EXPECT_LT(session.output().find(growRequest), session.output().find("boxdot needs"));
  session.resize(24, 90);  // another size still too small: not asked again
  ASSERT_TRUE(session.waitForTextAnywhere("90 x 24")) << session.screenText();
  session.settle();
  EXPECT_EQ(growRequests(session.output()), growRequest);

  session.resize(25, 80);  // the terminal did as asked
  flow::startAtTitle(session);
  EXPECT_EQ(growRequests(session.output()), growRequest);
}

TEST(TerminalSize, LargeEnoughAsksNothingAndAWiderOneKeepsItsWidth) {
  struct Case {
    int rows, columns;
    std::string requests;
  };
  for (const Case& c : {Case{25, 80, ""}, Case{40, 132, ""}, Case{20, 100, "\x1b[8;25;100t"}}) {
    Options options;
    options.rows = c.rows;
    options.columns = c.columns;
    Session session(options);
    session.waitUntilRaw();
    session.settle();
    EXPECT_EQ(growRequests(session.output()), c.requests) << c.rows << "x" << c.columns;
  }
}

}  // namespace
}  // namespace boxdot::e2e
