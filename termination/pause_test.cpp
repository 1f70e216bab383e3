#include "termination/pause.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace boxdot {
namespace {

using std::chrono::nanoseconds;

PauseClock::time_point at(std::int64_t nanos) {
  return PauseClock::time_point(std::chrono::duration_cast<PauseClock::duration>(nanoseconds(nanos)));
}

std::int64_t nanosOf(PauseClock::time_point t) {
  return std::chrono::duration_cast<nanoseconds>(t.time_since_epoch()).count();
}

TEST(PauseTickLimit, EighteenAndAFifthTicksASecond) {
  const std::pair<std::uint32_t, std::optional<std::uint32_t>> table[] = {
      {0, std::nullopt}, {1, 18},  {2, 36},  {3, 55},           {4, 73},
      {5, 91},           {8, 146}, {9, 164}, {131071, 2385492}, {131072, std::nullopt},
      {4294967295u, std::nullopt},
  };
  for (const auto& [seconds, ticks] : table) {
    EXPECT_EQ(pauseTickLimit(seconds), ticks) << seconds << " s";
  }
}

TEST(PauseDeadline, EndsOnTheLimitthTickBoundaryAfterTheStart) {
  // One tick is 65536e9 / 1193182 ns, about 54925401.15 ns.
  EXPECT_EQ(nanosOf(pauseDeadline(at(0), 55)), 3020897064);
  // Just before the first boundary: the first tick is nearly nothing.
  EXPECT_EQ(nanosOf(pauseDeadline(at(54925400), 55)), 3020897064);
  // Just after a boundary: almost a whole tick to the next.
  EXPECT_EQ(nanosOf(pauseDeadline(at(54925402), 55)), 3075822465);
  // Three years of uptime: no overflow.
  EXPECT_EQ(nanosOf(pauseDeadline(at(100000000000000000), 55)), 100000003014460494);
}

TEST(PauseDeadline, ThreeSecondsLastBetween54And55Ticks) {
  constexpr std::int64_t ticks54 = 2965971663;  // 54 tick periods, rounded up
  constexpr std::int64_t ticks55 = 3020897064;
  for (std::int64_t start :
       {std::int64_t{1}, std::int64_t{27462700}, std::int64_t{54925401}, std::int64_t{987654321987},
        std::int64_t{5000000000000000}}) {
    const std::int64_t length = nanosOf(pauseDeadline(at(start), 55)) - start;
    EXPECT_GE(length, ticks54 - 1) << start;
    EXPECT_LE(length, ticks55) << start;
  }
}

}  // namespace
}  // namespace boxdot
