#pragma once
// The closing pause, timed in ticks of the PC system clock.

#include <chrono>
#include <cstdint>
#include <optional>

namespace boxdot {

using PauseClock = std::chrono::steady_clock;

// 18 ticks a second plus a fifth of a tick a second, rounded (remainder 3 or
// 4 up): 3 s is 55 ticks. None for 0 s or 131072 s and more: no time limit.
std::optional<std::uint32_t> pauseTickLimit(std::uint32_t seconds);

// The `ticks`-th tick boundary after `start`. Boundaries fall every
// 65536/1193182 s counted from the clock's epoch, so a pause of n ticks lasts
// more than n - 1 and at most n tick periods.
PauseClock::time_point pauseDeadline(PauseClock::time_point start, std::uint32_t ticks);

}  // namespace boxdot
