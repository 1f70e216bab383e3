// A sheet from the command line: the built program without a terminal, its
// standard output and error read back whole.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "printer/testing/printer_test_support.hpp"
#include "printer/testing/private_spooler.hpp"
#include "tests/e2e/command_run.hpp"
#include "tests/e2e/screens_flow_support.hpp"

namespace boxdot::e2e {
namespace {

using boxdot::testing::PrinterPty;
using boxdot::testing::PrivateSpooler;
using boxdot::testing::ScopedEnvironment;
using flow::repeated;

// Each case is one run of the program, its output compared whole. A big dot is two spaces and a
// point, and its row ends in two CR LF pairs; a small dot has one space and one CR LF. So 20x10
// big is 10 rows of 20 * 3 + 4 = 64 bytes, 640 in all.
TEST(SheetCommand, WritesThePrintersBytesForEachPenSize) {
  struct Case {
    std::vector<std::string> arguments;
    std::string bytes;
  };
  // Between them the cases take both spellings of an option, either order and a pen size in
  // capitals. &H41 is hexadecimal, 4 * 16 + 1 = 65 dots. 65x132 is the largest sheet: the next
  // test has 66 and 133 refused.
  const Case cases[] = {
      {{"--sheet", "20x10", "--pens", "big"}, repeated(repeated("  .", 20) + "\r\n\r\n", 10)},
      {{"--sheet=65x132", "--pens=small"}, repeated(repeated(" .", 65) + "\r\n", 132)},
      {{"--pens", "SMALL", "--sheet", "2x1"}, " . .\r\n"},
      {{"--sheet", "&H41x1", "--pens", "big"}, repeated("  .", 65) + "\r\n\r\n"},
      // Big pens unless small are asked for.
      {{"--sheet", "3x2"}, repeated(repeated("  .", 3) + "\r\n\r\n", 2)},
  };
  for (const Case& c : cases) {
    const Finished finished = run(c.arguments);
    EXPECT_EQ(finished.status, 0) << c.arguments[1] << ": " << finished.err;
    EXPECT_EQ(finished.out, c.bytes) << c.arguments[1];
    EXPECT_EQ(finished.err, "") << c.arguments[1];
  }
}

// Exit status 2, nothing on standard output, one line naming the value.
TEST(SheetCommand, AWrongValueIsOneLineNamingItAndStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string named;
  };
  // The quotes belong to the expected text. Where the value splits at its x, only the wrong half
  // is named, as "66" of 66x10; where it does not split in two, as 20*10 or 10x10x10, the whole
  // value is.
  const Case cases[] = {
      {{"--sheet", "66x10", "--pens", "big"}, "\"66\""},
      {{"--sheet", "20x133", "--pens", "small"}, "\"133\""},
      {{"--sheet", "20*10", "--pens", "big"}, "\"20*10\""},
      {{"--sheet", "twentyx10", "--pens", "big"}, "\"twenty\""},
      {{"--sheet", "4E38x10", "--pens", "big"}, "\"4E38\""},
      {{"--sheet", "20x10", "--pens", "huge"}, "\"huge\""},
      // Sizes that are no whole number from 1, and sizes the option never got.
      {{"--sheet", "-5x2", "--pens", "big"}, "\"-5\""},
      {{"--sheet", "5x-10", "--pens", "big"}, "\"-10\""},
      {{"--sheet", "3x0.4", "--pens", "small"}, "\"0.4\""},
      {{"--sheet", "2.5x1", "--pens", "small"}, "\"2.5\""},
      {{"--sheet", "10x10x10", "--pens", "big"}, "\"10x10x10\""},
      {{"--sheet", "--pens", "big"}, "--sheet needs a value"},
      {{"--sheet", "20x10", "--pens", "big", "--format", "pdf", "--paper", "foolscap"},
       "\"foolscap\""},
      {{"--sheet", "20x10", "--pens", "big", "--format", "jpeg"}, "\"jpeg\""},
      {{"--sheet", "20x10", "--pens", "big", "--frobnicate"}, "\"--frobnicate\""},
  };
  for (const Case& c : cases) {
    const Finished finished = run(c.arguments);
    EXPECT_EQ(finished.status, 2) << c.named;
    EXPECT_EQ(finished.out, "") << c.named;
    EXPECT_TRUE(finished.err.starts_with("boxdot: ")) << finished.err;
    EXPECT_NE(finished.err.find(c.named), std::string::npos) << finished.err;
    // The first newline is also the last character, so there is exactly one line. Empty text would
    // pass this check, since npos equals size() - 1 wrapped round; the check of the prefix above
    // rules that out.
    EXPECT_EQ(finished.err.find('\n'), finished.err.size() - 1) << finished.err;
  }
}

TEST(SheetCommand, PrinterGetsTheSameBytesAndFailuresTheirMessages) {
  {
    PrinterPty pty;
    const Finished finished = run({"--sheet", "3x2", "--pens", "small", "--printer", pty.path()});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(finished.out, "");
    // Read once the program has ended, so the whole sheet must have been delivered by then. A
    // terminal still turning line feeds into CR LF would show \r\r\n here.
    EXPECT_EQ(pty.receivedSoFar(), " . . .\r\n . . .\r\n");
  }
  struct Case {
    std::string printer;
    std::string message;
  };
  // The two fail at different steps: the first path cannot be opened, while /dev/full opens and
  // then refuses every write.
  const Case cases[] = {
      {"/nonexistent/lp0", "Device unavailable: No such file or directory"},
      {"/dev/full", "Out of paper: No space left on device"},
  };
  for (const Case& c : cases) {
    const Finished finished = run({"--sheet", "20x10", "--pens", "big", "--printer", c.printer});
    // 255 is for a printer that fails, apart from 2 for a wrong argument.
    EXPECT_EQ(finished.status, 255) << c.printer;
    EXPECT_EQ(finished.out, "") << c.printer;
    EXPECT_EQ(finished.err, "boxdot: " + c.printer + ": " + c.message + "\n");
  }
}

TEST(SheetCommand, PrinterQueueGetsTheSheetAsAJob) {
  PrivateSpooler spooler;
  const Finished finished = run({"--sheet", "2x1", "--pens", "small", "--printer", "raw"});
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(finished.err, "");
  // The spooler prints the job in its own time; the id came at once.
  const std::vector<int> jobs = spooler.waitForJobs("raw", 1);
  // Stops the test here if there is no job, as back() of an empty vector is undefined.
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobIdIn(finished.out, "raw"), jobs.back()) << finished.out;
  EXPECT_EQ(spooler.waitForJob("raw", jobs.back()), " . .\r\n");
  EXPECT_EQ(spooler.jobCopies("raw", jobs.back()), 1);

  // The spooler makes the copies of the one job.
  const Finished copies =
      run({"--sheet", "2x1", "--pens", "small", "--printer", "raw", "--copies", "3"});
  EXPECT_EQ(copies.status, 0) << copies.err;
  const int copiesId = jobIdIn(copies.out, "raw");
  // One row, not three: a program that repeated the sheet itself would have sent it three times
  // over. The number of copies is read from the job instead.
  EXPECT_EQ(spooler.waitForJob("raw", copiesId), " . .\r\n");
  EXPECT_EQ(spooler.jobCopies("raw", copiesId), 3);

  const Finished unknown = run({"--sheet", "2x1", "--pens", "small", "--printer", "nosuchqueue"});
  EXPECT_EQ(unknown.status, 255);
  // Only the start and the single line are checked, which leaves the wording of the reason open.
  EXPECT_TRUE(unknown.err.starts_with("boxdot: nosuchqueue: ")) << unknown.err;
  EXPECT_EQ(unknown.err.find('\n'), unknown.err.size() - 1) << unknown.err;
}

// --wait: a line for each state the job passes through, the exit status
// saying how it ended.
TEST(SheetCommand, WaitFollowsTheJobToItsEnd) {
  PrivateSpooler spooler;
  // In the last brackets " -:" is a range from space to colon, so digits and marks such as , - . /
  // pass too, but no capitals.
  const std::regex stateLine("[0-9]{2}:[0-9]{2}:[0-9]{2} Job [0-9]+ on raw: [a-z -:]+");
  // The newline that ends the text adds no empty entry: "a\nb\n" gives two lines, and empty text
  // none.
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };

  const Finished completed =
      run({"--sheet", "2x1", "--pens", "small", "--printer", "raw", "--wait"});
  EXPECT_EQ(completed.status, 0) << completed.err;
  const int id = jobIdIn(completed.out, "raw");
  ASSERT_GT(id, 0) << completed.out;
  const std::vector<std::string> said = lines(completed.err);
  ASSERT_FALSE(said.empty());
  for (const std::string& line : said) EXPECT_TRUE(std::regex_match(line, stateLine)) << line;
  EXPECT_TRUE(said.back().ends_with("Job " + std::to_string(id) + " on raw: completed"))
      << completed.err;

  // Held back by a disabled printer, then cancelled from outside.
  ASSERT_TRUE(spooler.command({"cupsdisable", "raw"}));
  // Written by the waiting thread and read only after its join, so it needs no lock.
  Finished cancelled;
  // This run returns only when its job has ended, so the cancel has to come from another thread.
  std::thread waiting([&] {
    cancelled = run({"--sheet", "2x1", "--pens", "small", "--printer", "raw", "--wait"});
  });
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Atomic because this thread sets it while the canceller reads it.
  std::atomic<bool> done = false;
  // Asks every 200 ms, since the moment the job appears is not known; an empty list cancels
  // nothing.
  std::thread canceller([&] {
    while (!done && std::chrono::steady_clock::now() < giveUp) {
      // Only once let go: a cancel during the hand-over is another case.
      for (const int job : spooler.jobsPending("raw")) {
        spooler.command({"cancel", std::to_string(job)});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  // The order matters: with done set before this join, the canceller could stop before it had
  // cancelled the job, and the run would go on waiting. Both threads are joined before any check
  // that can leave the test, as destroying a joinable std::thread ends the process.
  waiting.join();
  done = true;
  canceller.join();
  EXPECT_EQ(cancelled.status, 3) << cancelled.err;
  const int cancelledId = jobIdIn(cancelled.out, "raw");
  // The state line comes first and the program's own closing line, checked next, after it.
  EXPECT_NE(cancelled.err.find("Job " + std::to_string(cancelledId) + " on raw: cancelled\n"),
            std::string::npos)
      << cancelled.err;
  EXPECT_TRUE(cancelled.err.ends_with("boxdot: job raw-" + std::to_string(cancelledId) +
                                      " cancelled\n"))
      << cancelled.err;

  // A device has no job: nothing to say and nothing to wait for.
  const Finished device =
      run({"--sheet", "2x1", "--pens", "small", "--printer", "/dev/null", "--wait"});
  EXPECT_EQ(device.status, 0);
  EXPECT_EQ(device.out, "");
  EXPECT_EQ(device.err, "");
}

TEST(SheetCommand, BadPrinterSettingIsStatusTwoAndSendsNothing) {
  PrinterPty pty;
  // Stays set to the end of the test, so the last run, to standard output, meets the same bad
  // value.
  const ScopedEnvironment timeout("BOXDOT_PRINTER_TIMEOUT", "soon");
  const Finished finished = run({"--sheet", "3x2", "--pens", "small", "--printer", pty.path()});
  EXPECT_EQ(finished.status, 2);
  EXPECT_EQ(finished.err, "boxdot: BOXDOT_PRINTER_TIMEOUT=\"soon\": not a positive number of seconds\n");
  // Nothing arrived, so the setting is checked before the first byte is sent.
  EXPECT_EQ(pty.receivedSoFar(), "");
  // Standard output needs no printer setting.
  EXPECT_EQ(run({"--sheet", "1x1", "--pens", "small"}).out, " .\r\n");
}

TEST(SheetCommand, StandardOutputThatTakesNothingFails) {
  // These 640 bytes may all fit in an output buffer, in which case the error shows only when it is
  // flushed.
  const Finished finished = run({"--sheet", "20x10", "--pens", "big"}, "/dev/full");
  EXPECT_NE(finished.status, 0);
  EXPECT_EQ(finished.err, "boxdot: standard output: No space left on device\n");
}

// Forks by hand because the signal must reach the program in the middle of its sheet. The steps
// are: stop the terminal's output, start the program, wait for it to change the settings, send
// SIGTERM, reap it and compare the settings again.
TEST(SheetCommand, PrinterGetsItsSettingsBackWhenASignalEndsTheSheet) {
  PrinterPty printer;
  termios before{};
  ASSERT_EQ(tcgetattr(printer.slave(), &before), 0);
  // The settings belong to the terminal, not to a descriptor, so what the child changes through
  // its own opening of the path is seen here.
  const auto changed = [&] {
    termios now{};
    tcgetattr(printer.slave(), &now);
    return now.c_oflag != before.c_oflag || now.c_iflag != before.c_iflag;
  };
  // The sheet is 132 rows of 65 * 3 + 4 = 199 bytes, 26268 in all, and none of it drains while
  // output is stopped.
  ASSERT_EQ(tcflow(printer.slave(), TCOOFF), 0);  // the sheet stays under way
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Keeps the child's output out of the test's own. Failures leave by _exit, which does not
    // flush the buffers copied from the parent or run its exit handlers.
    const int quiet = ::open("/dev/null", O_RDWR);
    if (quiet < 0 || ::dup2(quiet, 0) < 0 || ::dup2(quiet, 1) < 0 || ::dup2(quiet, 2) < 0) {
      ::_exit(127);
    }
    ::execl(BOXDOT_EXE, BOXDOT_EXE, "--sheet", "65x132", "--pens", "big", "--printer",
            printer.path().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Ends at the first change, or after 10,000 waits of 2 ms, about 20 seconds.
  for (int i = 0; i < 10'000 && !changed(); ++i) ::usleep(2'000);
  // Not an ASSERT: the child must still be killed and reaped if this fails.
  EXPECT_TRUE(changed()) << "the printer was never switched to raw transfer";
  ::kill(child, SIGTERM);
  int status = 0;
  // The settings are compared only after the child is gone, so it has had its chance to put them
  // back.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The program must die of the signal itself, not exit with a status of its own, so that its
  // parent can tell what ended it.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(changed());
  ASSERT_EQ(tcflow(printer.slave(), TCOON), 0);
}

TEST(SheetCommand, PdfIsNotWrittenToATerminal) {
  Options options;
  options.args = {"--sheet", "20x10", "--pens", "big", "--format", "pdf"};
  // A Session rather than run(), because the refusal depends on standard output being a terminal.
  Session session(options);
  EXPECT_EQ(session.waitForExit(), 2);
  session.pump();
  // The line ends in \r\n because the terminal adds the carriage return. Comparing the whole
  // output also shows that no byte of a PDF came before the message.
  EXPECT_EQ(session.output(),
            "boxdot: a PDF is not written to a terminal: send standard output to a file or a "
            "pipe\r\n");
}

TEST(SheetCommand, HelpAndVersionThatCannotBeWrittenFail) {
  for (const char* option : {"--help", "--version"}) {
    const Finished finished = run({option}, "/dev/full");
    EXPECT_EQ(finished.status, 1) << option;
    EXPECT_EQ(finished.err, "boxdot: standard output: No space left on device\n") << option;
  }
}

TEST(SheetCommand, HelpDescribesIt) {
  const Finished finished = run({"--help"});
  EXPECT_EQ(finished.status, 0);
  // The first two pieces include their newline, so each must end its line; the other two may stand
  // anywhere in the text.
  for (const char* usage : {"--sheet DOTSxLINES [--pens big|small] [--title TEXT] [--rules]\n",
                            "[--printer DEST [--wait] [--copies N]]\n",
                            "--format pdf [--paper NAME]", "--format svg"}) {
    EXPECT_NE(finished.out.find(usage), std::string::npos) << finished.out;
  }
}

}  // namespace
}  // namespace boxdot::e2e
