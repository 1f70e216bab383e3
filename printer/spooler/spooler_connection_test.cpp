// The cancel through a real print spooler of the test's own, answering and
// silent.

#include "printer/spooler/spooler_connection.hpp"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "printer/testing/private_spooler.hpp"

namespace boxdot {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::PrivateSpooler;

class CancelJobTest : public ::testing::Test {
 protected:
  // A job of the raw queue held until released, as a sheet's job waits.
  int heldJob() {
    const std::string document = spooler.folder() + "/dots.txt";
    std::ofstream(document) << " . .\r\n";
    EXPECT_TRUE(spooler.command({"lp", "-d", "raw", "-H", "indefinite", document}));
    const std::vector<int> jobs = spooler.jobsNotCompleted("raw");
    return jobs.empty() ? 0 : jobs.back();
  }
  // The raw queue's unfinished jobs once there are none, or as they are
  // when `patience` runs out.
  std::vector<int> waitUntilNoneLeft(std::chrono::milliseconds patience = 10s) {
    return spooler.waitUntilNoJobPending("raw", patience);
  }

  PrivateSpooler spooler;
};

TEST_F(CancelJobTest, CancelsAHeldJob) {
  const int job = heldJob();
  ASSERT_GT(job, 0);
  cancelJob(job);
  EXPECT_EQ(spooler.jobsNotCompleted("raw"), std::vector<int>{});
}

// A silent spooler holds the cancel no longer than its bound (the end of
// the program waits on it), and carries it out once it wakes.
TEST_F(CancelJobTest, SilentSpoolerHoldsTheCancelNoLongerThanItsBound) {
  // A job lp made gives no proof of the user, which a spooler that wants
  // the owner proven asks for first: silent, it cannot. (A sheet's job
  // carries its connection's proof to the cancel.)
  if (spooler.policy() == PrivateSpooler::Policy::debianAuthenticated) {
    GTEST_SKIP() << "the cancel of a job made elsewhere needs an answer first";
  }
  const int job = heldJob();
  ASSERT_GT(job, 0);
  spooler.pause();
  const auto before = Clock::now();
  cancelJob(job);
  const auto took = Clock::now() - before;
  spooler.resume();
  // Loosely: well past the bound, well short of libcups's own minute.
  EXPECT_LT(took, 4 * cancelPatience);
  EXPECT_EQ(waitUntilNoneLeft(), std::vector<int>{});
}

}  // namespace
}  // namespace boxdot
