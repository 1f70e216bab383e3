/*
 * Presents the screen and waits for a key press, up to a deadline worked out from the seconds.
 */
#include "app/screens/pause_for_key.hpp"

#include <optional>

#include "termination/pause.hpp"

namespace boxdot {

void pauseForKey(Console& console, std::uint32_t seconds) {
  console.present();
  const auto limit = pauseTickLimit(seconds);
  std::optional<PauseClock::time_point> deadline;
  // Without a limit the deadline stays empty and only a key ends the wait.
  if (limit) deadline = pauseDeadline(PauseClock::now(), *limit);
  console.device().waitForKeyPress(deadline);
}

}  // namespace boxdot
