// A spooler that fails the program in the ways a real one does, through a
// gate in front of a private cupsd that slows, stalls, cuts or mutes the
// link, and ends that come at awkward times. Each case is a race or a lost
// answer: it runs BOXDOT_FAULT_RUNS times (default 1) and says how many runs
// went wrong, so that a rate can be measured (BOXDOT_FAULTS_PROGRAM runs
// another build of the program).

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
  std::vector<int> waiting = spooler.jobsNotCompleted("raw");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!waiting.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    waiting = spooler.jobsNotCompleted("raw");
  }
  for (const int job : waiting) spooler.command({"cancel", std::to_string(job)});
  return waiting;
}

// What ends a document on the wire, its last, empty chunk.
constexpr const char* lastChunk = "\r\n0\r\n\r\n";

// Waits, up to two seconds, until the program's process id is known.
void awaitProgram(const std::atomic<pid_t>& program) {
  for (int i = 0; i < 2000 && program == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// An end, then another while the first is under way (the spooler silent at
// the finish, so the program waits inside libcups): the second only hurries
// the first, which still cancels the job.
TEST(SpoolerFaults, SecondEndSignalStillCancelsTheJob) {
  PrivateSpooler spooler;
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
TEST(SpoolerFaults, ShellHangupDuringTheHandOverLeavesNoJob) {
  PrivateSpooler spooler;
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

}  // namespace
}  // namespace boxdot::e2e
