#include "termination/pause.hpp"

namespace boxdot {

namespace {

// The PC timer: 1193182 Hz divided by 65536. One tick is
// tickNanosNumerator / tickNanosDenominator nanoseconds.
constexpr std::int64_t tickNanosNumerator = 65536LL * 1'000'000'000LL;
constexpr std::int64_t tickNanosDenominator = 1193182;

// Products of a time in nanoseconds and the tick ratio pass 2^63.
__extension__ using Wide = __int128;

Wide floorDivide(Wide numerator, Wide denominator) {
  Wide quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) --quotient;
  return quotient;
}

}  // namespace

std::optional<std::uint32_t> pauseTickLimit(std::uint32_t seconds) {
  if (seconds == 0 || seconds >= 131072) return std::nullopt;
  const std::uint32_t fifths = seconds / 5 + (seconds % 5 >= 3 ? 1 : 0);
  return 18 * seconds + fifths;
}

PauseClock::time_point pauseDeadline(PauseClock::time_point start, std::uint32_t ticks) {
  const Wide startNanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
  const Wide startTick = floorDivide(startNanos * tickNanosDenominator, tickNanosNumerator);
  const Wide endTick = startTick + ticks;
  // The first nanosecond at or after the boundary.
  const Wide endNanos = -floorDivide(-endTick * tickNanosNumerator, tickNanosDenominator);
  const auto sinceEpoch = std::chrono::nanoseconds(static_cast<std::int64_t>(endNanos));
  return PauseClock::time_point(std::chrono::duration_cast<PauseClock::duration>(sinceEpoch));
}

}  // namespace boxdot
