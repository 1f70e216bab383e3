#pragma once
// The console as the program's screens use it: the cell grid plus the device
// that shows it and delivers keys.

#include <chrono>
#include <optional>

#include "console/screen/console_state.hpp"
#include "console/screen/key_value.hpp"
#include "console/screen/text.hpp"

namespace boxdot {

// Shows the grid and delivers keys: the user's terminal, or a test's stand-in.
class ConsoleDevice {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~ConsoleDevice() = default;

  // Makes the display show `screen`, writing only what changed.
  virtual void present(const ConsoleState& screen) = 0;
  // The next key of the type-ahead, or no key at once.
  virtual KeyValue pollKey() = 0;
  // Blocks, using no CPU, until a key arrives, and returns it.
  virtual KeyValue waitKey() = 0;
  // As waitKey, but no key once `deadline` has passed without one.
  virtual KeyValue waitKeyUntil(Clock::time_point deadline) = 0;
  // As waitKeyUntil, and no key as soon as `newsFd` (-1: none) is readable:
  // news to show (a followed job's answer) ends the wait as a key would.
  virtual KeyValue waitKeyOrNews(Clock::time_point deadline, int newsFd) {
    static_cast<void>(newsFd);
    return waitKeyUntil(deadline);
  }
  // Drops every key typed so far.
  virtual void discardTypeAhead() = 0;
  // Returns when a key is pressed after the call began (keys already
  // waiting do not count), or at the deadline; takes no key out.
  virtual void waitForKeyPress(std::optional<Clock::time_point> deadline) = 0;
  // Hands the display back: contents kept, cursor shown at the grid's cursor
  // in the shape it had at start, modes as they were. Safe to call twice.
  virtual void restore(const ConsoleState& screen) = 0;
};

class Console {
 public:
  explicit Console(ConsoleDevice& device) : device_(device) {}

  ConsoleState& screen() { return screen_; }
  const ConsoleState& screen() const { return screen_; }
  ConsoleDevice& device() { return device_; }

  // Brings the display up to date with the grid.
  void present() { device_.present(screen_); }
  // Shows the screen, then blocks until a key arrives.
  KeyValue waitKey() {
    present();
    return device_.waitKey();
  }
  // Shows the screen, then blocks until a key arrives or the deadline.
  KeyValue waitKeyUntil(ConsoleDevice::Clock::time_point deadline) {
    present();
    return device_.waitKeyUntil(deadline);
  }
  KeyValue waitKeyOrNews(ConsoleDevice::Clock::time_point deadline, int newsFd) {
    present();
    return device_.waitKeyOrNews(deadline, newsFd);
  }

 private:
  ConsoleDevice& device_;
  ConsoleState screen_;
};

}  // namespace boxdot
