// A spooler that fails the program in the ways a real one does, through a
// gate in front of a private cupsd that slows, stalls, cuts or mutes the
// link, and ends that come at awkward times. Each case is a race or a lost
// answer: it runs BOXDOT_FAULT_RUNS times (default 1) and says how many runs
// went wrong, so that a rate can be measured (BOXDOT_FAULTS_PROGRAM runs
// another build of the program).

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "printer/testing/private_spooler.hpp"
#include "printer/testing/spooler_gate.hpp"
#include "tests/e2e/harness.hpp"
#include "tests/e2e/screens_flow_support.hpp"

namespace boxdot::e2e {
namespace {

using testing::PrivateSpooler;
using testing::SpoolerGate;

int runs() {
  const char* runs = std::getenv("BOXDOT_FAULT_RUNS");
  return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : 1;
}

std::string programUnderTest() {
  const char* program = std::getenv("BOXDOT_FAULTS_PROGRAM");
  return program != nullptr && *program != '\0' ? program : BOXDOT_EXE;
}

void sayCount(const std::string& fault, int count, int of) {
  std::printf("fault %s: %d of %d runs\n", fault.c_str(), count, of);
}

// The largest sheet from the command line to the raw queue through `gate`.
Options commandThrough(const SpoolerGate& gate, const char* timeout = "1") {
  Options options;
  options.program = programUnderTest();
  options.args = {"--sheet", "65x132", "--pens", "big", "--printer", "raw"};
  options.env = {{"CUPS_SERVER", gate.socketPath()}, {"BOXDOT_PRINTER_TIMEOUT", timeout}};
  return options;
}

// The raw queue's jobs still waiting once the spooler has had up to five
// seconds to carry out what it was asked; cancelled then, for the next run.
std::vector<int> jobsLeftBehind(const PrivateSpooler& spooler) {
  const std::vector<int> waiting = spooler.waitUntilNoJobPending("raw");
  for (const int job : waiting) spooler.command({"cancel", std::to_string(job)});
  return waiting;
}

// What ends a document on the wire, its last, empty chunk.
constexpr const char* lastChunk = "\r\n0\r\n\r\n";

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Waits, up to two seconds, until the program's process id is known.
void awaitProgram(const std::atomic<pid_t>& program) {
  for (int i = 0; i < 2000 && program == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Each case against a spooler that lets anyone do anything, and one with
// Debian's own authenticated policy, where every job operation wants the
// user proven.
class SpoolerFaults : public ::testing::TestWithParam<PrivateSpooler::Policy> {};

// An end, then another while the first is under way (the spooler silent at
// the finish, so the program waits inside libcups): the second only hurries
// the first, which still cancels the job.
TEST_P(SpoolerFaults, SecondEndSignalStillCancelsTheJob) {
  PrivateSpooler spooler(GetParam());
  for (const int gap : {5, 50, 200}) {
    int left = 0;
    for (int run = 0; run < runs(); ++run) {
      std::atomic<pid_t> program{0};
      std::thread second;
      // Just before the document's last, empty chunk: the whole sheet is
      // sent and the program waits for the finish's answer.
      SpoolerGate gate(spooler, lastChunk, 1, [&] {
        spooler.pause();
        awaitProgram(program);
        ::kill(program, SIGTERM);
        second = std::thread([&program, gap] {
          std::this_thread::sleep_for(std::chrono::milliseconds(gap));
          ::kill(program, SIGHUP);
        });
        return SpoolerGate::Then::passOn;
      });
      Session session(commandThrough(gate));
      program = session.pid();
      const int status = session.waitForExit();
      if (second.joinable()) second.join();
      spooler.resume();
      EXPECT_TRUE(status == 128 + SIGTERM || status == 128 + SIGHUP) << status;
      const std::vector<int> jobs = jobsLeftBehind(spooler);
      left += jobs.empty() ? 0 : 1;
      EXPECT_TRUE(jobs.empty()) << "SIGHUP " << gap << " ms after SIGTERM: a job left";
    }
    sayCount("SIGTERM then SIGHUP at " + std::to_string(gap) + " ms, job left", left, runs());
  }
}

// Closing the terminal of an interactive bash while the program, its job,
// hands a sheet over: bash passes its hangup on to the job, and the kernel
// sends its own, so the program gets two. The job is cancelled all the same.
TEST_P(SpoolerFaults, ShellHangupDuringTheHandOverLeavesNoJob) {
  PrivateSpooler spooler(GetParam());
  int left = 0;
  for (int run = 0; run < runs(); ++run) {
    std::atomic<bool> atHandOver{false};
    // Held there a while: the program waits for the spooler's answer.
    SpoolerGate gate(spooler, testing::sheetChunk, 2, [&] {
      atHandOver = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return SpoolerGate::Then::passOn;
    });
    Options options;
    options.program = "/bin/bash";
    options.args = {"--norc", "--noprofile", "-i"};
    options.env = {{"PS1", "$ "},
                   {"BOXDOT_PRINTER", "raw"},
                   {"CUPS_SERVER", gate.socketPath()},
                   {"BOXDOT_PRINTER_TIMEOUT", "1"}};
    Session session(options);
    ASSERT_TRUE(session.waitForTextAnywhere("$ ")) << session.screenText();
    session.send(programUnderTest() + "\r");
    flow::startAtTitle(session);
    session.send("n65\r132\rby\r");
    ASSERT_TRUE(session.waitUntil([&](const Session&) { return atHandOver.load(); }))
        << session.screenText();
    session.hangUp();
    session.waitForExit();
    const std::vector<int> jobs = jobsLeftBehind(spooler);
    left += jobs.empty() ? 0 : 1;
    EXPECT_TRUE(jobs.empty()) << "the shell's hangup left a job";
  }
  sayCount("interactive bash hangup, job left", left, runs());
}

// The release's answer lost on the way: the spooler let the job go, and
// the sheet prints whole, so the run succeeds. The release itself held up
// past the timeout and then lost (libcups would send it again on a link
// cut at once): the job is still held, and is cancelled.
TEST_P(SpoolerFaults, ReleaseWhoseAnswerIsLostIsSettledByTheJobsState) {
  PrivateSpooler spooler(GetParam());
  const struct {
    const char* fault;
    SpoolerGate::Then then;
    int stall;  // ms
    int status;
    bool prints;
  } cases[] = {
      {"release answer lost", SpoolerGate::Then::mute, 0, 0, true},
      {"release held up and lost", SpoolerGate::Then::cut, 1600, 255, false},
  };
  for (const auto& c : cases) {
    int wrong = 0;
    for (int run = 0; run < runs(); ++run) {
      const std::size_t before = spooler.jobsPrinted("raw").size();
      // The release is the job's one request to /jobs/.
      std::atomic<bool> acted{false};
      SpoolerGate gate(spooler, "POST /jobs/ ", 1, [&] {
        acted = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(c.stall));
        return c.then;
      });
      Options options = commandThrough(gate);
      options.args = {"--sheet", "2x1", "--pens", "small", "--printer", "raw"};
      options.stdoutFile = spooler.folder() + "/stdout";
      options.stderrFile = spooler.folder() + "/stderr";
      Session session(options);
      const int status = session.waitForExit();
      EXPECT_TRUE(acted) << c.fault;
      EXPECT_EQ(status, c.status) << c.fault << ": " << fileText(options.stderrFile);
      const std::vector<int> left = jobsLeftBehind(spooler);
      EXPECT_TRUE(left.empty()) << c.fault;
      const std::size_t printed =
          spooler.waitForJobs("raw", before + 1, std::chrono::seconds(c.prints ? 20 : 1)).size();
      EXPECT_EQ(printed, before + (c.prints ? 1 : 0)) << c.fault;
      wrong += status != c.status || !left.empty() || printed != before + (c.prints ? 1 : 0);
    }
    sayCount(std::string(c.fault) + ", wrong outcome", wrong, runs());
  }
}

// The request id written to a standard output that takes nothing (closed,
// or a full disk): one line on standard error, exit status 1, and the job,
// already the spooler's, prints.
TEST_P(SpoolerFaults, RequestIdThatCannotBeWrittenIsAWriteError) {
  PrivateSpooler spooler(GetParam());
  const struct {
    const char* output;
    const char* redirection;
    const char* error;
  } cases[] = {
      {"closed", ">&-", "Bad file descriptor"},
      {"full", ">/dev/full", "No space left on device"},
  };
  for (const auto& c : cases) {
    Options options;
    options.program = "/bin/sh";
    options.args = {"-c",
                    std::string("exec \"$0\" --sheet 2x1 --pens small --printer raw ") +
                        c.redirection,
                    programUnderTest()};
    options.stderrFile = spooler.folder() + "/stderr";
    const std::size_t before = spooler.jobsPrinted("raw").size();
    Session session(options);
    EXPECT_EQ(session.waitForExit(), 1) << c.output;
    EXPECT_EQ(fileText(options.stderrFile), std::string("boxdot: standard output: ") + c.error + "\n")
        << c.output;
    const std::vector<int> jobs = spooler.waitForJobs("raw", before + 1);
    ASSERT_EQ(jobs.size(), before + 1) << c.output;
    EXPECT_EQ(spooler.waitForJob("raw", jobs.back()), " . .\r\n") << c.output;
  }
}

// --wait on a job the spooler comes to forget, its queue deleted (a job
// purged before the next question is the same answer). The wait ends with
// a status of its own, the last line saying so.
TEST_P(SpoolerFaults, WaitEndsWhenTheSpoolerNoLongerKnowsTheJob) {
  PrivateSpooler spooler(GetParam());
  int waiting = 0;
  for (int run = 0; run < runs(); ++run) {
    ASSERT_TRUE(spooler.command({"lpadmin", "-p", "doomed", "-E", "-v", "failing:/"}));
    ASSERT_TRUE(spooler.command({"cupsdisable", "doomed"}));  // the job waits
    Options options;
    options.program = programUnderTest();
    options.args = {"--sheet", "2x1", "--pens", "small", "--printer", "doomed", "--wait"};
    options.stdoutFile = spooler.folder() + "/stdout";
    options.stderrFile = spooler.folder() + "/stderr";
    Session session(options);
    std::vector<int> pending;
    for (int i = 0; i < 2000 && pending.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      pending = spooler.jobsPending("doomed");
    }
    ASSERT_EQ(pending.size(), 1u);
    ASSERT_TRUE(spooler.command({"lpadmin", "-x", "doomed"}));
    const int status = session.waitForExit(std::chrono::seconds(10));
    if (status == -1) session.signal(SIGKILL);
    waiting += status == -1 ? 1 : 0;
    EXPECT_EQ(status, 5);
    const std::string id = std::to_string(pending[0]);
    const std::string err = fileText(options.stderrFile);
    EXPECT_NE(err.find(" Job " + id + " on doomed: no longer known to the spooler\n"),
              std::string::npos)
        << err;
    EXPECT_TRUE(err.ends_with("boxdot: job doomed-" + id + " is no longer known to the spooler\n"))
        << err;
  }
  sayCount("--wait on a job whose queue was deleted, still waiting after 10 s", waiting, runs());
}

// A slow link that keeps carrying the sheet, longer in all than the
// timeout: no step is silent for the timeout, so the sheet prints whole.
TEST_P(SpoolerFaults, SlowLinkThatKeepsMovingIsNoTimeout) {
  PrivateSpooler spooler(GetParam());
  int timedOut = 0;
  for (int run = 0; run < runs(); ++run) {
    const std::size_t before = spooler.jobsPrinted("raw").size();
    SpoolerGate gate(spooler, "never sent", 1, [] { return SpoolerGate::Then::passOn; });
    // The largest sheet's 26 KB take two seconds; the timeout is half one.
    gate.slowTo(13000);
    Options options = commandThrough(gate, "0.5");
    options.stdoutFile = spooler.folder() + "/stdout";
    options.stderrFile = spooler.folder() + "/stderr";
    Session session(options);
    const int status = session.waitForExit();
    timedOut += status == 0 ? 0 : 1;
    EXPECT_EQ(status, 0) << fileText(options.stderrFile);
    const std::vector<int> jobs = spooler.waitForJobs("raw", before + 1);
    ASSERT_EQ(jobs.size(), before + (status == 0 ? 1 : 0));
    if (status == 0) {
      EXPECT_EQ(spooler.waitForJob("raw", jobs.back()).value_or("").size(), 26268u);
    }
    jobsLeftBehind(spooler);
  }
  sayCount("slow link at 13 KB/s with a 0.5 s timeout, timed out", timedOut, runs());
}

// Create-Job reaches the spooler but its answer is lost: the program never
// learns the job's number, finds the job by its mark and cancels it.
TEST_P(SpoolerFaults, JobWhoseCreateAnswerIsLostIsFoundAndCancelled) {
  PrivateSpooler spooler(GetParam());
  int left = 0;
  for (int run = 0; run < runs(); ++run) {
    // The held job's hold, sent with Create-Job only.
    SpoolerGate gate(spooler, "indefinite", 1, [] { return SpoolerGate::Then::mute; });
    Options options = commandThrough(gate);
    options.stderrFile = spooler.folder() + "/stderr";
    Session session(options);
    EXPECT_EQ(session.waitForExit(), 255);
    EXPECT_EQ(fileText(options.stderrFile).rfind("boxdot: raw: Device timeout", 0), 0u)
        << fileText(options.stderrFile);
    const std::vector<int> jobs = jobsLeftBehind(spooler);
    left += jobs.empty() ? 0 : 1;
    EXPECT_TRUE(jobs.empty()) << "the unanswered job was left";
  }
  sayCount("Create-Job answer lost, job left", left, runs());
}

// A run killed mid-sheet leaves its job held; the next run that sends a
// sheet cancels it, its run being gone, and prints its own. (The wait lets
// a build that judges by age alone do the same.)
TEST_P(SpoolerFaults, NextRunCancelsTheHeldJobAKilledRunLeft) {
  PrivateSpooler spooler(GetParam());
  int left = 0;
  for (int run = 0; run < runs(); ++run) {
    std::atomic<pid_t> program{0};
    SpoolerGate gate(spooler, testing::sheetChunk, 2, [&] {
      awaitProgram(program);
      ::kill(program, SIGKILL);
      return SpoolerGate::Then::passOn;
    });
    {
      Session killed(commandThrough(gate, "0.5"));
      program = killed.pid();
      EXPECT_EQ(killed.waitForExit(), 128 + SIGKILL);
    }
    std::vector<int> held;
    for (int i = 0; i < 400 && held.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      held = spooler.jobsNotCompleted("raw");
    }
    ASSERT_EQ(held.size(), 1u) << "the killed run's job";
    // Surely older than the timeout in the whole seconds the spooler counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    Options next;
    next.program = programUnderTest();
    next.args = {"--sheet", "2x1", "--pens", "small", "--printer", "raw"};
    next.env = {{"BOXDOT_PRINTER_TIMEOUT", "0.5"}};
    next.stdoutFile = spooler.folder() + "/stdout";
    Session session(next);
    EXPECT_EQ(session.waitForExit(), 0);
    const std::vector<int> still = spooler.jobsNotCompleted("raw");
    const bool kept = std::find(still.begin(), still.end(), held[0]) != still.end();
    left += kept ? 1 : 0;
    EXPECT_FALSE(kept) << "job " << held[0] << " of the killed run left";
    jobsLeftBehind(spooler);
  }
  sayCount("job of a killed run left after the next run", left, runs());
}

// An end that comes mid-sheet: the run cancels its job before it ends.
TEST_P(SpoolerFaults, EndMidSheetLeavesNoJob) {
  PrivateSpooler spooler(GetParam());
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    int left = 0;
    for (int run = 0; run < runs(); ++run) {
      std::atomic<pid_t> program{0};
      SpoolerGate gate(spooler, testing::sheetChunk, 2, [&] {
        awaitProgram(program);
        ::kill(program, signal);
        return SpoolerGate::Then::passOn;
      });
      Session session(commandThrough(gate));
      program = session.pid();
      EXPECT_EQ(session.waitForExit(), 128 + signal);
      const std::vector<int> jobs = jobsLeftBehind(spooler);
      left += jobs.empty() ? 0 : 1;
      EXPECT_TRUE(jobs.empty()) << "signal " << signal << ": a job left";
    }
    sayCount(std::string("signal ") + strsignal(signal) + " mid-sheet, job left", left, runs());
  }
}

// Two runs of the same user: the first's sheet crawls over a slow link
// that keeps carrying it, the second prints meanwhile. The second's
// clean-up leaves the first's job alone, its run being alive, and both
// sheets print whole.
TEST_P(SpoolerFaults, AnotherRunLeavesASlowSheetAlone) {
  PrivateSpooler spooler(GetParam());
  int lost = 0;
  for (int run = 0; run < runs(); ++run) {
    const std::size_t before = spooler.jobsPrinted("raw").size();
    // Slow from the sheet's first chunk on, its job made: 40 x 60 big
    // pens, 7,440 bytes, take about seven seconds. The gate takes up to
    // 4 KB at once, and they must pass within the timeout.
    SpoolerGate* slowed = nullptr;
    SpoolerGate gate(spooler, testing::sheetChunk, 1, [&] {
      slowed->slowTo(1000);
      return SpoolerGate::Then::passOn;
    });
    slowed = &gate;
    Options slow = commandThrough(gate, "5");
    slow.args = {"--sheet", "40x60", "--pens", "big", "--printer", "raw"};
    slow.stdoutFile = spooler.folder() + "/stdout-slow";
    slow.stderrFile = spooler.folder() + "/stderr-slow";
    Session crawling(slow);
    // Well into the sheet, its job surely older than the other run's
    // timeout in the whole seconds the spooler counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    Options other;
    other.program = programUnderTest();
    other.args = {"--sheet", "2x1", "--pens", "small", "--printer", "raw"};
    other.env = {{"BOXDOT_PRINTER_TIMEOUT", "0.5"}};
    other.stdoutFile = spooler.folder() + "/stdout";
    Session quick(other);
    EXPECT_EQ(quick.waitForExit(), 0);
    const int status = crawling.waitForExit(std::chrono::seconds(30));
    EXPECT_EQ(status, 0) << fileText(slow.stderrFile);
    const std::vector<int> jobs = spooler.waitForJobs("raw", before + 2);
    bool whole = false;
    for (const int job : jobs) {
      whole = whole || spooler.waitForJob("raw", job).value_or("").size() == 7440u;
    }
    EXPECT_TRUE(whole) << "the slow run's sheet";
    lost += status == 0 && whole ? 0 : 1;
    jobsLeftBehind(spooler);
  }
  sayCount("slow sheet while the same user's other run prints, sheet lost", lost, runs());
}

// A spooler that stops answering at any one request of the job, the
// first lookup included: the run gives up within the timeout (loosely:
// well short of libcups's own waits of ten seconds and more), says so,
// and leaves no job.
TEST_P(SpoolerFaults, SpoolerSilentAtAnyRequestIsTheTimeout) {
  PrivateSpooler spooler(GetParam());
  int late = 0;
  int tries = 0;
  for (int run = 0; run < runs(); ++run) {
    for (int request = 1; request <= 8; ++request) {
      std::atomic<bool> reached{false};
      SpoolerGate gate(spooler, "POST /", request, [&] {
        reached = true;
        spooler.pause();
        return SpoolerGate::Then::passOn;
      });
      Options options = commandThrough(gate, "2");
      options.args = {"--sheet", "2x1", "--pens", "small", "--printer", "raw"};
      options.stdoutFile = spooler.folder() + "/stdout";
      options.stderrFile = spooler.folder() + "/stderr";
      const auto began = std::chrono::steady_clock::now();
      Session session(options);
      const int status = session.waitForExit(std::chrono::seconds(30));
      const auto took = std::chrono::steady_clock::now() - began;
      spooler.resume();
      if (!reached) break;  // the run made fewer requests
      ++tries;
      const std::string err = fileText(options.stderrFile);
      const bool inTime = took < std::chrono::milliseconds(5500);
      late += inTime && status == 255 ? 0 : 1;
      EXPECT_TRUE(inTime) << "request " << request << ": "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                          << " ms; " << err;
      EXPECT_EQ(status, 255) << "request " << request << ": " << err;
      EXPECT_NE(err.find("Device timeout"), std::string::npos) << "request " << request << ": " << err;
      jobsLeftBehind(spooler);
    }
  }
  sayCount("spooler silent from one request on, not the timeout within 5.5 s", late, tries);
}

INSTANTIATE_TEST_SUITE_P(Policies, SpoolerFaults,
                         ::testing::Values(PrivateSpooler::Policy::open,
                                           PrivateSpooler::Policy::debianAuthenticated),
                         [](const auto& param) {
                           return param.param == PrivateSpooler::Policy::open ? "Open"
                                                                             : "Authenticated";
                         });

}  // namespace
}  // namespace boxdot::e2e
