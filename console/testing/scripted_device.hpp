#pragma once
// A console device for unit tests of screen logic: keys come from a script,
// the presented grid is kept for inspection. Running out of keys throws, so a
// test that expects the program to wait shows where it would have waited.

#include <deque>
#include <stdexcept>

#include "console/screen/console.hpp"

namespace boxdot::testing {

struct OutOfKeys : std::runtime_error {
  OutOfKeys() : std::runtime_error("the program waits for a key") {}
};

class ScriptedDevice : public ConsoleDevice {
 public:
  std::deque<KeyValue> keys;
  ConsoleState shown;
  int presents = 0;
  int pressWaits = 0;
  bool restored = false;

  void type(std::initializer_list<KeyValue> values) { keys.insert(keys.end(), values); }

  void present(const ConsoleState& screen) override {
    shown = screen;
    ++presents;
  }
  KeyValue pollKey() override {
    if (keys.empty()) return {};
    KeyValue k = keys.front();
    keys.pop_front();
    return k;
  }
  KeyValue waitKey() override {
    if (keys.empty()) throw OutOfKeys();
    return pollKey();
  }
  // A script has no clock: a wait that would reach its deadline is a wait.
  KeyValue waitKeyUntil(Clock::time_point) override { return waitKey(); }
  void discardTypeAhead() override { keys.clear(); }
  void waitForKeyPress(std::optional<Clock::time_point>) override { ++pressWaits; }
  void restore(const ConsoleState& screen) override {
    shown = screen;
    restored = true;
  }
};

}  // namespace boxdot::testing
