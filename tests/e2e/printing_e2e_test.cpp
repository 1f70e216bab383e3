// Printing as the user meets it: the whole program in a terminal, its
// printer a pseudo-terminal that the test reads, or a device that fails.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#include "printer/testing/printer_test_support.hpp"
#include "tests/e2e/harness.hpp"
#include "tests/e2e/largest_sheet.hpp"
#include "tests/e2e/paced_printer.hpp"
#include "tests/e2e/screens_flow_support.hpp"

namespace boxdot::e2e {
namespace {

using flow::progressAfter;
using flow::repeated;
using flow::startAtTitle;
using flow::uniformAttributes;
using testing::PrinterPty;

const std::string jobCompleted = "Job completed............Do you want to do that again? <Y/N>";
using flow::hitAnyKey;

// 20 dots across, 10 lines down, big pens, width confirmed, printer ready.
const std::string typicalRoad = "n20\r10\rby\r";

Options printingTo(const std::string& printer) {
  Options options;
  options.env = {{"BOXDOT_PRINTER", printer}};
  return options;
}

// The report line as the screen shows it, for `message`.
std::regex reportLine(const std::string& message) {
  return std::regex(message + " in module BOXDOT   at address [0-9A-F]{4}:[0-9A-F]{4} *");
}

// The job-completed question after exactly `sheet`; N leaves.
// N at the question, then a key once the closing screen is out: the pause
// ends at once.
void leaveWithoutThePause(Session& session) {
  session.send("n");
  session.settle();
  session.send(" ");
  EXPECT_EQ(session.waitForExit(), 0);
}

void expectSheetThenLeave(Session& session, PrinterPty& pty, const std::string& sheet) {
  ASSERT_TRUE(session.waitForText(15, 10, jobCompleted)) << session.screenText();
  EXPECT_EQ(pty.receivedSoFar(), sheet);
  session.settle();
  EXPECT_TRUE(screenIs(session, {"", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                 std::string(9, ' ') + jobCompleted}));
  leaveWithoutThePause(session);
}

TEST(Printing, TypicalRoadPrintsTheSheetAndAsksAgain) {
  PrinterPty pty;
  Session session(printingTo(pty.path()));
  startAtTitle(session);
  // The printer holds the first byte back: the cleared screen shows meanwhile.
  ASSERT_EQ(tcflow(pty.slave(), TCOOFF), 0);
  session.send(typicalRoad);
  ASSERT_TRUE(session.waitUntil([](const Session& s) {
    return s.screenText().find_first_not_of(" \n") == std::string::npos;
  })) << session.screenText();
  session.settle();
  EXPECT_TRUE(screenIs(session, {}));
  EXPECT_TRUE(attributesAre(session, 1, 1, uniformAttributes(0x17)));
  ASSERT_EQ(tcflow(pty.slave(), TCOON), 0);

  expectSheetThenLeave(session, pty, repeated(repeated("  .", 20) + "\r\n\r\n", 10));
  EXPECT_EQ(pty.receivedSoFar(), "") << "nothing at the end of the program";
}

// A key typed ahead for the question after the sheet: the screen still
// clears while the printer holds the first byte back, and the key then
// answers the question.
TEST(Printing, AKeyTypedAheadStillLetsTheClearedScreenShow) {
  PrinterPty pty;
  Session session(printingTo(pty.path()));
  startAtTitle(session);
  ASSERT_EQ(tcflow(pty.slave(), TCOOFF), 0);
  session.send(typicalRoad + "n");
  ASSERT_TRUE(session.waitUntil([](const Session& s) {
    return s.screenText().find_first_not_of(" \n") == std::string::npos;
  })) << session.screenText();
  ASSERT_EQ(tcflow(pty.slave(), TCOON), 0);
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(pty.receivedSoFar(), repeated(repeated("  .", 20) + "\r\n\r\n", 10));
}

TEST(Printing, PrinterGoneMidSheetReportsBelowTheProgress) {
  // 65 dots of big pens are 199 bytes a row: the tenth row is under way.
  PrinterPty pty(2000);
  Session session(printingTo(pty.path()));
  startAtTitle(session);
  session.send("n65\r132\rby\r");
  ASSERT_TRUE(session.waitForText(19, 1, hitAnyKey)) << session.screenText();
  EXPECT_EQ(pty.receivedUntilHangUp(),
            repeated(repeated("  .", 65) + "\r\n\r\n", 11).substr(0, 2000));

  EXPECT_TRUE(std::regex_match(session.rowText(12),
                               std::regex(" {19}Line number  (1[0-9]|[2-9][0-9]|1[0-3][0-9])  *")))
      << session.rowText(12);
  EXPECT_TRUE(std::regex_match(session.rowText(15), std::regex(" {9}Postion number  [0-9]+  *")))
      << session.rowText(15);
  EXPECT_TRUE(std::regex_match(session.rowText(17), reportLine("Device I/O error")))
      << session.screenText();
  EXPECT_EQ(session.rowText(18), std::string(80, ' '));
  session.settle();  // a key sent before the wait has begun is discarded
  session.send("x");
  EXPECT_EQ(session.waitForExit(), 255);
}

// A terminal that stops reading for two seconds holds the printer back in
// nothing, and once it reads again it shows where the sheet stands.
TEST(Printing, ATerminalThatStopsReadingHoldsThePrinterNotBack) {
  PrinterPty pty;
  Session session(printingTo(pty.path()));
  startAtTitle(session);
  ASSERT_TRUE(startLargestSheetHeld(session, pty));  // it waits at its first byte

  session.holdOutput(true);
  const auto stalled = std::chrono::steady_clock::now();
  pty.holdAfter(10'000);  // about row 50 of 132
  ASSERT_EQ(tcflow(pty.slave(), TCOON), 0);
  // The printer goes on while the terminal takes nothing.
  while (pty.bytesSoFar() < 10'000) {
    ASSERT_LT(std::chrono::steady_clock::now() - stalled, defaultTimeout)
        << pty.bytesSoFar() << " bytes printed";
    std::this_thread::sleep_for(10ms);
  }
  session.settle();  // the program waits on the held printer and terminal
  session.holdOutput(false);
  // The printer is held now: the screen catches up with it exactly.
  std::pair<std::string, std::string> expected;
  EXPECT_TRUE(session.waitUntil([&](const Session& s) {
    expected = progressAfter(pty.bytesSoFar());
    return s.rowText(12) == expected.first && s.rowText(15) == expected.second;
  })) << expected.first << "\n" << expected.second << "\n" << session.screenText();
  EXPECT_TRUE(attributesAre(session, 1, 1, uniformAttributes(0x17)));

  ASSERT_EQ(tcflow(pty.slave(), TCOON), 0);
  expectSheetThenLeave(session, pty, repeated(repeated("  .", 65) + "\r\n\r\n", 132));
}

// A printer that takes 12,000 bytes a second, the largest sheet in some two
// seconds: the progress reaches the terminal in paced frames, far fewer than
// the dots, and the question after the sheet is exactly the grid.
TEST(Printing, ASlowPrinterGetsItsProgressShownInFarFewerFramesThanDots) {
  PacedPrinter printer(12000);
  Session session(printingTo(printer.path()));
  startAtTitle(session);
  session.send("n65\r132\rby");
  ASSERT_TRUE(session.waitForTextAnywhere("press <ENTER>.")) << session.screenText();
  session.settle();
  const std::size_t before = session.output().size();
  printer.start();
  session.send("\r");
  ASSERT_TRUE(session.waitForText(15, 10, jobCompleted, 60s)) << session.screenText();
  // A progress frame is at least two bytes: a digit, and a move back to it
  // from where the last frame left the cursor. Unpaced, each of the 8,515
  // dots was a frame, some 20,000 bytes in all.
  const std::size_t sheetBytes = session.output().size() - before;
  constexpr std::size_t dots = 65 * 131;
  EXPECT_LT(sheetBytes, dots) << "so fewer than half as many frames as dots";
  session.settle();
  EXPECT_TRUE(screenIs(session, flow::rowsWith({{15, std::string(9, ' ') + jobCompleted}})));
  EXPECT_TRUE(attributesAre(session, 1, 1, uniformAttributes(0x17)));
  leaveWithoutThePause(session);
}

struct FailingPrinter {
  std::string path;
  std::string message;
  std::string advice;
};

// Each failure at the first row: the report on row 2, and on the bottom
// row what was tried and what to do.
TEST(Printing, FailureAtTheFirstRowStandsOnRowTwoWithWhatToDo) {
  PrinterPty stalled;  // takes nothing: the device timeout runs out
  ASSERT_EQ(tcflow(stalled.slave(), TCOOFF), 0);
  const auto file = std::filesystem::temp_directory_path() /
                    ("boxdot-" + std::to_string(getpid()));
  std::ofstream(file) << "a file";
  const FailingPrinter printers[] = {
      {"/nonexistent/lp0", "Device unavailable",
       "/nonexistent/lp0: no such device; plug the printer in, or set BOXDOT_PRINTER."},
      {"/dev/full", "Out of paper", "/dev/full is out of paper; load paper and print the sheet again."},
      // The program's own terminal is no printer.
      {"/dev/tty", "Device unavailable",
       "/dev/tty is this program's own terminal, not a printer. Set BOXDOT_PRINTER."},
      {file.string(), "Device unavailable",
       file.string() + " is a regular file, not a printer; set BOXDOT_PRINTER."},
      {stalled.path(), "Device timeout",
       stalled.path() + ": no answer for 0.3 s; is the printer on and loaded?"},
  };
  for (const FailingPrinter& printer : printers) {
    SCOPED_TRACE(printer.path);
    Options options = printingTo(printer.path);
    options.env.emplace_back("BOXDOT_PRINTER_TIMEOUT", "0.3");
    Session session(options);
    startAtTitle(session);
    session.send(typicalRoad);
    ASSERT_TRUE(session.waitForText(25, 1, printer.advice)) << session.screenText();
    session.settle();  // a key sent before the wait has begun is discarded
    EXPECT_TRUE(flow::reportsAtFirstRow(session, printer.message, printer.advice));
    session.send(" ");
    EXPECT_EQ(session.waitForExit(), 255);
  }
  std::filesystem::remove(file);
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// With standard output in a file the report goes there unseen; standard
// error still says which printer failed and what to set.
TEST(Printing, APrinterFailureLeavesALineOnStandardError) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("boxdot-stderr-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const struct {
    std::string printer, keys, line;
  } cases[] = {
      {"/nonexistent/lp0", typicalRoad,
       "boxdot: printer \"/nonexistent/lp0\": Device unavailable: No such file or directory; set "
       "BOXDOT_PRINTER (see boxdot(6))\n"},
      {"/dev/full", typicalRoad,
       "boxdot: printer \"/dev/full\": Out of paper: No space left on device; set BOXDOT_PRINTER "
       "(see boxdot(6))\n"},
      {"/dev/null", "n4E38\r", ""},  // an error of its own, not the printer's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printer);
    Options options = printingTo(c.printer);
    options.stdoutFile = folder / "out";
    options.stderrFile = folder / "err";
    Session session(options);
    startAtTitle(session);
    session.send(c.keys);
    EXPECT_EQ(session.waitForExit(), 255);
    EXPECT_NE(fileText(folder / "out").find(" in module BOXDOT   at address "), std::string::npos);
    EXPECT_EQ(fileText(folder / "err"), c.line);
  }
  std::filesystem::remove_all(folder);
}

// The stand-in printer started as a child, its device path read back.
class StandinPrinter {
 public:
  explicit StandinPrinter(const std::string& sheetFile) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execl(BOXDOT_STANDIN_EXE, BOXDOT_STANDIN_EXE, sheetFile.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    std::FILE* lines = fdopen(out[0], "r");
    char line[256] = {};
    if (lines != nullptr && std::fgets(line, sizeof line, lines) != nullptr) path_ = line;
    if (lines != nullptr) std::fclose(lines);
    if (!path_.empty() && path_.back() == '\n') path_.pop_back();
  }
  ~StandinPrinter() {
    if (pid_ > 0) stop();
  }
  const std::string& path() const { return path_; }
  // SIGTERM; its exit status.
  int stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  std::string path_;
};

TEST(Printing, StandinPrinterKeepsSheetAfterSheet) {
  const auto sheetFile = std::filesystem::temp_directory_path() /
                         ("boxdot-standin-test-" + std::to_string(getpid()) + ".txt");
  std::filesystem::remove(sheetFile);
  StandinPrinter standin(sheetFile);
  ASSERT_EQ(standin.path().rfind("/dev/pts/", 0), 0u) << standin.path();
  {
    Session session(printingTo(standin.path()));
    startAtTitle(session);
    session.send("n2\r2\rsy\r");
    ASSERT_TRUE(session.waitForText(15, 10, jobCompleted)) << session.screenText();
    session.send("y");
    ASSERT_TRUE(session.waitForTextAnywhere(flow::titleQuestion)) << session.screenText();
    session.send("n3\r1\rby\r");
    ASSERT_TRUE(session.waitForText(15, 10, jobCompleted)) << session.screenText();
    session.send("n");
    EXPECT_EQ(session.waitForExit(), 0);
  }
  EXPECT_EQ(standin.stop(), 0);
  std::ifstream file(sheetFile, std::ios::binary);
  const std::string sheets((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
  EXPECT_EQ(sheets, " . .\r\n . .\r\n  .  .  .\r\n\r\n");
  std::filesystem::remove(sheetFile);
}

}  // namespace
}  // namespace boxdot::e2e
