/*
 * Runs ProgramEnding through a ConsoleEnding on a scripted device and checks the screen, the exit
 * status and the order of the steps. The device and the ending append to one log owned by the
 * fixture, so key handling, printer closing and terminal restoring form a single sequence. Each
 * test prepares the console and the keys, picks an ending, then compares device.shown and the log.
 * The two flags given to ending() decide whether the report goes on the screen or to a descriptor,
 * and whether a key is awaited.
 */
#include "app/ending_wiring.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/screen/scan_codes.hpp"
#include "console/testing/scripted_device.hpp"
#include "console/testing/grid_text.hpp"

namespace boxdot {
namespace {

using boxdot::testing::rowText;

using ::testing::ElementsAre;

// Records the order of what the ends do. Keys in `typedLater` arrive only
// once the program waits for one, as if typed after the prompt appeared.
class LoggingDevice : public testing::ScriptedDevice {
 public:
  // Borrowed from the fixture and shared with LoggingEnding, so it must outlive both.
  std::vector<std::string>& log;
  std::deque<KeyValue> typedLater;
  std::string bottomRowAtWait;  // as the screen showed it while the key was awaited

  explicit LoggingDevice(std::vector<std::string>& events) : log(events) {}

  KeyValue waitKey() override {
    log.push_back("wait key");
    bottomRowAtWait = rowText(shown, screenRows);
    // The later keys move in only when no earlier key is left. A key that escaped the discard
    // would therefore end the wait itself and leave typedLater full, which the first test checks.
    if (keys.empty()) keys.swap(typedLater);
    return ScriptedDevice::waitKey();
  }
  void discardTypeAhead() override {
    log.push_back("discard");
    ScriptedDevice::discardTypeAhead();
  }
  void restore(const ConsoleState& screen) override {
    log.push_back("restore");
    ScriptedDevice::restore(screen);
  }
};

// rowText gives a whole row, so the expected text is filled with blanks to 80 columns; stray
// characters behind it then fail the comparison.
std::string padded(std::string text) {
  text.resize(screenColumns, ' ');
  return text;
}

// Closing the printer does not pass through the device, so it is logged here, before the real
// closing runs.
class LoggingEnding : public ConsoleEnding {
 public:
  LoggingEnding(Console& console, PrinterChannel& printer, std::vector<std::string>& events,
                int outputFd)
      : ConsoleEnding(console, printer, outputFd), log(events) {}
  void closePrinter() override {
    log.push_back("close printer");
    ConsoleEnding::closePrinter();
  }
  std::vector<std::string>& log;
};

class ProgramEndingTest : public ::testing::Test {
 protected:
  // Declared first because the device and the ending hold references to it; members are built in
  // this order and destroyed in reverse.
  std::vector<std::string> log;
  LoggingDevice device{log};
  Console console{device};
  PrinterChannel printer;
  std::optional<LoggingEnding> port;

  ProgramEnding ending(bool atTerminal, bool outputIsTerminal, int outputFd = -1) {
    // The port lives in the fixture so that it outlasts the ProgramEnding returned. A second call
    // replaces it, so an earlier ProgramEnding must not be used after that. The default of -1 is
    // no open descriptor: a test that expects output elsewhere passes its own.
    port.emplace(console, printer, log, outputFd);
    return ProgramEnding(*port, {atTerminal, outputIsTerminal});
  }
};

// A failure as raised at `address`.
Failure raisedAt(ErrorNumber number, std::uint32_t address) {
  Failure failure(number);
  failure.address = address;
  return failure;
}
// Reported as 1234:ABCD, the high 16 bits before the low 16. A later test uses 0x00000001 to show
// that both halves are filled with zeros, as 0000:0001.
const Failure outOfPaper = raisedAt(error::outOfPaper, 0x1234ABCDu);

// The report begins with a line break, so from row 16 it lands on row 17 and ends with the cursor
// on row 18. Another break puts the prompt on row 19 and its own break leaves the cursor at (20,
// 1). The texts on rows 16 and 18 must survive, because moving past a row does not erase it.
TEST_F(ProgramEndingTest, FatalErrorAtTheTerminalReportsBelowTheCursorAndWaitsForAKey) {
  ConsoleState& s = console.screen();
  s.clearScreen();
  s.moveCursor(15, 10);
  s.printText("Line 3 Postion 7", true);  // leaves the cursor at (16, 1)
  s.moveCursor(18, 1);
  s.printText("under the report", false);
  s.moveCursor(16, 1);
  s.printText("row of the cursor", false);
  device.type({"y"});                 // typed before the prompt: dropped
  device.typedLater = {"x", "z"};  // the first ends the wait, the rest is dropped

  EXPECT_EQ(ending(true, true).endWithFatalError(outOfPaper), 255);

  const ConsoleState& shown = device.shown;
  EXPECT_EQ(rowText(shown, 15), padded("         Line 3 Postion 7"));
  EXPECT_EQ(rowText(shown, 16), padded("row of the cursor"));
  EXPECT_EQ(rowText(shown, 17), padded("Out of paper in module BOXDOT   at address 1234:ABCD"));
  EXPECT_EQ(rowText(shown, 18), padded("under the report"));
  EXPECT_EQ(rowText(shown, 19), padded("Hit any key to return to system"));
  EXPECT_EQ(rowText(shown, 20), padded(""));
  EXPECT_EQ(shown.cursorRow(), 20);
  EXPECT_EQ(shown.cursorColumn(), 1);
  EXPECT_TRUE(device.keys.empty());
  EXPECT_TRUE(device.typedLater.empty());
  // The discard before the wait drops "y", the one after it drops "z"; the terminal is handed back
  // last.
  EXPECT_THAT(log, ElementsAre("close printer", "discard", "wait key", "discard", "restore"));
}

// The line of what to do stands on the bottom row while the key is
// awaited, in the colours in force; nothing else changes.
TEST_F(ProgramEndingTest, AdviceStandsOnTheBottomRowWhileTheKeyIsAwaited) {
  ConsoleState& s = console.screen();
  s.setColours(7, 1);
  s.clearScreen();
  s.moveCursor(16, 1);
  device.typedLater = {"x"};
  const std::string advice = "/dev/usb/lp0: no answer for 30 s; is the printer on and loaded?";

  EXPECT_EQ(ending(true, true).endWithFatalError(outOfPaper, advice), 255);

  const ConsoleState& shown = device.shown;
  // Taken inside waitKey, so this proves the advice was already on display before the key came,
  // not merely by the end.
  EXPECT_EQ(device.bottomRowAtWait, padded(advice));
  EXPECT_EQ(rowText(shown, 17), padded("Out of paper in module BOXDOT   at address 1234:ABCD"));
  EXPECT_EQ(rowText(shown, 19), padded("Hit any key to return to system"));
  for (int row : {16, 18, 20, 21, 22, 23, 24}) EXPECT_EQ(rowText(shown, row), padded("")) << row;
  EXPECT_EQ(rowText(shown, 25), padded(advice));
  for (int column = 1; column <= screenColumns; ++column) {
    EXPECT_EQ(shown.cell(25, column).attribute, shown.cell(17, 1).attribute) << column;
  }
  // The foreground 7 fills the low four bits and the background 1 the bits above: 1 * 16 + 7 =
  // 0x17.
  EXPECT_EQ(shown.cell(17, 1).attribute, 0x17);
  // Drawing the bottom row puts the cursor back, so it ends where it would without advice.
  EXPECT_EQ(shown.cursorRow(), 20);
  EXPECT_EQ(shown.cursorColumn(), 1);
}

// Without the wait the line shows all the same; with the report elsewhere
// the screen stays as it was.
TEST_F(ProgramEndingTest, AdviceShowsWhereverTheReportIsOnTheScreen) {
  console.screen().clearScreen();
  EXPECT_EQ(ending(false, true).endWithFatalError(outOfPaper, "Load paper."), 255);
  EXPECT_EQ(rowText(device.shown, 2), padded("Out of paper in module BOXDOT   at address 1234:ABCD"));
  EXPECT_EQ(rowText(device.shown, 25), padded("Load paper."));

  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // Wipes the first report from the grid, so the comparison below covers the second ending alone.
  console.screen().clearScreen();
  const ConsoleState before = console.screen();
  ending(false, false, fileno(file)).endWithFatalError(outOfPaper, "Load paper.");
  std::fclose(file);
  EXPECT_EQ(device.shown.cells(), before.cells());
}

// From row 24 the first line break reaches row 25, where the report overwrites the "Y". The three
// breaks that follow each scroll one row: after the report, before the prompt and after it. So the
// report rises to row 22 and the prompt to row 24, while row 1 shows "D" and row 21 shows "X", the
// letter first on row 24.
TEST_F(ProgramEndingTest, ReportOnTheBottomRowsScrollsAllTwentyFiveRows) {
  ConsoleState& s = console.screen();
  s.clearScreen();
  for (int row = 1; row <= screenRows; ++row) {
    s.moveCursor(row, 1);
    s.writeChar(static_cast<std::uint8_t>('A' + row - 1));
  }
  s.moveCursor(24, 5);
  device.typedLater = {"k"};

  // The report takes the bottom rows: no row is left for the advice.
  ending(true, true).endWithFatalError(raisedAt(error::deviceUnavailable, 0x00000001u), "advice");

  const ConsoleState& shown = device.shown;
  for (int row = 1; row <= 21; ++row) {
    EXPECT_EQ(shown.cell(row, 1).code, 'A' + row + 2) << row;  // three rows up
  }
  EXPECT_EQ(rowText(shown, 22), padded("Device unavailable in module BOXDOT   at address 0000:0001"));
  EXPECT_EQ(rowText(shown, 23), padded(""));
  EXPECT_EQ(rowText(shown, 24), padded("Hit any key to return to system"));
  EXPECT_EQ(rowText(shown, 25), padded(""));
  EXPECT_EQ(shown.cursorRow(), 25);
  EXPECT_EQ(shown.cursorColumn(), 1);
}

TEST_F(ProgramEndingTest, FatalErrorWithOutputElsewhereGoesThereWithoutWaiting) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  console.screen().clearScreen();
  const ConsoleState before = console.screen();
  device.type({"q"});

  EXPECT_EQ(ending(false, false, fileno(file)).endWithFatalError(outOfPaper), 255);

  // The ending writes through the descriptor, which shares its offset with the stream, so reading
  // has to start over from the first byte.
  std::rewind(file);
  char buffer[200] = {};
  const std::size_t length = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  EXPECT_EQ(std::string(buffer, length),
            "\r\nOut of paper in module BOXDOT   at address 1234:ABCD\r\n");
  EXPECT_EQ(device.shown.cells(), before.cells());
  EXPECT_EQ(device.keys.size(), 1u);  // left for the shell
  // No discard is logged, which is why the typed "q" is still there.
  EXPECT_THAT(log, ElementsAre("close printer", "restore"));
}

TEST_F(ProgramEndingTest, OutputToTheTerminalButInputElsewhereMakesNoWait) {
  console.screen().clearScreen();
  EXPECT_EQ(ending(false, true).endWithFatalError(outOfPaper), 255);
  EXPECT_EQ(rowText(device.shown, 2), padded("Out of paper in module BOXDOT   at address 1234:ABCD"));
  // The prompt would stand here, two rows below the report, had there been a wait.
  EXPECT_EQ(rowText(device.shown, 4), padded(""));
  EXPECT_THAT(log, ElementsAre("close printer", "restore"));
}

// Unlike the report of an error, the word has no line break before it, so it continues row 15. One
// break leads to the prompt on row 16 and another leaves the cursor on row 17.
TEST_F(ProgramEndingTest, BreakShowsRightBehindTheTypedTextAndEndsWithStatusZero) {
  ConsoleState& s = console.screen();
  s.clearScreen();
  s.moveCursor(15, 10);
  s.printText("How many dots across? 12", false);
  device.type({"3"});
  device.typedLater = {extendedKey(scan::ctrlBreak)};  // Ctrl-Break ends the wait too

  EXPECT_EQ(ending(true, true).endWithBreak(), 0);

  EXPECT_EQ(rowText(device.shown, 15), padded("         How many dots across? 12*Break*"));
  EXPECT_EQ(rowText(device.shown, 16), padded("Hit any key to return to system"));
  EXPECT_EQ(device.shown.cursorRow(), 17);
  EXPECT_EQ(device.shown.cursorColumn(), 1);
  // A break discards typed keys once more than a fatal error does, before the printer closes; that
  // drops the "3".
  EXPECT_THAT(log, ElementsAre("discard", "close printer", "discard", "wait key", "discard",
                               "restore"));
}

TEST_F(ProgramEndingTest, BreakWithOutputElsewhereWritesOnlyTheWord) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(ending(false, false, ends[1]).endWithBreak(), 0);
  // With the write end closed, read returns 0 instead of blocking if nothing was written. The
  // length check below also turns a failed read, -1, into an empty string.
  close(ends[1]);
  char buffer[32] = {};
  const ssize_t length = read(ends[0], buffer, sizeof buffer);
  close(ends[0]);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length > 0 ? length : 0)), "*Break*");
  // The first discard happens even with no terminal; the wait and the discards around it do not.
  EXPECT_THAT(log, ElementsAre("discard", "close printer", "restore"));
}

// Even with both flags set, a normal end writes no text and awaits no key: the grid and cursor
// stay as they were, and the "a" remains queued.
TEST_F(ProgramEndingTest, NormalEndShowsNothingAndLeavesKeysForTheShell) {
  ConsoleState& s = console.screen();
  s.clearScreen();
  s.moveCursor(25, 1);
  const ConsoleState before = s;
  device.type({"a"});

  EXPECT_EQ(ending(true, true).endNormally(), 0);

  EXPECT_EQ(device.shown.cells(), before.cells());
  EXPECT_EQ(device.shown.cursorRow(), 25);
  EXPECT_EQ(device.shown.cursorColumn(), 1);
  EXPECT_EQ(device.keys.size(), 1u);
  EXPECT_THAT(log, ElementsAre("close printer", "restore"));
}

}  // namespace
}  // namespace boxdot
