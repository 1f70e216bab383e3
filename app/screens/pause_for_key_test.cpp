/*
 * Checks that the pause shows the screen, waits once, leaves typed keys alone and hands the device
 * the right deadline.
 */
#include "app/screens/pause_for_key.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "console/testing/scripted_device.hpp"
#include "termination/pause.hpp"

namespace boxdot {
namespace {

using std::chrono::nanoseconds;

class DeadlineRecorder : public testing::ScriptedDevice {
 public:
  // The outer optional is empty until a wait has happened; the inner one is the deadline passed,
  // empty for a wait without limit.
  std::optional<std::optional<Clock::time_point>> deadline;
  void waitForKeyPress(std::optional<Clock::time_point> until) override {
    ScriptedDevice::waitForKeyPress(until);
    deadline = until;
  }
};

TEST(PauseForKey, ShowsTheScreenThenWaitsOnceWithoutTakingKeys) {
  DeadlineRecorder device;
  Console console(device);
  console.screen().printText("shown", false);
  device.type({"a"});
  const auto before = PauseClock::now();
  pauseForKey(console, 3);
  const auto after = PauseClock::now();

  EXPECT_EQ(device.pressWaits, 1);
  EXPECT_EQ(device.shown.cell(1, 1).code, 's');
  EXPECT_EQ(device.shown.cursorColumn(), 6);
  EXPECT_EQ(device.keys.size(), 1u);
  ASSERT_TRUE(device.deadline.has_value() && device.deadline->has_value());
  // Three seconds at 18.2 ticks are 54.6 ticks; the bounds are 54 and 55 ticks of about 54.925 ms.
  // The readings before and after enclose the one pauseForKey takes.
  EXPECT_GE(**device.deadline, before + nanoseconds(2965971662));
  EXPECT_LE(**device.deadline, after + nanoseconds(3020897064));
}

TEST(PauseForKey, WithoutALimitOnlyAKeyEndsIt) {
  DeadlineRecorder device;
  Console console(device);
  pauseForKey(console, 0);
  ASSERT_TRUE(device.deadline.has_value());
  EXPECT_FALSE(device.deadline->has_value());
  // The first count that is too large for a limit must behave like 0.
  pauseForKey(console, 131072);
  EXPECT_FALSE(device.deadline->has_value());
  EXPECT_EQ(device.pressWaits, 2);
}

}  // namespace
}  // namespace boxdot
