#pragma once
// The printer device's settings, put back on every end of the program: by
// the device itself when it closes, and by the emergency restore when a
// signal ends the program first. Prepared ahead, since a signal handler may
// use only async-signal-safe calls.

#include <termios.h>

#include <optional>

namespace boxdot {

struct DeviceSettings {
  std::optional<termios> modes;        // a serial line or pseudo-terminal
  std::optional<bool> lineprinterAbort;  // lp or usblp: LPABORT as it was
};

// From now on the emergency restore gives `fd` back `settings`. One device at
// a time: a second call replaces the first.
void armDeviceRestore(int fd, const DeviceSettings& settings);
// Before `fd` is closed: its number may soon name another file.
void disarmDeviceRestore();
// Gives the armed device its settings back. Async-signal-safe, never blocks.
void restoreDeviceInEmergency() noexcept;
// The same, for a normal close.
void restoreDeviceSettings(int fd, const DeviceSettings& settings) noexcept;

}  // namespace boxdot
