// The ends of the program as a user at a terminal meets them: the closing
// screen and its pause, the fatal error report, the break, and the options.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "tests/e2e/harness.hpp"

namespace boxdot::e2e {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string repeated(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

const std::string parting = "We hope you enjoy playing Squarefence.";

std::vector<std::string> closingScreen() {
  const std::string lead(8, ' ');
  return {
      "",
      "",
      lead + "╔" + repeated("═", 62) + "╗",
      lead + "║ boxdot: Squarefence sheets, made by the boxdot project       ║",
      lead + "║      free software; see the boxdot source for its home       ║",
      lead + "║ Find the boxdot project's other programs on a board near you ║",
      lead + "╚" + repeated("═", 62) + "╝",
      "", "", "", "", "", "", "",
      std::string(24, ' ') + parting,
  };
}

// Starts the program and waits for the title's question.
void startAtTitle(Session& session) {
  session.waitUntilRaw();
  ASSERT_TRUE(session.waitForTextAnywhere("Do you want directions?")) << session.screenText();
  // The maker's row too: the frame may reach the terminal in more than one
  // read, and a test may take the whole screen next.
  ASSERT_TRUE(session.waitForTextAnywhere("Made by the boxdot project")) << session.screenText();
}

// From the title to the dots-across prompt.
void goToDotsAcross(Session& session) {
  startAtTitle(session);
  session.send("n");
  ASSERT_TRUE(session.waitForText(15, 10, "How long will each line be?")) << session.screenText();
  session.settle();
}

// After the end the terminal shows its cursor where the grid's stood.
void expectCursorShownAt(const Session& session, int row, int column) {
  const CursorInfo cursor = session.cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.row, row);
  EXPECT_EQ(cursor.column, column);
}

TEST(ClosingScreen, QuitShowsItPausesAboutThreeSecondsAndLeavesItShowing) {
  Session session;
  startAtTitle(session);
  const auto pressed = Clock::now();
  session.send("q");
  ASSERT_TRUE(session.waitForText(15, 25, parting)) << session.screenText();
  EXPECT_EQ(session.waitForExit(), 0);
  const double elapsed = secondsSince(pressed);
  EXPECT_GE(elapsed, 2.5);
  EXPECT_LE(elapsed, 6.0);

  session.pump();
  EXPECT_TRUE(screenIs(session, closingScreen()));
  std::vector<std::string> grey(25, repeated("07 ", 79) + "07");
  EXPECT_TRUE(attributesAre(session, 1, 1, grey));
  expectCursorShownAt(session, 25, 1);
  EXPECT_EQ(session.inputLeftOver(), "");
}

// A terminal that takes nothing for a while: the closing screen is shown
// whole before the pause begins, and the terminal is handed back exactly.
TEST(ClosingScreen, ATerminalThatStopsReadingGetsAllOfItBeforeThePause) {
  Session session;
  startAtTitle(session);
  session.holdOutput(true);
  session.send("q");
  session.settle();  // the closing screen waits to go out
  EXPECT_FALSE(session.exited());
  const auto released = Clock::now();
  session.holdOutput(false);
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_GE(secondsSince(released), 2.5) << "the pause began before the screen was out";

  session.pump();
  EXPECT_TRUE(screenIs(session, closingScreen()));
  std::vector<std::string> grey(25, repeated("07 ", 79) + "07");
  EXPECT_TRUE(attributesAre(session, 1, 1, grey));
  expectCursorShownAt(session, 25, 1);
  EXPECT_NE(session.modes().c_lflag & ICANON, 0u);
  EXPECT_NE(session.modes().c_lflag & ECHO, 0u);
}

TEST(ClosingScreen, ALetterDuringThePauseEndsItAndIsLeftForTheShell) {
  Session session;
  startAtTitle(session);
  session.send("q");
  ASSERT_TRUE(session.waitForText(15, 25, parting)) << session.screenText();
  session.settle();  // the pause has begun
  const auto pressed = Clock::now();
  session.send("x");
  EXPECT_EQ(session.waitForExit(), 0);
  // Left alone the pause would run on for at least 2.7 s more.
  EXPECT_LT(secondsSince(pressed), 2.0);
  EXPECT_EQ(session.inputLeftOver(), "x");
  session.pump();
  EXPECT_TRUE(screenIs(session, closingScreen()));
}

TEST(ClosingScreen, ALetterTypedBeforeThePauseDoesNotShortenIt) {
  Session session;
  startAtTitle(session);
  const auto pressed = Clock::now();
  session.send("qx");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_GE(secondsSince(pressed), 2.5);
  EXPECT_EQ(session.inputLeftOver(), "x");
}

TEST(TitleScreen, CtrlCDoesNothing) {
  Session session;
  startAtTitle(session);
  const std::string before = session.screenText();
  session.send("\x03");
  session.settle();
  EXPECT_FALSE(session.exited());
  EXPECT_EQ(session.screenText(), before);
  session.send("q");
  ASSERT_TRUE(session.waitForText(15, 25, parting));
  session.settle();
  session.send("x");
  EXPECT_EQ(session.waitForExit(), 0);
}

const std::regex overflowReport("Overflow in module BOXDOT   at address [0-9A-F]{4}:[0-9A-F]{4}");

TEST(FatalError, WithOutputToAFileTheReportGoesThereWithoutAWait) {
  char path[] = "/tmp/boxdot-report-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  Options options;
  options.stdoutFile = path;
  Session session(options);
  goToDotsAcross(session);
  session.send("4E38\r");
  EXPECT_EQ(session.waitForExit(), 255);

  std::ifstream file(path, std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::remove(path);
  ASSERT_GE(report.size(), 4u);
  EXPECT_EQ(report.substr(0, 2), "\r\n");
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
  EXPECT_TRUE(std::regex_match(report.substr(2, report.size() - 4), overflowReport)) << report;
  session.pump();
  EXPECT_FALSE(session.waitForTextAnywhere("Hit any key", 0ms));
}

TEST(FatalError, AtTheTerminalTheReportStandsBelowTheCursorAndAKeyEndsIt) {
  Session session;
  goToDotsAcross(session);
  // The z is typed before the wait's text appears, so it does not end it.
  session.send("4E38\rz");
  ASSERT_TRUE(session.waitForText(18, 1, "Hit any key to return to system")) << session.screenText();
  session.settle();
  EXPECT_FALSE(session.exited());

  EXPECT_EQ(session.rowText(15).substr(0, 67),
            "         How long will each line be? 65 is the largest number. 4E38");
  const std::string report = session.rowText(16);
  EXPECT_TRUE(std::regex_match(report.substr(0, report.find_last_not_of(' ') + 1), overflowReport))
      << report;
  EXPECT_EQ(session.rowText(17), std::string(80, ' '));

  session.send("\x1b[A");  // Up: several bytes, one key
  EXPECT_EQ(session.waitForExit(), 255);
  session.pump();
  EXPECT_EQ(session.rowText(18), "Hit any key to return to system" + std::string(49, ' '));
  EXPECT_EQ(session.rowText(19), std::string(80, ' '));  // not echoed
  expectCursorShownAt(session, 19, 1);
  EXPECT_EQ(session.inputLeftOver(), "");
}

TEST(Break, CtrlCAtThePromptShowsBreakBehindTheTypedText) {
  Session session;
  goToDotsAcross(session);
  session.send("12");
  ASSERT_TRUE(session.waitForText(15, 64, "12"));
  session.send("\x03");
  ASSERT_TRUE(session.waitForText(16, 1, "Hit any key to return to system")) << session.screenText();
  EXPECT_EQ(session.rowText(15).substr(0, 72),
            "         How long will each line be? 65 is the largest number. 12*Break*");
  session.settle();
  EXPECT_FALSE(session.exited());
  session.send("\x03");  // any key, Ctrl-C included
  EXPECT_EQ(session.waitForExit(), 0);
  expectCursorShownAt(session, 17, 1);
  EXPECT_EQ(session.inputLeftOver(), "");
}

// The break while the terminal takes nothing: the typed text, "*Break*" and
// the wait's text all arrive once it reads again, and the end hands it back.
TEST(Break, ATerminalThatStopsReadingGetsTheWholeEnding) {
  Session session;
  goToDotsAcross(session);
  session.holdOutput(true);
  session.send("12\x03");
  session.settle();  // the ending waits to be shown
  session.holdOutput(false);
  ASSERT_TRUE(session.waitForText(16, 1, "Hit any key to return to system")) << session.screenText();
  EXPECT_EQ(session.rowText(15).substr(0, 72),
            "         How long will each line be? 65 is the largest number. 12*Break*");
  session.settle();
  session.send("x");
  EXPECT_EQ(session.waitForExit(), 0);
  expectCursorShownAt(session, 17, 1);
  EXPECT_NE(session.modes().c_lflag & ICANON, 0u);
}

TEST(Options, VersionHelpAndAWrongArgument) {
  {
    Options options;
    options.args = {"--version"};
    Session session(options);
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_TRUE(session.waitForText(1, 1, "boxdot " BOXDOT_VERSION)) << session.screenText();
  }
  {
    Options options;
    options.args = {"--help"};
    Session session(options);
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_TRUE(session.waitForTextAnywhere("BOXDOT_PRINTER_TIMEOUT")) << session.screenText();
  }
  {
    Options options;
    options.args = {"--bogus"};
    Session session(options);
    EXPECT_EQ(session.waitForExit(), 2);
    EXPECT_TRUE(session.waitForText(1, 1, "boxdot: unknown argument \"--bogus\""))
        << session.screenText();
  }
}

}  // namespace
}  // namespace boxdot::e2e

namespace boxdot::e2e {
namespace {

// A setting that cannot be meant ends the program before it takes the
// terminal: one line naming the variable and the value, exit status 2.
TEST(Options, BadPrinterSettingIsReportedBeforeTheTerminalIsTouched) {
  const struct {
    const char* variable;
    const char* value;
  } cases[] = {
      {"BOXDOT_PRINTER_TIMEOUT", "garbage"}, {"BOXDOT_PRINTER_TIMEOUT", "-5"},
      {"BOXDOT_PRINTER_TIMEOUT", "nan"},     {"BOXDOT_PRINTER_TIMEOUT", "inf"},
      {"BOXDOT_PRINTER_TIMEOUT", "1e999"},   {"BOXDOT_PRINTER_TIMEOUT", "2,5"},
      {"BOXDOT_PRINTER_TIMEOUT", "3s"},      {"BOXDOT_PRINTER", "two words"},
      {"BOXDOT_PRINTER", "queue/"},
  };
  for (const auto& c : cases) {
    Options options;
    options.env = {{"BOXDOT_PRINTER", "/dev/null"}, {c.variable, c.value}};
    Session session(options);
    EXPECT_EQ(session.waitForExit(), 2) << c.variable << "=" << c.value;
    const std::string line = std::string("boxdot: ") + c.variable + "=\"" + c.value + "\": ";
    EXPECT_TRUE(session.waitForText(1, 1, line)) << session.screenText();
    // Nothing but the one line: no mode switch, no screen.
    const std::string& output = session.output();
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_NE(session.modes().c_lflag & ICANON, 0u);
  }
  // An empty timeout is not a number either (an empty env value would unset
  // it in the harness, so it is set through the shell).
  Options options;
  options.program = "/bin/sh";
  options.args = {"-c", std::string("BOXDOT_PRINTER_TIMEOUT= exec ") + BOXDOT_EXE};
  Session session(options);
  EXPECT_EQ(session.waitForExit(), 2);
  EXPECT_TRUE(session.waitForText(1, 1, "boxdot: BOXDOT_PRINTER_TIMEOUT=\"\": not a positive"))
      << session.screenText();
}

}  // namespace
}  // namespace boxdot::e2e
