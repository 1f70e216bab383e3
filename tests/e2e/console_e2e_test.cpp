// The console on a real terminal: a small driver of the terminal device run
// in a pseudo-terminal and read back through libvterm.

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/harness.hpp"

namespace boxdot::e2e {
namespace {

const std::vector<std::string> demoScreen = {
    "",
    "    ╔══════════════════════════════╗",
    "    ║ Console demo                 ║",
    "    ╚══════════════════════════════╝",
    "",
    "        blinking",
    "",
    "",
    "",
    "Keys:",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "Row 25: press keys, q ends",
};

Options demo(std::vector<std::string> args = {}) {
  Options options;
  options.program = BOXDOT_CONSOLE_DEMO_EXE;
  options.args = std::move(args);
  return options;
}

// Each key's hex needs a leading space, because the demo prints one before every key: "a" makes
// the row "Keys: 61".
bool keysShown(Session& session, std::string_view hex) {
  return session.waitForText(10, 1, "Keys:" + std::string(hex));
}

TEST(ConsoleOnTerminal, ShowsTheGridCellByCellWithColours) {
  Session session(demo());
  session.waitUntilRaw();
  ASSERT_TRUE(session.waitForText(25, 1, "Row 25")) << session.screenText();
  EXPECT_TRUE(screenIs(session, demoScreen));
  EXPECT_TRUE(attributesAre(session, 1, 1, {"1F 1F 1F 1F 1F 1F"}));
  // Blocks red on black, drawn as red blanks, then a gap in the colours in
  // force when it was cleared, then blinking yellow on blue.
  EXPECT_TRUE(attributesAre(session, 6, 4, {"1F 44 44 1F 1F 9E 9E"}));
  EXPECT_TRUE(attributesAre(session, 25, 1, {"17 17 17"}));
  EXPECT_TRUE(attributesAre(session, 25, 78, {"1F 1F 1F"}));
  EXPECT_FALSE(session.cursor().visible && session.cursor().row != 10);
  session.send("q");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(ConsoleOnTerminal, BiggerTerminalShowsBlackAroundTheGrid) {
  Options options = demo();
  options.rows = 30;
  options.columns = 100;
  Session session(options);
  session.waitUntilRaw();
  ASSERT_TRUE(session.waitForText(25, 1, "Row 25")) << session.screenText();
  EXPECT_TRUE(screenIs(session, demoScreen));
  // Just right of the grid, far right on its last row, just below it, and the terminal's last
  // corner.
  for (auto [row, column] : {std::pair{1, 81}, {25, 100}, {26, 1}, {30, 100}}) {
    const ScreenCell cell = session.cell(row, column);
    EXPECT_EQ(cell.glyph, " ") << row << "," << column;
    EXPECT_TRUE(cell.bg == 0 || cell.bg == defaultColour) << row << "," << column;
  }
  // Column 80 is still the grid's, so the black must begin at column 81 and no earlier.
  EXPECT_TRUE(attributesAre(session, 1, 80, {"1F"}));
  session.send("q");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(ConsoleOnTerminal, TooSmallTerminalShowsTheSizeUntilResized) {
  Options options = demo();
  options.rows = 24;
  Session session(options);
  session.waitUntilRaw();
  ASSERT_TRUE(session.waitForTextAnywhere("80 x 24")) << session.screenText();
  // A key typed meanwhile reaches nothing behind the message: it is dropped
  // with a beep, not kept for the screen that shows later.
  session.settle();
  const int bells = session.bells();
  session.send("a");
  ASSERT_TRUE(session.waitUntil([&](const Session& s) { return s.bells() > bells; }));
  session.resize(25, 80);
  ASSERT_TRUE(session.waitForText(25, 1, "Row 25")) << session.screenText();
  session.send("b");
  EXPECT_TRUE(keysShown(session, " 62"));
  EXPECT_TRUE(screenIs(session, [] {
    auto rows = demoScreen;
    rows[9] = "Keys: 62";
    return rows;
  }()));
  // Shrinking again and growing wider: repainted from the kept grid.
  session.resize(24, 80);
  ASSERT_TRUE(session.waitForTextAnywhere("80 x 24")) << session.screenText();
  session.resize(30, 100);
  ASSERT_TRUE(session.waitForText(25, 1, "Row 25")) << session.screenText();
  EXPECT_TRUE(attributesAre(session, 6, 4, {"1F 44 44"}));
  session.send("q");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(ConsoleOnTerminal, TrueColourShowsThePalette) {
  Options options = demo();
  options.env = {{"COLORTERM", "truecolor"}};
  Session session(options);
  session.waitUntilRaw();
  ASSERT_TRUE(session.waitForText(25, 1, "Row 25")) << session.screenText();
  EXPECT_NE(session.output().find("48;2;0;0;170"), std::string::npos);
  EXPECT_TRUE(attributesAre(session, 6, 4, {"1F 44 44 1F 1F 9E 9E"}));
  EXPECT_TRUE(attributesAre(session, 25, 1, {"17"}));
  session.send("q");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(ConsoleOnTerminal, KeysTypedBeforeAndDuringStartArriveInOrder) {
  Options options = demo();
  options.typedAhead = "ab";
  options.cursorShape = 4;
  Session session(options);
  session.send("cd");  // likely while it starts and draws
  session.waitUntilRaw();
  session.send("e\x1b[A");
  session.send("\x1bOP");
  // The order must hold across keys sent before the start, around it and in raw mode. The up arrow
  // and F1 arrive as escape sequences but count as one key each, a zero byte and a scan code: 0048
  // and 003B.
  EXPECT_TRUE(keysShown(session, " 61 62 63 64 65 0048 003B")) << session.rowText(10);
  session.send("q");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(ConsoleOnTerminal, ControlKeysArriveAsKeys) {
  Session session(demo());
  session.waitUntilRaw();
  // Ctrl-C, Ctrl-Z, Ctrl-S, Ctrl-Q, Ctrl-\, Ctrl-V, Enter.
  session.send("\x03\x1a\x13\x11\x1c\x16\r");
  EXPECT_TRUE(keysShown(session, " 03 1A 13 11 1C 16 0D")) << session.rowText(10);
  EXPECT_FALSE(session.exited());
  session.send("q");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(ConsoleOnTerminal, KeysNotReadReachTheShell) {
  Session session(demo());
  session.waitUntilRaw();
  // The demo prints x as 78 and stops at q, so y and z must still be in the terminal's input for
  // whoever reads next.
  session.send("xqyz");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.rowText(10).substr(0, 8), "Keys: 78");
  EXPECT_EQ(session.inputLeftOver(), "yz");
}

TEST(ConsoleOnTerminal, NormalEndGivesTheTerminalBack) {
  Options options = demo();
  options.cursorShape = 4;  // steady underline
  Session session(options);
  const termios before = session.modesAtStart();
  session.waitUntilRaw();
  ASSERT_TRUE(session.waitForText(25, 1, "Row 25"));
  session.send("q");
  ASSERT_EQ(session.waitForExit(), 0);
  EXPECT_TRUE(sameModes(session.modes(), before));
  // Shown again, at the grid's cursor, in the terminal's default shape
  // (libvterm's is a blinking block), though the program changed it.
  const CursorInfo cursor = session.cursor();
  EXPECT_TRUE(cursor.visible);
  // The demo moves its cursor to row 25, column 1 just before it restores the device.
  EXPECT_EQ(cursor.row, 25);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_EQ(cursor.shape, 1);
  // The screen stays as it was.
  EXPECT_TRUE(screenIs(session, demoScreen));
}

TEST(ConsoleOnTerminal, TerminationSignalGivesTheTerminalBack) {
  for (int signalNumber : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signalNumber);
    Session session(demo());
    const termios before = session.modesAtStart();
    session.waitUntilRaw();
    ASSERT_TRUE(session.waitForText(25, 1, "Row 25"));
    session.signal(signalNumber);
    // An end by signal is reported as 128 plus its number: SIGTERM is 15, so 143.
    EXPECT_EQ(session.waitForExit(), 128 + signalNumber);
    EXPECT_TRUE(sameModes(session.modes(), before));
    // A hangup normally means that the terminal has gone, so the cursor is not checked after it;
    // the modes are.
    if (signalNumber != SIGHUP) {
      EXPECT_TRUE(session.cursor().visible);
    }
  }
}

TEST(ConsoleOnTerminal, UncaughtExceptionGivesTheTerminalBack) {
  // The demo's main catches only SignalEnd, so this exception reaches std::terminate. The stack
  // may then not be unwound, so giving the terminal back cannot depend on destructors.
  Session session(demo({"--throw"}));
  const termios before = session.modesAtStart();
  session.waitUntilRaw();
  ASSERT_TRUE(session.waitForText(25, 1, "Row 25"));
  session.send("x");
  EXPECT_EQ(session.waitForExit(), 128 + SIGABRT);
  EXPECT_TRUE(sameModes(session.modes(), before));
  EXPECT_TRUE(session.cursor().visible);
}

// Under a shell with job control, as a user would: stopped from outside,
// then brought back with fg.
TEST(ConsoleOnTerminal, StopHandsTheTerminalBackAndFgResumes) {
  Options options;
  options.program = "/bin/sh";
  options.args = {"-i"};
  options.env = {{"PS1", "$ "}, {"ENV", ""}};
  Session session(options);
  ASSERT_TRUE(session.waitForTextAnywhere("$ ")) << session.screenText();
  const termios shellModes = session.modes();
  session.send(std::string(BOXDOT_CONSOLE_DEMO_EXE) + "\r");
  session.waitUntilRaw();
  ASSERT_TRUE(session.waitForText(25, 1, "Row 25")) << session.screenText();
  const pid_t demoPid = childOf(session.pid());
  ASSERT_GT(demoPid, 0);

  ::kill(demoPid, SIGTSTP);
  ASSERT_TRUE(session.waitUntil([&](const Session& s) { return sameModes(s.modes(), shellModes); }));
  EXPECT_TRUE(session.waitUntil([](const Session& s) { return s.cursor().visible; }));

  session.send("fg\r");
  session.waitUntilRaw();
  session.send("k");
  ASSERT_TRUE(keysShown(session, " 6B")) << session.screenText();
  // The repaint after fg goes top to bottom: its last row may still be on
  // the way when the key's row shows.
  ASSERT_TRUE(session.waitForText(25, 1, "Row 25")) << session.screenText();
  EXPECT_TRUE(screenIs(session, [] {
    auto rows = demoScreen;
    rows[9] = "Keys: 6B";
    return rows;
  }()));
  EXPECT_TRUE(attributesAre(session, 6, 4, {"1F 44 44"}));
  session.send("q");
  ASSERT_TRUE(session.waitUntil([&](const Session& s) { return sameModes(s.modes(), shellModes); }));
  session.send("exit\r");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(ConsoleOnTerminal, PauseEndsOnANewKeyAndReadsNothing) {
  Session session(demo({"--pause"}));
  session.waitUntilRaw();
  // "s" starts the pause; "k" is still waiting then and does not end it.
  session.send("sk");
  ASSERT_TRUE(session.waitForText(12, 1, "Pausing")) << session.screenText();
  // Leaves time for a pause wrongly ended by "k" to show as an exit before the next check.
  session.settle();
  EXPECT_FALSE(session.exited());
  // A key that arrives during the pause ends it but is not read, so "k" and "m" are both left
  // over, in the order typed.
  session.send("m");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.rowText(12).substr(0, 12), "Pausing done");
  EXPECT_EQ(session.inputLeftOver(), "km");
}

TEST(ConsoleOnTerminal, RefusesToRunInTheBackground) {
  Options options;
  options.program = "/bin/sh";
  // Job control on: the program gets its own process group, not the
  // terminal's foreground one.
  options.args = {"-c", std::string("set -m; ") + BOXDOT_CONSOLE_DEMO_EXE + " & wait $!"};
  Session session(options);
  // The shell's wait passes on the demo's own status: 1, returned by run when no device could be
  // opened, after the reason went to standard error.
  EXPECT_EQ(session.waitForExit(), 1);
  EXPECT_TRUE(session.waitForTextAnywhere("background")) << session.screenText();
  const termios modes = session.modes();
  // Line-by-line input is still on, so the refused program did not leave the terminal in raw mode.
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
}

}  // namespace
}  // namespace boxdot::e2e
