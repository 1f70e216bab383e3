// The program's one wait, against the real system: a pipe, a signal, the
// clock.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>

#include "platform/signals.hpp"
#include "platform/wait_loop.hpp"

namespace boxdot {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class WaitLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    takeOverSignals();
    ASSERT_EQ(pipe2(ends_.data(), O_NONBLOCK | O_CLOEXEC), 0);
    takeSignalWakeUps();
    takeSignalNews();
  }
  void TearDown() override {
    takeSignalNews();
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  std::array<int, 2> ends_{-1, -1};
};

TEST_F(WaitLoopTest, ATurnEndsForAWatchedDescriptorASignalOrItsTime) {
  Watch readable{ends_[0], POLLIN};
  ASSERT_EQ(::write(ends_[1], "x", 1), 1);
  Turn turn = waitTurn({&readable, 1}, 10'000);
  EXPECT_TRUE(turn.ready);
  EXPECT_FALSE(turn.signalled);
  EXPECT_NE(readable.revents & POLLIN, 0);
  char byte = 0;
  ASSERT_EQ(::read(ends_[0], &byte, 1), 1);

  // A handler only records what came and wakes the loop.
  ASSERT_EQ(std::raise(SIGWINCH), 0);
  turn = waitTurn({&readable, 1}, 10'000);
  EXPECT_TRUE(turn.signalled);
  EXPECT_FALSE(turn.ready);
  EXPECT_TRUE(takeSignalNews().sizeChanged);

  const auto start = Clock::now();
  turn = waitTurn({&readable, 1}, 30);
  EXPECT_GE(Clock::now() - start, 30ms);
  EXPECT_FALSE(turn.ready);
  EXPECT_FALSE(turn.signalled);
}

// The look a key loop takes before it waits must not swallow the wake-up of
// a signal that came just before: the wait after it ends at once.
TEST_F(WaitLoopTest, ALookLeavesASignalsWakeUpForTheWaitAfterIt) {
  Watch readable{ends_[0], POLLIN};
  ASSERT_EQ(std::raise(SIGWINCH), 0);
  EXPECT_FALSE(waitTurn({&readable, 1}, 0).signalled);
  EXPECT_TRUE(waitTurn({&readable, 1}, 10'000).signalled);
}

// A thread of its own takes no signal and leaves the wake-ups to the main
// flow.
TEST_F(WaitLoopTest, ATurnThatLeavesSignalsToTheMainThreadKeepsTheirWakeUps) {
  ASSERT_EQ(std::raise(SIGWINCH), 0);
  Watch readable{ends_[0], POLLIN};
  EXPECT_FALSE(waitTurn({&readable, 1}, 20, Signals::leftToTheMainThread).signalled);
  EXPECT_TRUE(waitTurn({&readable, 1}, 10'000).signalled);
}

}  // namespace
}  // namespace boxdot
