// The program interrupted as users and systems interrupt it: fatal signals,
// a terminal that hangs up or reads nothing, a stop under a shell, keys
// typed before it started. Nothing is left changed and no key is lost.

#include <gtest/gtest.h>

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>

#include "printer/testing/printer_test_support.hpp"
#include "tests/e2e/harness.hpp"
#include "tests/e2e/largest_sheet.hpp"
#include "tests/e2e/screens_flow_support.hpp"

namespace boxdot::e2e {
namespace {

using flow::progressAfter;
using flow::startAtTitle;
using testing::PrinterPty;

const std::string jobCompleted = "Job completed............Do you want to do that again? <Y/N>";

termios modesOf(int fd) {
  termios modes{};
  tcgetattr(fd, &modes);
  return modes;
}

Options printingTo(const PrinterPty& printer) {
  Options options;
  options.env = {{"BOXDOT_PRINTER", printer.path()}};
  return options;
}

// An interactive shell with job control, the printer in its environment.
Options underAShell(const PrinterPty& printer) {
  Options options;
  options.program = "/bin/sh";
  options.args = {"-i"};
  // In xterm, which gives its title back: the title is set and popped too.
  options.env = {{"PS1", "$ "}, {"ENV", ""}, {"BOXDOT_PRINTER", printer.path()},
                 {"XTERM_VERSION", "XTerm(379)"}};
  return options;
}

// Starts the program from the shell's prompt, up to its title: the shell's
// modes and the program's process.
void startFromTheShell(Session& session, termios& shellModes, pid_t& program) {
  ASSERT_TRUE(session.waitForTextAnywhere("$ ")) << session.screenText();
  shellModes = session.modes();
  session.send(std::string(BOXDOT_EXE) + "\r");
  startAtTitle(session);
  program = childOf(session.pid());
  ASSERT_GT(program, 0);
}

struct Ending {
  const char* name;
  std::function<void(Session&)> end;
  int status;
  bool terminalStays = true;  // a closed terminal has no modes to give back
};

const Ending endings[] = {
    {"SIGTERM", [](Session& s) { s.signal(SIGTERM); }, 128 + SIGTERM},
    {"SIGHUP", [](Session& s) { s.signal(SIGHUP); }, 128 + SIGHUP},
    {"SIGINT", [](Session& s) { s.signal(SIGINT); }, 128 + SIGINT},
    {"SIGQUIT", [](Session& s) { s.signal(SIGQUIT); }, 128 + SIGQUIT},
    {"SIGSEGV", [](Session& s) { s.signal(SIGSEGV); }, 128 + SIGSEGV},
    {"terminal closed", [](Session& s) { s.hangUp(); }, 128 + SIGHUP, false},
};

// The printer, a pseudo-terminal, takes nothing: the sheet is under way
// when the end comes.
TEST(Interrupted, MidSheetThePrinterGetsItsSettingsBack) {
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    PrinterPty printer;
    const termios before = modesOf(printer.slave());
    Session session(printingTo(printer));
    const termios terminalBefore = session.modesAtStart();
    startAtTitle(session);
    ASSERT_TRUE(startLargestSheetHeld(session, printer));
    ending.end(session);
    EXPECT_EQ(session.waitForExit(), ending.status);
    EXPECT_TRUE(sameModes(modesOf(printer.slave()), before));
    if (ending.terminalStays) {
      EXPECT_TRUE(sameModes(session.modes(), terminalBefore));
    }
    ASSERT_EQ(tcflow(printer.slave(), TCOON), 0);
  }
}

// The end comes while a sheet pours out to a printer that takes everything
// at once, at a different point of the sheet each run (from right at the
// Enter to a few rows in): the printer gets its settings back every time,
// and the terminal too where it is still there.
// Ten runs of one ending a batch, the end at each point in turn; the
// ending most apt to race with the sheet gets more batches, which run side
// by side.
struct MidSheetRuns {
  std::size_t ending;  // in `endings`
  int firstRun;
};

class MidSheetOnAFastPrinter : public ::testing::TestWithParam<MidSheetRuns> {};

TEST_P(MidSheetOnAFastPrinter, EveryEndGivesThePrinterItsSettingsBack) {
  const Ending& ending = endings[GetParam().ending];
  SCOPED_TRACE(ending.name);
  int leftChanged = 0;
  for (int run = GetParam().firstRun; run < GetParam().firstRun + 10; ++run) {
    SCOPED_TRACE(run);
    PrinterPty printer;
    const termios before = modesOf(printer.slave());
    Session session(printingTo(printer));
    const termios terminalBefore = session.modesAtStart();
    startAtTitle(session);
    session.send("n65\r132\rby");
    ASSERT_TRUE(session.waitForTextAnywhere("press <ENTER>.")) << session.screenText();
    session.send("\r");
    const std::size_t sent = static_cast<std::size_t>(run % 10) * 100;
    ASSERT_TRUE(session.waitUntil([&](const Session&) { return printer.bytesSoFar() >= sent; }));
    ending.end(session);
    EXPECT_EQ(session.waitForExit(), ending.status);
    if (!sameModes(modesOf(printer.slave()), before)) ++leftChanged;
    if (ending.terminalStays) {
      EXPECT_TRUE(sameModes(session.modes(), terminalBefore));
    }
  }
  EXPECT_EQ(leftChanged, 0) << "of 10 runs left the printer changed";
}

// SIGTERM, SIGHUP and SIGINT ten runs each; the terminal closed thirty.
INSTANTIATE_TEST_SUITE_P(Interrupted, MidSheetOnAFastPrinter,
                         ::testing::Values(MidSheetRuns{0, 0}, MidSheetRuns{1, 0},
                                           MidSheetRuns{2, 0}, MidSheetRuns{5, 0},
                                           MidSheetRuns{5, 10}, MidSheetRuns{5, 20}));

// The channel stays open at the job-completed question.
TEST(Interrupted, AtTheJobCompletedQuestionThePrinterGetsItsSettingsBack) {
  PrinterPty printer;
  const termios before = modesOf(printer.slave());
  Session session(printingTo(printer));
  startAtTitle(session);
  session.send("n2\r2\rsy\r");
  ASSERT_TRUE(session.waitForText(15, 10, jobCompleted)) << session.screenText();
  EXPECT_EQ(printer.receivedSoFar(), " . .\r\n . .\r\n");
  EXPECT_FALSE(sameModes(modesOf(printer.slave()), before));
  session.signal(SIGTERM);
  EXPECT_EQ(session.waitForExit(), 128 + SIGTERM);
  EXPECT_TRUE(sameModes(modesOf(printer.slave()), before));
}

// Whether `pid` waits in poll() with a time limit of 1 to `limitMs`
// milliseconds.
bool pollingWithin(pid_t pid, long limitMs) {
  const auto limit = pollLimitOf(pid);
  return limit && limit->count() > 0 && limit->count() <= limitMs;
}

// A hung emulator or a stalled link: the terminal takes no byte more, and
// the program still ends on SIGTERM, its modes given back. Also when the
// SIGTERM lands while a stop hands the terminal back: the stop's own bytes
// wait at most a quarter of a second for a terminal that takes nothing, and
// that wait is where the end comes; the program ends instead of stopping.
TEST(Interrupted, TerminalThatReadsNothingDoesNotKeepTheProgramFromEnding) {
  for (const bool duringAStop : {false, true}) {
    SCOPED_TRACE(duringAStop ? "during a stop's hand-back" : "at a prompt");
    Session session;
    const termios before = session.modesAtStart();
    startAtTitle(session);
    session.holdOutput(true);
    session.send("n");  // the next screen waits to be written
    if (duringAStop) {
      session.signal(SIGTSTP);
      const auto giveUp = std::chrono::steady_clock::now() + defaultTimeout;
      while (!pollingWithin(session.pid(), 250) && std::chrono::steady_clock::now() < giveUp) {
        ::usleep(1000);
      }
      ASSERT_TRUE(pollingWithin(session.pid(), 250));
    }
    session.signal(SIGTERM);
    EXPECT_EQ(session.waitForExit(), 128 + SIGTERM);
    session.holdOutput(false);
    EXPECT_TRUE(sameModes(session.modes(), before));
  }
}

// Typed while the shell still had the terminal: the line discipline turned
// Enter into LF, and what the program does not use belongs to the shell.
TEST(Interrupted, KeysTypedBeforeTheStartReachTheProgramAndTheShell) {
  {
    Options options;
    options.typedAhead = "qls\r";
    Session session(options);
    ASSERT_TRUE(session.waitForTextAnywhere("We hope you enjoy playing Squarefence."))
        << session.screenText();
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(session.inputLeftOver(), "ls\n");
  }
  {
    Options options;
    options.typedAhead = "n12\r";
    Session session(options);
    ASSERT_TRUE(session.waitForTextAnywhere("No more than 132.")) << session.screenText();
    session.send("10\rb");  // 12 dots of big pens are 37 columns
    EXPECT_TRUE(session.waitForTextAnywhere("pens will be  37 ")) << session.screenText();
    session.signal(SIGTERM);
    EXPECT_EQ(session.waitForExit(), 128 + SIGTERM);
  }
}

// Under a shell with job control, as a user would: stopped from outside,
// sent to the background, brought back. In the background the program must
// not touch the terminal: its attempt to take it stops it again.
TEST(Interrupted, StopBackgroundAndForegroundUnderAShell) {
  for (const bool printing : {false, true}) {
    SCOPED_TRACE(printing ? "while a sheet prints" : "at a prompt");
    PrinterPty printer;
    Session session(underAShell(printer));
    termios shellModes{};
    pid_t program = 0;
    ASSERT_NO_FATAL_FAILURE(startFromTheShell(session, shellModes, program));
    const termios printerBefore = modesOf(printer.slave());
    if (printing) {
      ASSERT_TRUE(startLargestSheetHeld(session, printer));  // the sheet stays under way
    } else {
      session.send("n12");
      ASSERT_TRUE(session.waitForTextAnywhere("largest number. 12")) << session.screenText();
      // The frame's last row too: it may come in a later read.
      ASSERT_TRUE(session.waitForTextAnywhere("Press <ENTER> without a number to start again."))
          << session.screenText();
    }
    const std::string shown = session.screenText();
    // xterm's keypad-transmit mode and the title are given back at the stop
    // and set again at the continue.
    const std::string keypadAndTitleBack = "\x1b[?1l\x1b>\x1b[23;0t";
    const std::string keypadAndTitleSet = "\x1b[22;0t\x1b]0;boxdot\x1b\\\x1b[?1h\x1b=";
    const std::size_t beforeStop = session.output().size();

    ::kill(program, SIGTSTP);
    ASSERT_TRUE(
        session.waitUntil([&](const Session& s) { return sameModes(s.modes(), shellModes); }));
    ASSERT_TRUE(session.waitForTextAnywhere("Stopped")) << session.screenText();
    EXPECT_NE(session.output().find(keypadAndTitleBack, beforeStop), std::string::npos);

    // The echo runs once bg has continued the job; then the job stops again.
    session.send("bg; echo in-the-back''ground\r");
    ASSERT_TRUE(session.waitForTextAnywhere("in-the-background")) << session.screenText();
    ASSERT_TRUE(session.waitUntil([&](const Session&) { return processState(program) == 'T'; }))
        << processState(program);
    session.send("jobs\r");
    EXPECT_TRUE(session.waitForTextAnywhere("Stopped (tty output)")) << session.screenText();
    EXPECT_TRUE(sameModes(session.modes(), shellModes));

    const std::size_t beforeContinue = session.output().size();
    session.send("fg\r");
    session.waitUntilRaw();
    EXPECT_TRUE(session.waitUntil([&](const Session& s) {
      return s.output().find(keypadAndTitleSet, beforeContinue) != std::string::npos;
    }));
    if (printing) {
      ASSERT_EQ(tcflow(printer.slave(), TCOON), 0);
      ASSERT_TRUE(session.waitForText(15, 10, jobCompleted)) << session.screenText();
      EXPECT_EQ(printer.receivedSoFar(), flow::repeated(flow::repeated("  .", 65) + "\r\n\r\n", 132));
      session.settle();
      EXPECT_TRUE(screenIs(session, flow::rowsWith({{15, std::string(9, ' ') + jobCompleted}})));
    } else {
      // Drawn again whole: the shell's lines are gone.
      ASSERT_TRUE(session.waitUntil([&](const Session& s) { return s.screenText() == shown; }))
          << session.screenText();
      session.send("\r");
      EXPECT_TRUE(session.waitForTextAnywhere("No more than 132.")) << session.screenText();
    }
    ::kill(program, SIGTERM);
    ASSERT_TRUE(
        session.waitUntil([&](const Session& s) { return sameModes(s.modes(), shellModes); }));
    EXPECT_TRUE(sameModes(modesOf(printer.slave()), printerBefore));
    session.send("exit 0\r");
    EXPECT_EQ(session.waitForExit(), 0);
  }
}

// An outside stop while the terminal is behind the grid: what stays on the
// screen under the shell's prompt is the grid's latest state (the counters
// of the printer's last byte), and fg goes on from there.
TEST(Interrupted, AStopLeavesTheLatestScreenShown) {
  PrinterPty printer;
  Session session(underAShell(printer));
  termios shellModes{};
  pid_t program = 0;
  ASSERT_NO_FATAL_FAILURE(startFromTheShell(session, shellModes, program));
  ASSERT_TRUE(startLargestSheetHeld(session, printer));  // it waits at its first byte

  // The terminal takes nothing while the printer goes on to 10,000 bytes
  // and holds there: the program has frames to send when the stop comes.
  session.holdOutput(true);
  printer.holdAfter(10'000);
  ASSERT_EQ(tcflow(printer.slave(), TCOON), 0);
  ASSERT_TRUE(session.waitUntil([&](const Session&) { return printer.bytesSoFar() >= 10'000; }))
      << printer.bytesSoFar();
  ::kill(program, SIGTSTP);
  session.holdOutput(false);
  ASSERT_TRUE(
      session.waitUntil([&](const Session& s) { return sameModes(s.modes(), shellModes); }));
  ASSERT_TRUE(session.waitForTextAnywhere("Stopped")) << session.screenText();
  // The shell's lines may have scrolled the rows up: the counters are looked
  // for anywhere.
  std::pair<std::string, std::string> expected;
  EXPECT_TRUE(session.waitUntil([&](const Session& s) {
    expected = progressAfter(printer.bytesSoFar());
    const std::string text = s.screenText();
    return text.find(expected.first) != std::string::npos &&
           text.find(expected.second) != std::string::npos;
  })) << expected.first << "\n" << expected.second << "\n" << session.screenText();

  session.send("fg\r");
  session.waitUntilRaw();
  EXPECT_TRUE(session.waitUntil([&](const Session& s) {
    return s.rowText(12) == expected.first && s.rowText(15) == expected.second;
  })) << session.screenText();
  ASSERT_EQ(tcflow(printer.slave(), TCOON), 0);
  ASSERT_TRUE(session.waitForText(15, 10, jobCompleted)) << session.screenText();
  EXPECT_EQ(printer.receivedSoFar(), flow::repeated(flow::repeated("  .", 65) + "\r\n\r\n", 132));
  session.settle();
  EXPECT_TRUE(screenIs(session, flow::rowsWith({{15, std::string(9, ' ') + jobCompleted}})));
  session.send("n");
  ASSERT_TRUE(
      session.waitUntil([&](const Session& s) { return sameModes(s.modes(), shellModes); }));
  session.send("echo status-$?\r");
  EXPECT_TRUE(session.waitForTextAnywhere("status-0")) << session.screenText();
  session.send("exit 0\r");
  EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace boxdot::e2e
