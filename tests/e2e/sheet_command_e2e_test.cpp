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

#include "page/testing/page_readback.hpp"
#include "printer/testing/printer_test_support.hpp"
#include "printer/testing/private_spooler.hpp"
#include "tests/e2e/screens_flow_support.hpp"

namespace boxdot::e2e {
namespace {

using boxdot::testing::PrinterPty;
using boxdot::testing::PrivateSpooler;
using boxdot::testing::ScopedEnvironment;
using flow::repeated;

// What run() brings back once the child has ended. The -1 stays only until run() fills in a real
// status, so a Finished that nobody has assigned yet cannot be taken for a success.
struct Finished {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs the program with `arguments`, standard input /dev/null; `stdoutPath`
// sends standard output to that file instead of a pipe.
Finished run(const std::vector<std::string>& arguments, const std::string& stdoutPath = "") {
  // Close-on-exec on all four ends: the copies dup2 makes lose the flag, so the program keeps only
  // 0, 1 and 2. A stray write end held open elsewhere would keep the reads below from ever
  // reaching end of file.
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    // With a path, the program never writes to the pipe, so the parent reads end of file there and
    // `out` stays empty. The file is neither created nor truncated here: it has to exist
    // beforehand, as /dev/full does.
    const int target = stdoutPath.empty() ? out[1] : ::open(stdoutPath.c_str(), O_WRONLY);
    // After a fork the child leaves with _exit, so that it does not run the test process's exit
    // handlers or flush its buffered output a second time. The caller sees 127 as the status.
    if (in < 0 || target < 0 || ::dup2(in, 0) < 0 || ::dup2(target, 1) < 0 ||
        ::dup2(err[1], 2) < 0) {
      ::_exit(127);
    }
    // execv wants a null-terminated array of non-const pointers. They point into `arguments`,
    // which stays alive in the child until the new program replaces it.
    std::vector<char*> argv{const_cast<char*>(BOXDOT_EXE)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(BOXDOT_EXE, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Finished finished;
  // Both pipes are watched together. Reading one to its end first could deadlock: the program
  // would block on the other pipe once it was full, and never close the first.
  pollfd watch[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&finished.out, &finished.err};
  int open = 2;
  while (open > 0) {
    // A failed poll, such as one interrupted by a signal, leaves nothing to read in `revents`, so
    // it is simply asked again.
    if (::poll(watch, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not only POLLIN: when the writer has gone, poll may report just a
      // hang-up, and the read that follows then returns 0 and closes the stream.
      if (watch[i].fd < 0 || watch[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(watch[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(watch[i].fd);
        // poll skips entries with a negative descriptor, so a finished stream neither wakes the
        // loop again nor gets closed twice.
        watch[i].fd = -1;
        --open;
      }
    }
  }
  // The child is reaped only after both streams have ended, so it cannot be stuck writing to a
  // full pipe while the parent waits here.
  int status = 0;
  ::waitpid(child, &status, 0);
  // The shell's convention: a program ended by SIGTERM, signal 15, gives 143, which stays apart
  // from its ordinary exit statuses.
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return finished;
}

// The cases also vary how options are given: a value after a space or an equals sign, and either
// option first.
TEST(SheetCommand, WritesThePrintersBytesForEachPenSize) {
  struct Case {
    std::vector<std::string> arguments;
    std::string bytes;
  };
  // A big-pen dot takes three columns and its line ends in two CR LF pairs; a small-pen dot takes
  // two columns and one pair. So 20x10 big is 10 lines of 20 * 3 + 4 = 64 bytes. 2.5 comes out as
  // two dots, and &H41 is hexadecimal for 65.
  const Case cases[] = {
      {{"--sheet", "20x10", "--pens", "big"}, repeated(repeated("  .", 20) + "\r\n\r\n", 10)},
      {{"--sheet=65x132", "--pens=small"}, repeated(repeated(" .", 65) + "\r\n", 132)},
      {{"--pens", "small", "--sheet", "2.5x1"}, " . .\r\n"},
      {{"--sheet", "&H41x1", "--pens", "big"}, repeated("  .", 65) + "\r\n\r\n"},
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
  // 66 and 133 are each one above the largest size accepted, 65x132. The message names only the
  // part that is wrong, except where the text does not split into two sizes: then it is quoted
  // whole. An option following --sheet is not taken as its value, but -5 is.
  const Case cases[] = {
      {{"--sheet", "66x10", "--pens", "big"}, "\"66\""},
      {{"--sheet", "20x133", "--pens", "small"}, "\"133\""},
      {{"--sheet", "20*10", "--pens", "big"}, "\"20*10\""},
      {{"--sheet", "twentyx10", "--pens", "big"}, "\"twenty\""},
      {{"--sheet", "4E38x10", "--pens", "big"}, "\"4E38\""},
      {{"--sheet", "20x10", "--pens", "huge"}, "\"huge\""},
      // Sizes that would print no dot, and sizes the option never got.
      {{"--sheet", "-5x2", "--pens", "big"}, "\"-5\""},
      {{"--sheet", "0.4x10", "--pens", "small"}, "\"0.4\""},
      {{"--sheet", "10x10x10", "--pens", "big"}, "\"10x10x10\""},
      {{"--sheet", "--pens", "big"}, "--sheet needs a value"},
      {{"--sheet", "20x10", "--pens", "big", "--format", "pdf", "--paper", "foolscap"},
       "\"foolscap\""},
      {{"--sheet", "20x10", "--pens", "big", "--format", "jpeg"}, "\"jpeg\""},
      {{"--sheet", "20x10"}, "--pens"},
      {{"--sheet", "20x10", "--pens", "big", "--frobnicate"}, "\"--frobnicate\""},
  };
  for (const Case& c : cases) {
    const Finished finished = run(c.arguments);
    EXPECT_EQ(finished.status, 2) << c.named;
    EXPECT_EQ(finished.out, "") << c.named;
    EXPECT_TRUE(finished.err.starts_with("boxdot: ")) << finished.err;
    EXPECT_NE(finished.err.find(c.named), std::string::npos) << finished.err;
    // The first newline is also the last character, so there is exactly one line. Empty text would
    // pass this check too, because npos equals size() - 1 wrapped around; the prefix check above
    // rules that out.
    EXPECT_EQ(finished.err.find('\n'), finished.err.size() - 1) << finished.err;
  }
}

TEST(SheetCommand, PrinterGetsTheSameBytesAndFailuresTheirMessages) {
  {
    PrinterPty pty;
    // run() returns only after the program has ended, so everything it sent has been written by
    // the time the pty is read.
    const Finished finished = run({"--sheet", "3x2", "--pens", "small", "--printer", pty.path()});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(finished.out, "");
    // Line ends must arrive as sent: a terminal still translating newlines would turn each \r\n
    // into \r\r\n.
    EXPECT_EQ(pty.receivedSoFar(), " . . .\r\n . . .\r\n");
  }
  struct Case {
    std::string printer;
    std::string message;
  };
  // The two cases fail at different points: the first path cannot be opened, while /dev/full opens
  // normally and then refuses every write for lack of space.
  const Case cases[] = {
      {"/nonexistent/lp0", "Device unavailable"},
      {"/dev/full", "Out of paper"},
  };
  for (const Case& c : cases) {
    const Finished finished = run({"--sheet", "20x10", "--pens", "big", "--printer", c.printer});
    // 255 marks a printer that failed, as distinct from 2 for a command line or setting that is
    // wrong.
    EXPECT_EQ(finished.status, 255) << c.printer;
    EXPECT_EQ(finished.out, "") << c.printer;
    EXPECT_EQ(finished.err, "boxdot: " + c.printer + ": " + c.message + "\n");
  }
}

// The id of the job that `out` names as lp names it, or -1.
int jobIdIn(const std::string& out, const std::string& queue) {
  std::smatch found;
  // The queue name goes into the pattern unescaped, so it must hold no characters special to a
  // regex. regex_match needs the whole of `out` to fit: any extra output, or a missing newline,
  // gives -1.
  const std::regex line("request id is " + queue + "-([0-9]+) \\(1 file\\(s\\)\\)\n");
  return std::regex_match(out, found, line) ? std::stoi(found[1]) : -1;
}

TEST(SheetCommand, PrinterQueueGetsTheSheetAsAJob) {
  PrivateSpooler spooler;
  const Finished finished = run({"--sheet", "2x1", "--pens", "small", "--printer", "raw"});
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(finished.err, "");
  // The spooler prints the job in its own time; the id came at once.
  const std::vector<int> jobs = spooler.waitForJobs("raw", 1);
  // Stops the test here because jobs.back() below is undefined on an empty list.
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobIdIn(finished.out, "raw"), jobs.back()) << finished.out;
  EXPECT_EQ(spooler.waitForJob("raw", jobs.back()), " . .\r\n");

  const Finished unknown = run({"--sheet", "2x1", "--pens", "small", "--printer", "nosuchqueue"});
  EXPECT_EQ(unknown.status, 255);
  EXPECT_TRUE(unknown.err.starts_with("boxdot: nosuchqueue: ")) << unknown.err;
  EXPECT_EQ(unknown.err.find('\n'), unknown.err.size() - 1) << unknown.err;
}

// --wait: a line for each state the job passes through, the exit status
// saying how it ended.
TEST(SheetCommand, WaitFollowsTheJobToItsEnd) {
  PrivateSpooler spooler;
  // In the last bracket, a to z is followed by the range from space to colon, which takes in
  // digits, hyphens and parentheses as well.
  const std::regex stateLine("[0-9]{2}:[0-9]{2}:[0-9]{2} Job [0-9]+ on raw: [a-z -:]+");
  // getline drops each newline, and the one that ends the text adds no empty element, so back() is
  // the last line really printed.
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
  // Only the last line is pinned down. Which states are seen before it depends on how quickly the
  // spooler works, so those lines are checked for their form alone.
  EXPECT_TRUE(said.back().ends_with("Job " + std::to_string(id) + " on raw: completed"))
      << completed.err;

  // Held back by a disabled printer, then cancelled from outside.
  ASSERT_TRUE(spooler.command({"cupsdisable", "raw"}));
  // Written by the `waiting` thread and read only after its join, so it needs no lock.
  Finished cancelled;
  std::thread waiting([&] {
    cancelled = run({"--sheet", "2x1", "--pens", "small", "--printer", "raw", "--wait"});
  });
  // The moment the job reaches the queue is not known here, and a cancel sent too early finds
  // nothing. It is therefore repeated every 200 ms until run() returns, for 20 seconds at the
  // longest.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::atomic<bool> done = false;
  std::thread canceller([&] {
    while (!done && std::chrono::steady_clock::now() < giveUp) {
      spooler.command({"cancel", "-a", "raw"});
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  // The order matters: the program must have ended before `done` stops the cancelling, or the job
  // could be left waiting on the disabled printer.
  waiting.join();
  done = true;
  canceller.join();
  // A cancelled job has a status of its own, 3, so a script can tell it from a completed one, 0,
  // and from a printer failure, 255.
  EXPECT_EQ(cancelled.status, 3) << cancelled.err;
  const int cancelledId = jobIdIn(cancelled.out, "raw");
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
  // run() starts the program with this process's environment, so the value set here reaches it. It
  // is still in force for the last run of this test, which must succeed regardless.
  const ScopedEnvironment timeout("BOXDOT_PRINTER_TIMEOUT", "soon");
  const Finished finished = run({"--sheet", "3x2", "--pens", "small", "--printer", pty.path()});
  EXPECT_EQ(finished.status, 2);
  EXPECT_EQ(finished.err, "boxdot: BOXDOT_PRINTER_TIMEOUT=\"soon\": not a positive number of seconds\n");
  EXPECT_EQ(pty.receivedSoFar(), "");
  // Standard output needs no printer setting.
  EXPECT_EQ(run({"--sheet", "1x1", "--pens", "small"}).out, " .\r\n");
}

// Every write to /dev/full fails with "no space left", so the program has to notice the failed
// write and not report success.
TEST(SheetCommand, StandardOutputThatTakesNothingFails) {
  const Finished finished = run({"--sheet", "20x10", "--pens", "big"}, "/dev/full");
  EXPECT_NE(finished.status, 0);
  EXPECT_EQ(finished.err, "boxdot: standard output: No space left on device\n");
}

TEST(SheetCommand, PrinterGetsItsSettingsBackWhenASignalEndsTheSheet) {
  PrinterPty printer;
  // Taken before the program starts, as the reference for both checks: that the settings change
  // while the sheet prints, and that they are back afterwards.
  termios before{};
  ASSERT_EQ(tcgetattr(printer.slave(), &before), 0);
  const auto changed = [&] {
    termios now{};
    tcgetattr(printer.slave(), &now);
    return now.c_oflag != before.c_oflag || now.c_iflag != before.c_iflag;
  };
  // With output suspended the program stays blocked in its writing. Otherwise the sheet could be
  // finished, and the settings restored, before the loop below ever saw them changed.
  ASSERT_EQ(tcflow(printer.slave(), TCOOFF), 0);  // the sheet stays under way
  // Forked by hand because run() returns only at the program's end, and here the signal has to be
  // sent while it is still printing.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int quiet = ::open("/dev/null", O_RDWR);
    if (quiet < 0 || ::dup2(quiet, 0) < 0 || ::dup2(quiet, 1) < 0 || ::dup2(quiet, 2) < 0) {
      ::_exit(127);
    }
    ::execl(BOXDOT_EXE, BOXDOT_EXE, "--sheet", "65x132", "--pens", "big", "--printer",
            printer.path().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Looks every 2 ms, up to 10,000 times, so for about 20 seconds at most. The signal must not go
  // out before the settings have changed, or the test would prove nothing.
  for (int i = 0; i < 10'000 && !changed(); ++i) ::usleep(2'000);
  EXPECT_TRUE(changed()) << "the printer was never switched to raw transfer";
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The program must die of the signal itself. Catching it, restoring the printer and then exiting
  // with 143 would not pass.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(changed());
  ASSERT_EQ(tcflow(printer.slave(), TCOON), 0);
}

// The dots of a sheet's only page: how many, how far apart, on what paper.
struct PageRead {
  // All zero when the PDF yields no page, so a caller's comparisons fail with readable values.
  int pages = 0;
  int width = 0;  // pixels at the read-back resolution
  int height = 0;
  int columns = 0;
  int rows = 0;
  double pitch = 0.0;  // mm, across
};

PageRead readPdf(const std::string& pdf) {
  const std::vector<testing::InkImage> pages = testing::rasterisePdf(pdf);
  if (pages.empty()) return {};
  // Dots and pitch come from the first page alone, whereas `pages` counts them all. For a longer
  // document only the count and the paper size speak for the whole.
  const testing::DotReading dots = testing::readDots(pages.front(), 0.8);
  return {static_cast<int>(pages.size()), pages.front().width, pages.front().height,
          dots.columns, dots.rows, dots.pitchAcross};
}

// Pixels at 300 dpi of an upright paper.
constexpr int a4Width = 2480, a4Height = 3508;
// Letter is 8.5 x 11 inches, so 8.5 * 300 = 2550 and 11 * 300 = 3300. A4 is 210 x 297 mm: 210 /
// 25.4 * 300 = 2480.3, which is why the checks allow one pixel either way.
constexpr int letterWidth = 2550, letterHeight = 3300;

TEST(SheetCommand, PdfOnTheNamedOrTheSystemsPaper) {
  // The process id in the name keeps test processes that run at the same time from sharing the
  // file.
  const std::string conf =
      ::testing::TempDir() + "boxdot-papersize-" + std::to_string(::getpid());
  { std::ofstream(conf) << "letter\n"; }
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> papersize;  // nullopt: unset
    std::string paperconf;
    int width, height;
    // The big pens' natural pitch, used by each case that gives none: three columns of a tenth of
    // an inch, 3 * 2.54 mm.
    double pitch = 7.62;
  };
  const std::vector<std::string> sheet{"--sheet", "20x10", "--pens", "big", "--format", "pdf"};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = sheet;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // The order of precedence: --paper, then PAPERSIZE, then the file PAPERCONF names, then A4. The
  // first case sets the first three and --paper wins. On A5, 20 dots at 7.62 mm would span 19 *
  // 7.62 = 144.8 of 148 mm, so the pitch shrinks to 121.8 / 19 = 6.41 mm.
  const Case cases[] = {
      {with({"--paper", "a4"}), "letter", conf, a4Width, a4Height},
      {with({"--paper=LETTER"}), {}, "/nonexistent", letterWidth, letterHeight},
      {with({"--paper", "Legal"}), {}, conf, 2550, 4200},
      // 20 big-pen dots are too wide for A5 at 7.62 mm.
      {with({"--paper", "a5"}), {}, conf, 1748, 2480, (148.0 - 25.4 - 0.8) / 19},
      {sheet, {}, conf, letterWidth, letterHeight},        // as /etc/papersize says
      {sheet, "a4", conf, a4Width, a4Height},              // PAPERSIZE first
      {sheet, {}, "/nonexistent", a4Width, a4Height},      // nothing set: A4
  };
  for (const Case& c : cases) {
    // Set afresh for each case and alive until the end of the loop body, so the program started
    // below sees this case's values.
    const ScopedEnvironment size("PAPERSIZE", c.papersize);
    const ScopedEnvironment file("PAPERCONF", c.paperconf);
    const Finished finished = run(c.arguments);
    const std::string where = c.arguments.back() + " " + c.papersize.value_or("-");
    EXPECT_EQ(finished.status, 0) << where << ": " << finished.err;
    EXPECT_EQ(finished.err, "") << where;
    const PageRead page = readPdf(finished.out);
    EXPECT_EQ(page.pages, 1) << where;
    EXPECT_NEAR(page.width, c.width, 1) << where;
    EXPECT_NEAR(page.height, c.height, 1) << where;
    EXPECT_EQ(page.columns, 20) << where;
    EXPECT_EQ(page.rows, 10) << where;
    EXPECT_NEAR(page.pitch, c.pitch, 0.01 * c.pitch) << where;
  }
  std::remove(conf.c_str());
}

// Pages to a file too, and the dots the printer's loops would print.
TEST(SheetCommand, PdfToAFileAndSvgToAPipe) {
  // run() opens this path without creating it, which is why an empty file is made before the
  // program starts.
  const std::string path = ::testing::TempDir() + "boxdot-sheet-" + std::to_string(::getpid());
  { std::ofstream{path}; }
  const Finished pdf =
      run({"--sheet", "65x132", "--pens", "small", "--format", "pdf", "--paper", "a4"}, path);
  EXPECT_EQ(pdf.status, 0) << pdf.err;
  std::ifstream file(path, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(readPdf(written).pages, 6);
  EXPECT_NE(testing::pdfPageText(written, 2).find("boxdot 65 x 132 small pens \u00b7 page 2 of 6"),
            std::string::npos);
  std::remove(path.c_str());

  const Finished svg = run({"--sheet", "2.5x3", "--pens", "small", "--format", "svg"});
  EXPECT_EQ(svg.status, 0) << svg.err;
  const testing::DotReading dots = testing::readDots(testing::rasteriseSvg(svg.out), 0.8);
  EXPECT_EQ(dots.columns, 2);
  EXPECT_EQ(dots.rows, 3);
  // Two columns of 2.54 mm per small-pen dot, within one per cent.
  EXPECT_NEAR(dots.pitchAcross, 5.08, 0.0508);
}

// Uses a Session because run() always gives the program a pipe or a file, and this refusal depends
// on standard output being a terminal.
TEST(SheetCommand, PdfIsNotWrittenToATerminal) {
  Options options;
  options.args = {"--sheet", "20x10", "--pens", "big", "--format", "pdf"};
  Session session(options);
  EXPECT_EQ(session.waitForExit(), 2);
  session.pump();
  // The line ends in \r\n here, where run() reads a bare \n, because the terminal adds the
  // carriage return.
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
  for (const char* usage : {"--sheet DOTSxLINES --pens big|small [--printer DEST [--wait]]",
                            "--format pdf [--paper NAME]", "--format svg"}) {
    EXPECT_NE(finished.out.find(usage), std::string::npos) << finished.out;
  }
}

// Boards side by side, through standard output, a device and a queue.
TEST(SheetCommand, BoardsSideBySideToEveryCharacterPrinter) {
  // The output without --boards is the reference: asking for one board must not change a single
  // byte of it.
  const std::string today = run({"--sheet", "20x10", "--pens", "big"}).out;
  EXPECT_EQ(run({"--sheet", "20x10", "--pens", "big", "--boards", "1"}).out, today);
  const std::string two = repeated(" . . . . .    . . . . .\r\n", 3);
  const Finished plain = run({"--sheet", "5x3", "--pens", "small", "--boards", "2"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, two);
  // A score line for two players is 21 columns: two fields of 9 with 3 between. Two boards with a
  // gap of 3 make 21 + 3 + 21 = 45, which just fits the width. Each row of dots is only 10
  // columns, so 11 of padding and the gap of 3 give the 14 spaces below.
  const Finished scored = run({"--sheet", "5x3", "--pens", "small", "--boards", "2", "--score",
                               "--players", "Ann,Bob", "--width", "45"});
  EXPECT_EQ(scored.out, repeated(" . . . . ." + std::string(14, ' ') + " . . . . .\r\n", 3) +
                            "Ann  ____   Bob  ____   Ann  ____   Bob  ____\r\n");
  {
    PrinterPty pty;
    const Finished finished =
        run({"--sheet", "5x3", "--pens", "small", "--boards", "2", "--printer", pty.path()});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(pty.receivedSoFar(), two);
  }
  PrivateSpooler spooler;
  const Finished queued =
      run({"--sheet", "5x3", "--pens", "small", "--boards", "2", "--printer", "raw"});
  EXPECT_EQ(queued.status, 0) << queued.err;
  const std::vector<int> jobs = spooler.waitForJobs("raw", 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(spooler.waitForJob("raw", jobs.back()), two);
}

TEST(SheetCommand, SixBoardsWithScoreLinesOnOnePage) {
  const Finished finished = run({"--sheet", "6x6", "--pens", "big", "--boards", "6", "--score",
                                 "--players", "Ann,Bob", "--format", "pdf", "--paper", "a4"});
  ASSERT_EQ(finished.status, 0) << finished.err;
  const std::vector<testing::InkImage> pages = testing::rasterisePdf(finished.out);
  ASSERT_EQ(pages.size(), 1u);
  // Six boards of 6 x 6 dots, 216 in all. A board lost, or marks of the score lines read as dots,
  // would change the count.
  EXPECT_EQ(testing::readDots(pages.front(), 0.8).dots.size(), 6u * 36u);
  const std::string text = testing::pdfPageText(finished.out, 1);
  for (const char* name : {"Ann", "Bob"}) {
    std::size_t seen = 0;
    // Counts every occurrence by searching on from one past the last. Each player's name must
    // stand once under each of the six boards.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      ++seen;
    }
    EXPECT_EQ(seen, 6u) << text;
  }
  // A pitch given outright overrides the pens' own, so big and small pens must come out identical,
  // not merely close.
  EXPECT_EQ(readPdf(run({"--sheet", "10x10", "--pens", "big", "--format", "pdf", "--pitch",
                         "12.5"}).out).pitch,
            readPdf(run({"--sheet", "10x10", "--pens", "small", "--format", "pdf", "--pitch",
                         "12.5"}).out).pitch);
}

// A page printer gets the boards drawn on its own paper; more than one page
// holds are spread over pages at one pitch.
TEST(SheetCommand, BoardsToAPagePrinter) {
  PrivateSpooler spooler;
  const struct {
    std::vector<std::string> arguments;
    std::size_t boards, dotsEach, pages;
  } cases[] = {
      {{"--sheet", "6x6", "--pens", "big", "--boards", "6", "--score"}, 6, 36, 1},
      {{"--sheet", "20x20", "--pens", "small", "--boards", "5"}, 5, 400, 3},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--printer", "pages"});
    const Finished finished = run(arguments);
    ASSERT_EQ(finished.status, 0) << finished.err;
    const int id = jobIdIn(finished.out, "pages");
    // A job that never printed becomes an empty string, and the page count below then reports the
    // failure.
    const std::string pdf = testing::pdfInJob(spooler.waitForJob("pages", id).value_or(""));
    const std::vector<testing::InkImage> pages = testing::rasterisePdf(pdf);
    ASSERT_EQ(pages.size(), c.pages) << c.arguments[1];
    // The pitch as the closest neighbours in a row stand: the mean would take
    // in the space between boards.
    const auto pitchOf = [](const testing::DotReading& reading) {
      double closest = 1e9;
      for (std::size_t i = 1; i < reading.dots.size(); ++i) {
        const testing::InkMark& a = reading.dots[i - 1];
        const testing::InkMark& b = reading.dots[i];
        // Relies on the dots being listed row by row, left to right. Pairs whose heights differ by
        // a pixel or more are skipped: from the end of one row to the start of the next the
        // difference is negative and would win the minimum.
        if (std::abs(a.centreY - b.centreY) < 1.0) closest = std::min(closest, b.centreX - a.centreX);
      }
      return closest;
    };
    std::size_t dots = 0;
    std::optional<double> pitch;
    for (const testing::InkImage& page : pages) {
      const testing::DotReading reading = testing::readDots(page, 0.8);
      dots += reading.dots.size();
      // The first page sets the reference that every later page is held to, within one per cent.
      if (!pitch) pitch = pitchOf(reading);
      EXPECT_NEAR(pitchOf(reading), *pitch, 0.01 * *pitch) << "one pitch for every page";
    }
    EXPECT_EQ(dots, c.boards * c.dotsEach) << c.arguments[1];
  }
}

// Status 2, nothing printed, one line naming what is wrong.
TEST(SheetCommand, BoardsThatCannotBeMadeAreOneLineAndStatusTwo) {
  PrinterPty pty;
  // The widths follow from a 5x3 sheet in small pens: 5 dots of 2 columns need 10, so 9 is one too
  // few; with score lines a board needs 21, so 20 is. The bell character in a name must be shown
  // as \x07, not sent raw to the terminal.
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--boards", "13"}, "bad boards \"13\": a whole number from 1 to 12"},
      {{"--width", "9"}, "--width 9 is too narrow for one board of 10 columns"},
      {{"--score", "--width", "20", "--printer", pty.path()},
       "--width 20 is too narrow for one board of 21 columns"},
      {{"--score", "--players", "Ann,Bob\x07"},
       "bad players \"Ann,Bob\\x07\": names of printable ASCII characters only"},
      {{"--pitch", "30", "--format", "pdf"}, "bad pitch \"30\": millimetres from 5 to 20"},
      {{"--sheet", "20x20", "--boards", "12", "--format", "pdf", "--paper", "a4"},
       "12 boards of 20 x 20 small pens do not fit one a4 page at 5.0 mm: at most 2 fit"},
      {{"--sheet", "20x20", "--boards", "3", "--score", "--format", "svg", "--pitch", "12",
        "--paper", "a4"},
       "3 boards of 20 x 20 small pens with score lines do not fit one a4 page at 12.0 mm: not "
       "even one fits"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"--pens", "small"};
    // Cases about the paper bring their own --sheet, which has to come first in their list to be
    // recognised here; the others get 5x3.
    if (c.arguments.front() != "--sheet") arguments.insert(arguments.end(), {"--sheet", "5x3"});
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Finished finished = run(arguments);
    EXPECT_EQ(finished.status, 2) << c.error;
    EXPECT_EQ(finished.out, "") << c.error;
    EXPECT_EQ(finished.err, "boxdot: " + c.error + "\n");
  }
  // One case names this pty as its printer: the arguments must be refused before anything is sent
  // to it.
  EXPECT_EQ(pty.receivedSoFar(), "");
}

}  // namespace
}  // namespace boxdot::e2e
