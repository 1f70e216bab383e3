// Printing through a print spooler of the test's own, as a user with no
// printer setting meets it: the default queue as lp chooses it, and each
// sheet of a run a job of its own that prints while the program asks again.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "printer/testing/private_spooler.hpp"
#include "printer/testing/spooler_gate.hpp"
#include "tests/e2e/harness.hpp"
#include "tests/e2e/screens_flow_support.hpp"

namespace boxdot::e2e {
namespace {

using flow::startAtTitle;
using testing::PrivateSpooler;
using testing::SpoolerGate;

const std::string jobCompleted = "Job completed............Do you want to do that again? <Y/N>";

// Leaves from the job-completed question, cutting the closing pause short.
void leave(Session& session) {
  session.send("n");
  ASSERT_TRUE(session.waitForTextAnywhere("We hope you enjoy playing Squarefence."))
      << session.screenText();
  session.send(" ");
  EXPECT_EQ(session.waitForExit(), 0);
}

// With no BOXDOT_PRINTER and no /dev/lp0, each source of the default queue
// in turn, every later one taking over from the one before.
TEST(Spooler, DefaultQueueIsChosenAsLpChoosesIt) {
  if (access("/dev/lp0", F_OK) == 0) GTEST_SKIP() << "this machine has a parallel port";
  PrivateSpooler spooler;
  const struct {
    const char* source;
    std::vector<std::string> command;  // run before the program starts
    std::vector<std::pair<std::string, std::string>> env;
    const char* queue;
  } steps[] = {
      {"the server's default", {"lpadmin", "-d", "raw"}, {}, "raw"},
      {"the user's lpoptions", {"lpoptions", "-d", "text"}, {}, "text"},
      {"PRINTER", {}, {{"PRINTER", "raw"}}, "raw"},
      {"LPDEST", {}, {{"PRINTER", "raw"}, {"LPDEST", "text"}}, "text"},
  };
  for (const auto& step : steps) {
    if (!step.command.empty()) {
      ASSERT_TRUE(spooler.command(step.command)) << step.source;
    }
    const std::size_t before = spooler.jobsPrinted(step.queue).size();
    Options options;
    options.env = step.env;
    options.env.emplace_back("BOXDOT_PRINTER", "");
    Session session(options);
    startAtTitle(session);
    session.send("n2\r1\rsy\r");
    ASSERT_TRUE(session.waitForText(15, 10, jobCompleted)) << step.source << session.screenText();
    const std::vector<int> jobs = spooler.waitForJobs(step.queue, before + 1);
    ASSERT_EQ(jobs.size(), before + 1) << step.source;
    EXPECT_EQ(spooler.waitForJob(step.queue, jobs.back()), " . .\r\n") << step.source;
    leave(session);
  }
}

// Each sheet is its own job, printed before the question after it is
// answered; the second starts afresh after the title screen.
TEST(Spooler, TwoSheetsOfARunAreTwoJobs) {
  PrivateSpooler spooler;
  Options options;
  options.env = {{"BOXDOT_PRINTER", "raw"}};
  Session session(options);
  startAtTitle(session);
  const std::pair<std::string, std::string> sheets[] = {
      {"n2\r2\rsy\r", " . .\r\n . .\r\n"},
      {"n3\r1\rby\r", "  .  .  .\r\n\r\n"},
  };
  int count = 0;
  for (const auto& [keys, bytes] : sheets) {
    session.send(keys);
    ASSERT_TRUE(session.waitForText(15, 10, jobCompleted)) << session.screenText();
    ++count;
    const std::vector<int> jobs = spooler.waitForJobs("raw", static_cast<std::size_t>(count));
    ASSERT_EQ(static_cast<int>(jobs.size()), count) << "printed while the question waits";
    EXPECT_EQ(spooler.waitForJob("raw", jobs.back()), bytes);
    if (count == 1) {
      session.send("y");
      ASSERT_TRUE(session.waitForTextAnywhere(flow::titleQuestion)) << session.screenText();
    }
  }
  leave(session);
  const std::vector<int> jobs = spooler.jobsPrinted("raw");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(spooler.jobTitle("raw", jobs[0]), "boxdot 2 x 2 small pens");
  EXPECT_EQ(spooler.jobTitle("raw", jobs[1]), "boxdot 3 x 1 big pens");
}

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Each way the spooler refuses a sheet at its first item: the report that
// fits on row 2, what was tried and what to do on the bottom row, and on
// standard error the spooler's own words.
TEST(Spooler, EachRefusalReportsWhatToDo) {
  PrivateSpooler spooler;
  ASSERT_TRUE(spooler.command({"lpadmin", "-p", "closed", "-E", "-v", "capture:/dev/null"}));
  ASSERT_TRUE(spooler.command({"cupsreject", "closed"}));
  ASSERT_TRUE(spooler.command(
      {"lpadmin", "-p", "locked", "-E", "-v", "capture:/dev/null", "-o", "printer-op-policy=password"}));
  const std::string none = spooler.folder() + "/none.sock";
  const std::string stderrFile = spooler.folder() + "/stderr";
  const std::string tail = "; set BOXDOT_PRINTER (see boxdot(6))\n";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> env;
    std::string message, advice, stderrLine;
  };
  // Where the socket proves the user (Debian's spooler), the user is known
  // and refused instead of asked for a password.
  const Case locked =
      spooler.provesTheUser()
          ? Case{"a password wanted", {{"BOXDOT_PRINTER", "locked"}}, "Permission denied",
                 "Queue \"locked\" does not let you print; ask whoever runs the spooler.",
                 "boxdot: queue \"locked\": Permission denied: Forbidden" + tail}
          : Case{"a password wanted", {{"BOXDOT_PRINTER", "locked"}}, "Permission denied",
                 "Queue \"locked\" wants a password, which boxdot cannot give; print with lp.",
                 "boxdot: queue \"locked\": Permission denied: Unauthorized" + tail};
  const Case cases[] = {
      {"no printer", {{"BOXDOT_PRINTER", ""}}, "Device unavailable",
       "No printer set, no /dev/lp0, no default queue. Set BOXDOT_PRINTER (man 6 boxdot)",
       "boxdot: the default queue: Device unavailable: No default destination" + tail},
      {"missing queue", {{"BOXDOT_PRINTER", "NOPE"}}, "Device unavailable",
       "Queue \"NOPE\" does not exist; lpstat -e lists the queues there are.",
       "boxdot: queue \"NOPE\": Device unavailable: The printer or class does not exist" + tail},
      {"rejecting queue", {{"BOXDOT_PRINTER", "closed"}}, "Device unavailable",
       "Queue \"closed\" is not accepting jobs.",
       "boxdot: queue \"closed\": Device unavailable: Destination \"closed\" is not accepting "
       "jobs" + tail},
      locked,
      {"unreachable spooler", {{"BOXDOT_PRINTER", "raw"}, {"CUPS_SERVER", none}},
       "Device unavailable", "No print spooler at " + none + "; is cupsd running?",
       "boxdot: queue \"raw\": Device unavailable: Host is down; no print spooler at " + none +
           "; is cupsd running?\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.env.front().second.empty() && access("/dev/lp0", F_OK) == 0) continue;  // it prints
    Options options;
    options.env = c.env;
    options.stderrFile = stderrFile;
    Session session(options);
    startAtTitle(session);
    session.send("n2\r1\rsy\r");
    ASSERT_TRUE(session.waitForText(25, 1, c.advice)) << session.screenText();
    session.settle();  // a key sent before the wait has begun is discarded
    EXPECT_TRUE(flow::reportsAtFirstRow(session, c.message, c.advice));
    session.send(" ");
    EXPECT_EQ(session.waitForExit(), 255);
    EXPECT_EQ(fileText(stderrFile), c.stderrLine);
  }
  for (const char* queue : {"closed", "locked"}) {
    EXPECT_TRUE(spooler.jobsNotCompleted(queue).empty()) << queue;
  }
}

// The labels' font missing (hidden here in a mount namespace of the run's
// own): a page queue's boards say which file and which package, from the
// command line too, never "Out of memory"; and no job is left.
TEST(Spooler, MissingLabelFontNamesTheFileAndThePackage) {
  PrivateSpooler spooler;
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::string stderrFile = spooler.folder() + "/stderr";
  const std::string hidden = "mount --bind /dev/null " + font + " 2>/dev/null || exit 99; exec \"$0\" \"$@\"";
  Options options;
  options.program = "/usr/bin/unshare";
  options.args = {"-m", "/bin/sh", "-c", hidden, BOXDOT_EXE, "--sheet", "3x2", "--boards", "2",
                  "--printer", "pages"};
  options.stderrFile = stderrFile;
  Session session(options);
  const int status = session.waitForExit();
  if (status == 1 || status == 99) GTEST_SKIP() << "no mount namespace here: " << fileText(stderrFile);
  EXPECT_EQ(status, 255);
  EXPECT_EQ(fileText(stderrFile), "boxdot: pages: Device I/O error: the labels' font " + font +
                                      " is missing or unreadable (Debian's fonts-dejavu-core has "
                                      "it); install fonts-dejavu-core\n");
  EXPECT_TRUE(spooler.jobsNotCompleted("pages").empty());
  EXPECT_TRUE(spooler.jobsPrinted("pages").empty());
}

// The question's bottom row while it waits: the job and its state as the
// spooler says it, the rest of the screen as on a device.
class JobRow : public ::testing::Test {
 protected:
  // Prints a two-dot sheet to `queue` and waits for the question.
  void printTo(const std::string& queue) {
    Options options;
    options.env = {{"BOXDOT_PRINTER", queue}};
    session = std::make_unique<Session>(options);
    startAtTitle(*session);
    session->send("n2\r1\rsy\r");
    ASSERT_TRUE(session->waitForText(15, 10, jobCompleted)) << session->screenText();
  }
  // Until the bottom row reads `text`, blanks after it.
  bool rowReads(const std::string& text) {
    return session->waitForText(25, 1, text + std::string(80 - text.size(), ' '));
  }
  // Until the bottom row matches `pattern` (trailing blanks dropped).
  bool rowMatches(const std::string& pattern) {
    const std::regex wanted(pattern);
    return session->waitUntil([&](const Session& s) {
      const std::string row = s.rowText(25);
      return std::regex_match(row.substr(0, row.find_last_not_of(' ') + 1), wanted);
    });
  }
  // Everything but the bottom row is the question's screen, grey on blue.
  void expectTheQuestionAround() {
    std::vector<std::string> rows = flow::rowsWith({{15, std::string(9, ' ') + jobCompleted}});
    rows[24] = session->rowText(25);
    EXPECT_TRUE(screenIs(*session, rows));
    EXPECT_TRUE(attributesAre(*session, 1, 1, flow::uniformAttributes(0x17)));
  }

  PrivateSpooler spooler;
  std::unique_ptr<Session> session;
};

TEST_F(JobRow, ShowsTheJobCompletedOnceItPrinted) {
  printTo("raw");
  const std::vector<int> jobs = spooler.waitForJobs("raw", 1);
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_TRUE(rowReads("Job " + std::to_string(jobs[0]) + " on raw: completed"))
      << session->screenText();
  session->settle();
  expectTheQuestionAround();
  // The next screen is drawn afresh: nothing of the row is left.
  session->send("y");
  ASSERT_TRUE(session->waitForText(15, 2, flow::titleQuestion)) << session->screenText();
  session->settle();
  EXPECT_EQ(session->rowText(25).find("Job"), std::string::npos) << session->rowText(25);
  session->send("q");
  ASSERT_TRUE(session->waitForTextAnywhere("We hope you enjoy playing Squarefence."));
  session->send(" ");
  EXPECT_EQ(session->waitForExit(), 0);
}

TEST_F(JobRow, DisabledPrinterShowsTheJobWaitingUntilEnabled) {
  ASSERT_TRUE(spooler.command({"cupsdisable", "raw"}));
  printTo("raw");
  ASSERT_TRUE(rowMatches(R"(Job \d+ on raw: pending - printer stopped: Paused)"))
      << session->screenText();
  std::printf("disabled: %s\n", session->rowText(25).c_str());
  expectTheQuestionAround();
  ASSERT_TRUE(spooler.command({"cupsenable", "raw"}));
  const std::vector<int> jobs = spooler.waitForJobs("raw", 1);
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_TRUE(rowReads("Job " + std::to_string(jobs[0]) + " on raw: completed"))
      << session->screenText();
  leave(*session);
}

TEST_F(JobRow, FailingPrinterShowsItsMessage) {
  ASSERT_TRUE(spooler.command({"lpadmin", "-p", "broken", "-E", "-v", "failing:/", "-o",
                               "printer-error-policy=stop-printer"}));
  printTo("broken");
  ASSERT_TRUE(rowMatches(
      R"(Job \d+ on broken: pending - printer stopped: Out of paper \(media-empty-error\))"))
      << session->screenText();
  std::printf("failing backend: %s\n", session->rowText(25).c_str());
  expectTheQuestionAround();
  leave(*session);
}

// A spooler that stops answering is said so on the row; keys work as ever.
TEST_F(JobRow, SilentSpoolerIsSaidSoAndKeysStillWork) {
  ASSERT_TRUE(spooler.command({"cupsdisable", "raw"}));
  printTo("raw");
  ASSERT_TRUE(rowMatches(R"(Job \d+ on raw: pending.*)")) << session->screenText();
  spooler.pause();
  ASSERT_TRUE(rowMatches(R"(Job \d+ on raw: cannot reach the spooler)")) << session->screenText();
  expectTheQuestionAround();
  const auto sent = std::chrono::steady_clock::now();
  session->send("y");
  ASSERT_TRUE(session->waitForText(15, 2, flow::titleQuestion)) << session->screenText();
  std::printf("title after Y with the spooler silent: %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - sent)
                                         .count()));
  spooler.resume();
  session->send("q");
  ASSERT_TRUE(session->waitForTextAnywhere("We hope you enjoy playing Squarefence."));
  session->send(" ");
  EXPECT_EQ(session->waitForExit(), 0);
}

// The largest sheet from the command line, to the raw queue through `gate`.
Options bigSheetThrough(const SpoolerGate& gate) {
  Options options;
  options.args = {"--sheet", "65x132", "--pens", "big", "--printer", "raw"};
  options.env = {{"CUPS_SERVER", gate.socketPath()}, {"BOXDOT_PRINTER_TIMEOUT", "1"}};
  return options;
}

// The bytes of the largest sheet, as a printer gets them.
std::string bigSheetBytes(const PrivateSpooler& spooler) {
  Options options;
  options.args = {"--sheet", "65x132", "--pens", "big"};
  options.stdoutFile = spooler.folder() + "/big-sheet";
  Session session(options);
  EXPECT_EQ(session.waitForExit(), 0);
  std::ifstream file(options.stdoutFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A small sheet printed after the others: once it is there, any job before
// it that was to print has printed (a queue prints its jobs in turn).
void printLastSheet(PrivateSpooler& spooler) {
  Options options;
  options.args = {"--sheet", "2x1", "--pens", "small", "--printer", "raw"};
  const std::size_t before = spooler.jobsPrinted("raw").size();
  Session session(options);
  EXPECT_EQ(session.waitForExit(), 0);
  const std::vector<int> jobs = spooler.waitForJobs("raw", before + 1);
  ASSERT_EQ(jobs.size(), before + 1);
  EXPECT_EQ(spooler.waitForJob("raw", jobs.back()), " . .\r\n");
}

// A gate that sends `signal` to `program` just before the document's
// chunk number `chunk`, once the program's process id is known.
SpoolerGate signalAt(const PrivateSpooler& spooler, int chunk, const std::atomic<pid_t>& program,
                     int signal) {
  return SpoolerGate(spooler, testing::sheetChunk, chunk, [&program, signal] {
    for (int i = 0; i < 2000 && program == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(program, signal);
    return SpoolerGate::Then::passOn;
  });
}

// Prints a last sheet, and then every job the raw queue printed before it
// must be the whole of the largest sheet.
void expectOnlyWholeSheets(PrivateSpooler& spooler, const std::string& whole) {
  printLastSheet(spooler);
  const std::vector<int> printed = spooler.jobsPrinted("raw");
  for (std::size_t i = 0; i + 1 < printed.size(); ++i) {
    const std::string bytes = spooler.waitForJob("raw", printed[i]).value_or("");
    EXPECT_TRUE(bytes == whole) << "job " << printed[i] << " printed " << bytes.size() << " of "
                                << whole.size() << " bytes";
  }
}

// The spooler stops answering mid-sheet, longer than the timeout, and goes
// on after the program has ended: the program reports "Device timeout" and
// nothing of the sheet prints, then or later; no job of it is left.
TEST(Spooler, SpoolerSilentMidSheetEndsWithTimeoutAndPrintsNothing) {
  PrivateSpooler spooler;
  for (const int chunk : {1, 3, 6}) {
    SpoolerGate gate(spooler, testing::sheetChunk, chunk, [&] {
      spooler.pause();
      return SpoolerGate::Then::passOn;
    });
    Session session(bigSheetThrough(gate));
    EXPECT_EQ(session.waitForExit(), 255) << chunk;
    EXPECT_TRUE(session.waitForTextAnywhere("boxdot: raw: Device timeout"))
        << chunk << session.screenText();
    EXPECT_TRUE(gate.reached()) << chunk;
    spooler.resume();
    EXPECT_TRUE(spooler.waitUntilNoJobPending("raw").empty()) << chunk;
  }
  printLastSheet(spooler);
  EXPECT_EQ(spooler.jobsPrinted("raw").size(), 1u) << "a silent sheet printed";
}

// The program killed mid-sheet, at several points of the document: the
// spooler gets what was sent before the kill, and prints none of it.
TEST(Spooler, ProgramKilledMidSheetPrintsNothingHalf) {
  PrivateSpooler spooler;
  const std::string whole = bigSheetBytes(spooler);
  ASSERT_EQ(whole.size(), 26268u);
  for (int chunk = 1; chunk <= 6; ++chunk) {
    std::atomic<pid_t> program{0};
    const SpoolerGate gate = signalAt(spooler, chunk, program, SIGKILL);
    Session session(bigSheetThrough(gate));
    program = session.pid();
    EXPECT_EQ(session.waitForExit(), 128 + SIGKILL) << chunk;
    EXPECT_TRUE(gate.reached()) << chunk;
  }
  expectOnlyWholeSheets(spooler, whole);
}

// A catchable end while the sheet is handed over: the program cancels the
// sheet's job, unless the sheet was already the spooler's, which then
// prints whole. Either way no job of it is left pending or held.
TEST(Spooler, EndDuringTheHandOverLeavesNoJob) {
  PrivateSpooler spooler;
  const std::string whole = bigSheetBytes(spooler);
  for (const int end : {SIGTERM, SIGHUP, SIGINT}) {
    for (const int chunk : {1, 4}) {
      std::atomic<pid_t> program{0};
      const SpoolerGate gate = signalAt(spooler, chunk, program, end);
      Session session(bigSheetThrough(gate));
      program = session.pid();
      EXPECT_NE(session.waitForExit(), -1) << end << " at chunk " << chunk;
      EXPECT_TRUE(gate.reached());
      const std::vector<int> left = spooler.waitUntilNoJobPending("raw");
      EXPECT_TRUE(left.empty()) << "signal " << end << " at chunk " << chunk << ": job "
                                << left.front() << " left";
      for (const int job : left) spooler.command({"cancel", std::to_string(job)});
    }
  }
  expectOnlyWholeSheets(spooler, whole);
}

// An end while the spooler keeps the program waiting inside a request: the
// wait stops at once and the job is cancelled, within the second before the
// immediate end, so that none is left held once the spooler wakes.
TEST(Spooler, EndWhileTheSpoolerIsSilentLeavesNoJob) {
  PrivateSpooler spooler;
  std::atomic<pid_t> program{0};
  // Just before the document's last, empty chunk: the program has sent the
  // whole sheet and waits for the spooler to answer its finish.
  SpoolerGate gate(spooler, "\r\n0\r\n\r\n", 1, [&] {
    spooler.pause();
    for (int i = 0; i < 2000 && program == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(program, SIGTERM);
    return SpoolerGate::Then::passOn;
  });
  Options options = bigSheetThrough(gate);
  options.env = {{"CUPS_SERVER", gate.socketPath()}, {"BOXDOT_PRINTER_TIMEOUT", "30"}};
  Session session(options);
  program = session.pid();
  EXPECT_EQ(session.waitForExit(), 128 + SIGTERM);
  EXPECT_TRUE(gate.reached());
  spooler.resume();
  EXPECT_TRUE(spooler.waitUntilNoJobPending("raw").empty());
  EXPECT_TRUE(spooler.jobsPrinted("raw").empty());
}

}  // namespace
}  // namespace boxdot::e2e
