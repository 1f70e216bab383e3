// What the program does with the terminal it is given: a type without
// cursor addressing is refused before anything is sent, and a terminal one
// row short is asked once to grow.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/testing/terminal_emulator.hpp"
#include "printer/testing/printer_test_support.hpp"
#include "tests/e2e/harness.hpp"
#include "tests/e2e/screens_flow_support.hpp"

namespace boxdot::e2e {
namespace {

// What xterm names itself by; the harness's terminal says only TERM.
const std::pair<std::string, std::string> xterm{"XTERM_VERSION", "XTerm(379)"};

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

// xterm's keypad-transmit mode and title stack, as its terminfo and the
// title rules give them: set at the start, given back at every end, by a
// signal too, so the shell finds its keys and its title as they were.
TEST(TerminalModes, KeypadModeAndTitleAreGivenBackAtEveryEnd) {
  const std::string start = "\x1b[22;0t\x1b]0;boxdot\x1b\\\x1b[?1h\x1b=";
  const std::string end = "\x1b[?1l\x1b>\x1b[23;0t";
  for (const int signalNumber : {0, SIGTERM}) {
    Options options;
    options.env = {xterm};
    Session session(options);
    flow::startAtTitle(session);
    EXPECT_NE(session.output().find(start), std::string::npos) << signalNumber;
    if (signalNumber == 0) {
      session.send("q");
      ASSERT_TRUE(session.waitForTextAnywhere("We hope you enjoy playing Squarefence."));
      session.settle();
      session.send("x");
      EXPECT_EQ(session.waitForExit(), 0);
    } else {
      session.signal(signalNumber);
      EXPECT_EQ(session.waitForExit(), 128 + signalNumber);
    }
    session.pump();
    EXPECT_TRUE(session.output().ends_with(end)) << signalNumber;
  }
}

// A terminal that says only TERM=xterm-256color may be one whose old title
// never comes back (qterminal, cool-retro-term), or konsole over ssh: its
// title is left alone, and only the keypad mode is set and given back.
TEST(TerminalModes, ATerminalNamedOnlyByTermKeepsItsTitle) {
  Session session;
  flow::startAtTitle(session);
  session.send("q");
  ASSERT_TRUE(session.waitForTextAnywhere("We hope you enjoy playing Squarefence."));
  session.settle();
  session.send("x");
  EXPECT_EQ(session.waitForExit(), 0);
  session.pump();
  EXPECT_EQ(session.output().find("\x1b]0;"), std::string::npos);
  EXPECT_EQ(session.output().find("\x1b[22;"), std::string::npos);
  EXPECT_EQ(session.output().find("\x1b[23;"), std::string::npos);
  EXPECT_TRUE(session.output().ends_with("\x1b[?1l\x1b>"));
}

// The window-size request, XTWINOPS CSI 8 ; rows ; columns t.
constexpr std::string_view growRequest = "\x1b[8;25;80t";

TEST(TerminalSize, OneRowShortAsksOnceToGrowThenShowsTheSizeNeeded) {
  Options options;
  options.rows = 24;
  options.env = {xterm};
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
    options.env = {xterm};
    Session session(options);
    session.waitUntilRaw();
    session.settle();
    EXPECT_EQ(growRequests(session.output()), c.requests) << c.rows << "x" << c.columns;
  }
}

// Where the program's bytes so far show differently on a terminal with
// `quirks` than on libvterm as it is: glyph, colours or attributes.
std::string whereStricterTerminalDiffers(const Session& session,
                                         testing::TerminalQuirks quirks) {
  testing::TestTerminal plain(session.rows(), session.columns(), true);
  testing::TestTerminal strict(session.rows(), session.columns(), true, quirks);
  plain.feed(session.output());
  strict.feed(session.output());
  for (int row = 1; row <= session.rows(); ++row) {
    for (int column = 1; column <= session.columns(); ++column) {
      const VTermScreenCell a = plain.cell(row, column);
      const VTermScreenCell b = strict.cell(row, column);
      if (plain.glyph(row, column) != strict.glyph(row, column) ||
          testing::describe(a.fg, false) != testing::describe(b.fg, false) ||
          testing::describe(a.bg, true) != testing::describe(b.bg, true) ||
          a.attrs.bold != b.attrs.bold || a.attrs.reverse != b.attrs.reverse ||
          a.attrs.blink != b.attrs.blink) {
        return "cell " + std::to_string(row) + "," + std::to_string(column) + " shows U+" +
               std::to_string(strict.glyph(row, column)) + " bg " +
               testing::describe(b.bg, true);
      }
    }
  }
  return "";
}

// Every screen, on terminals stricter than xterm: without UTF-8 one that
// maps all of G0 in DEC special graphics (rxvt-unicode, st, mlterm), and
// GNU screen, which has no bce. Each shows exactly what xterm shows.
TEST(TerminalKinds, EveryScreenShowsTheSameOnStricterTerminals) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    testing::TerminalQuirks quirks;
    int rows, columns;  // larger than the grid: the cells around it count too
    std::string titleRow;
  };
  const Case cases[] = {
      {{{"LANG", "C"}, {"LC_ALL", "C"}},
       {true, true}, 25, 80,
       std::string(25, ' ') + "│ CREATE `SQUAREFENCE' PUZZLES │"},
      {{{"TERM", "screen"}}, {false, false}, 30, 100,
       std::string(25, ' ') + "║ CREATE `SQUAREFENCE' PUZZLES ║"},
  };
  // Title, directions, title, the prompts, the printing, the question after
  // it, and the closing screen.
  const std::vector<std::string> keys = {"y", "\r", "n", "3\r", "2\r", "b", "y", "\r", "n"};
  for (const Case& c : cases) {
    Options options;
    options.env = c.env;
    options.env.emplace_back("BOXDOT_PRINTER", "/dev/null");
    options.rows = c.rows;
    options.columns = c.columns;
    Session session(options);
    flow::startAtTitle(session);
    session.settle();
    EXPECT_EQ(session.rowText(4).substr(0, c.titleRow.size()), c.titleRow);
    EXPECT_EQ(whereStricterTerminalDiffers(session, c.quirks), "") << "title";
    for (const std::string& key : keys) {
      session.send(key);
      session.settle();
      EXPECT_EQ(whereStricterTerminalDiffers(session, c.quirks), "")
          << "after " << ::testing::PrintToString(key);
    }
    EXPECT_TRUE(session.waitForTextAnywhere("We hope you enjoy playing Squarefence."));
    session.send("x");
    EXPECT_EQ(session.waitForExit(), 0);
  }
}

// A row short where the size message must come: konsole takes the request
// into its pty but keeps its window (the first row would stay hidden), so
// it is never asked, with KONSOLE_VERSION or without it (over ssh nothing
// but TERM names it); GNU screen in xterm, without bce, shows the message
// on its colours in every cell.
TEST(TerminalSize, ARowShortInKonsoleOrScreenShowsTheSizeNeeded) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> settings;
    std::string requests;
    testing::TerminalQuirks quirks;
  };
  for (const Case& c : {Case{{{"KONSOLE_VERSION", "221204"}, xterm}, "", {}},
                        Case{{{"TERM", "xterm-256color"}}, "", {}},
                        Case{{{"TERM", "screen"}, xterm}, std::string(growRequest), {false, false}}}) {
    Options options;
    options.rows = 24;
    options.env = c.settings;
    Session session(options);
    session.waitUntilRaw();
    ASSERT_TRUE(session.waitForTextAnywhere("80 x 24")) << session.screenText();
    session.settle();
    EXPECT_EQ(growRequests(session.output()), c.requests) << c.settings[0].first;
    EXPECT_EQ(whereStricterTerminalDiffers(session, c.quirks), "") << c.settings[0].first;
  }
}

// At the size message the screens behind it wait: the keys that once
// printed a sheet no one saw (5 x 2 big pens, 38 bytes) are dropped with a
// beep, and once the terminal is large enough the title shows as it was.
// Esc there leaves: the terminal given back, the shell's cursor under the
// message, one line on standard error and exit status 1.
TEST(TerminalSize, KeysAtTheSizeMessageMoveNothingAndEscLeaves) {
  testing::PrinterPty printer;
  char folderName[] = "/tmp/boxdot-small-XXXXXX";
  ASSERT_NE(mkdtemp(folderName), nullptr);
  const std::filesystem::path folder = folderName;
  Options options;
  options.rows = 24;
  options.env = {{"BOXDOT_PRINTER", printer.path()}};
  options.stderrFile = folder / "err";
  Session session(options);
  session.waitUntilRaw();
  ASSERT_TRUE(session.waitForTextAnywhere("press Esc to leave.")) << session.screenText();
  session.settle();
  const int bellsBefore = session.bells();
  session.send("n5\r2\rby\r");
  ASSERT_TRUE(session.waitUntil([&](const Session& s) { return s.bells() > bellsBefore; }));
  session.settle();
  EXPECT_EQ(printer.receivedSoFar(), "");

  session.resize(25, 80);
  flow::startAtTitle(session);
  session.settle();
  EXPECT_NE(session.rowText(15).find(flow::titleQuestion), std::string::npos);
  EXPECT_EQ(printer.receivedSoFar(), "");

  session.resize(24, 80);
  ASSERT_TRUE(session.waitForTextAnywhere("press Esc to leave.")) << session.screenText();
  session.send(flow::esc);
  EXPECT_EQ(session.waitForExit(), 1);
  session.pump();
  EXPECT_TRUE(sameModes(session.modes(), session.modesAtStart()));
  EXPECT_TRUE(session.cursor().visible);
  EXPECT_EQ(session.cursor().row, 3);
  EXPECT_EQ(session.cursor().column, 1);
  EXPECT_EQ(printer.receivedSoFar(), "");
  std::ifstream err(folder / "err");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), {}),
            "boxdot: left at the size message: the terminal has 80 x 24, the screens need "
            "80 x 25\n");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace boxdot::e2e
