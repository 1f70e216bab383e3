// Following a job through a real print spooler of the test's own: what the
// spooler says of the job as its printer waits, fails or goes silent.

#include "printer/spooler/job_follower.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "printer/spooler/spooler_job.hpp"
#include "printer/testing/private_spooler.hpp"

namespace boxdot {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::PrivateSpooler;

// A short pace keeps the tests short; the program's own is a second.
constexpr JobFollower::Pace testPace{100ms, 1000ms};

std::string describe(const std::optional<JobStatus>& status) {
  if (!status) return "(no answer yet)";
  std::string text = status->reached ? "state " + std::to_string(static_cast<int>(status->state))
                                     : std::string("not reached");
  if (status->printerStopped) text += ", printer stopped";
  text += ", message '" + status->printerMessage + "', reasons";
  for (const std::string& reason : status->printerReasons) text += " " + reason;
  return text;
}

// The follower's latest answer once `wanted` holds for it, or as it is when
// `patience` runs out.
std::optional<JobStatus> waitFor(const JobFollower& follower,
                                 const std::function<bool(const JobStatus&)>& wanted,
                                 std::chrono::milliseconds patience = 20s) {
  const auto deadline = Clock::now() + patience;
  std::optional<JobStatus> latest = follower.latest();
  while (!(latest && wanted(*latest)) && Clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    latest = follower.latest();
  }
  return latest;
}

// Whether a thread of this process other than the caller is blocked in
// poll(2) or ppoll(2), as the kernel says of it (/proc/self/task/N/syscall
// starts with the number of the call a blocked thread is in).
bool anotherThreadPolls() {
  const std::string self = std::to_string(::syscall(SYS_gettid));
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream file(task.path() / "syscall");
    long call = -1;
    if (file >> call && (call == SYS_poll || call == SYS_ppoll)) return true;
  }
  return false;
}

bool inState(const JobStatus& status, JobState state) {
  return status.reached && status.state == state;
}

class JobFollowerTest : public ::testing::Test {
 protected:
  // A two-dot sheet handed over whole to `queue`.
  SpooledJob submit(const std::string& queue) {
    SpoolerJob job;
    job.open(SpoolerDestination{queue, ""}, "boxdot 2 x 1 small pens", {}, 10s);
    job.writeBytes(" . .\r\n");
    const SpooledJob spooled = job.spooled();
    job.finish();
    return spooled;
  }

  PrivateSpooler spooler;
};

TEST(JobStateTest, IppJobStatesByName) {
  const std::pair<int, JobState> cases[] = {
      {3, JobState::pending},   {4, JobState::held},      {5, JobState::printing},
      {6, JobState::stopped},   {7, JobState::cancelled}, {8, JobState::aborted},
      {9, JobState::completed}, {2, JobState::unknown},   {10, JobState::unknown},
  };
  for (const auto& [ipp, state] : cases) EXPECT_EQ(jobStateFromIpp(ipp), state) << ipp;
  EXPECT_TRUE(isFinal(JobState::completed));
  EXPECT_FALSE(isFinal(JobState::stopped));
}

TEST_F(JobFollowerTest, PrintedJobEndsCompleted) {
  const SpooledJob job = submit("raw");
  EXPECT_EQ(job.destination, "raw");
  EXPECT_GT(job.id, 0);
  JobFollower follower(job, testPace);
  ASSERT_TRUE(spooler.waitForJob("raw", job.id));
  const auto status = waitFor(follower, [](const JobStatus& s) { return isFinal(s.state); });
  ASSERT_TRUE(status && inState(*status, JobState::completed)) << describe(status);
}

// A disabled printer keeps the job waiting, and the printer says why; once
// enabled, the job prints.
TEST_F(JobFollowerTest, DisabledPrinterKeepsTheJobPendingUntilEnabled) {
  ASSERT_TRUE(spooler.command({"cupsdisable", "raw"}));
  const SpooledJob job = submit("raw");
  JobFollower follower(job, testPace);
  const auto waiting =
      waitFor(follower, [](const JobStatus& s) { return inState(s, JobState::pending); });
  ASSERT_TRUE(waiting && inState(*waiting, JobState::pending)) << describe(waiting);
  EXPECT_TRUE(waiting->printerStopped) << describe(waiting);
  std::printf("disabled: %s\n", describe(waiting).c_str());
  ASSERT_TRUE(spooler.command({"cupsenable", "raw"}));
  const auto done =
      waitFor(follower, [](const JobStatus& s) { return inState(s, JobState::completed); });
  EXPECT_TRUE(done && inState(*done, JobState::completed)) << describe(done);
}

TEST_F(JobFollowerTest, JobHeldAndThenCancelledWhileItWaits) {
  ASSERT_TRUE(spooler.command({"cupsdisable", "raw"}));
  const SpooledJob job = submit("raw");
  JobFollower follower(job, testPace);
  ASSERT_TRUE(waitFor(follower, [](const JobStatus& s) { return s.reached; }));
  ASSERT_TRUE(spooler.command({"lp", "-i", "raw-" + std::to_string(job.id), "-H", "hold"}));
  const auto held =
      waitFor(follower, [](const JobStatus& s) { return inState(s, JobState::held); });
  EXPECT_TRUE(held && inState(*held, JobState::held)) << describe(held);
  ASSERT_TRUE(spooler.command({"cancel", "raw-" + std::to_string(job.id)}));
  const auto ended = waitFor(follower, [](const JobStatus& s) { return isFinal(s.state); });
  EXPECT_TRUE(ended && inState(*ended, JobState::cancelled)) << describe(ended);
}

// A printer out of paper stops its queue, the job waits, and the printer's
// own message and reasons say what is wrong.
TEST_F(JobFollowerTest, FailingPrinterStopsWithItsMessage) {
  ASSERT_TRUE(spooler.command({"lpadmin", "-p", "broken", "-E", "-v", "failing:/", "-o",
                               "printer-error-policy=stop-printer"}));
  const SpooledJob job = submit("broken");
  JobFollower follower(job, testPace);
  const auto stopped = waitFor(follower, [](const JobStatus& s) {
    return s.reached && s.printerStopped && !s.printerMessage.empty();
  });
  ASSERT_TRUE(stopped && stopped->printerStopped) << describe(stopped);
  std::printf("failing backend: %s\n", describe(stopped).c_str());
  EXPECT_FALSE(isFinal(stopped->state)) << describe(stopped);
  EXPECT_EQ(stopped->printerMessage, "Out of paper") << describe(stopped);
}

// Under the spooler's own policy here (abort-job) the failed job ends.
TEST_F(JobFollowerTest, FailingPrinterUnderAbortJobEndsTheJobAborted) {
  ASSERT_TRUE(spooler.command({"lpadmin", "-p", "broken", "-E", "-v", "failing:/"}));
  JobFollower follower(submit("broken"), testPace);
  const auto ended = waitFor(follower, [](const JobStatus& s) { return isFinal(s.state); });
  EXPECT_TRUE(ended && inState(*ended, JobState::aborted)) << describe(ended);
}

// A spooler that answers nothing is reported as not reached, and the
// follower still stops at once.
TEST_F(JobFollowerTest, SilentSpoolerIsNotReachedAndStoppingWaitsForNothing) {
  ASSERT_TRUE(spooler.command({"cupsdisable", "raw"}));
  const SpooledJob job = submit("raw");
  auto follower = std::make_unique<JobFollower>(job, testPace);
  ASSERT_TRUE(waitFor(*follower, [](const JobStatus& s) { return s.reached; }));
  spooler.pause();
  const auto silent = waitFor(*follower, [](const JobStatus& s) { return !s.reached; });
  EXPECT_TRUE(silent && !silent->reached) << describe(silent);
  // In the middle of a question again: its thread waits in poll for the
  // silent spooler's answer (between questions it waits on a condition).
  const auto deadline = Clock::now() + 20s;
  while (!anotherThreadPolls() && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(anotherThreadPolls()) << "the follower never asked the silent spooler again";
  const auto before = Clock::now();
  follower.reset();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before);
  std::printf("stopping with the spooler silent took %lld ms\n",
              static_cast<long long>(took.count()));
  EXPECT_LT(took, testPace.patience) << "it waited for the answer";
  spooler.resume();
}

std::atomic<pid_t> signalTaker{0};
void noteSignalTaker(int) { signalTaker.store(static_cast<pid_t>(::syscall(SYS_gettid))); }

// Signals belong to the main thread: one sent to the process while the main
// thread has it blocked waits for the main thread, and never lands on the
// follower's (which would run the handler beside the main flow).
TEST_F(JobFollowerTest, SignalsSentWhileItFollowsReachOnlyTheMainThread) {
  JobFollower follower(submit("raw"), testPace);
  ASSERT_TRUE(waitFor(follower, [](const JobStatus& s) { return s.reached; }));
  const pid_t mainThread = static_cast<pid_t>(::syscall(SYS_gettid));
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGALRM, SIGCONT, SIGWINCH}) {
    struct sigaction noting{};
    noting.sa_handler = noteSignalTaker;
    struct sigaction previous{};
    ASSERT_EQ(::sigaction(signal, &noting, &previous), 0);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_BLOCK, &only, nullptr);
    signalTaker.store(0);
    ::kill(::getpid(), signal);
    // Time for any thread that could take it to do so.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(signalTaker.load(), 0) << "signal " << signal << " taken while blocked";
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);  // the pending one runs here
    EXPECT_EQ(signalTaker.load(), mainThread) << "signal " << signal;
    ::sigaction(signal, &previous, nullptr);
  }
}

}  // namespace
}  // namespace boxdot
