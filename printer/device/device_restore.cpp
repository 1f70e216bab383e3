#include "printer/device/device_restore.hpp"

#include <linux/lp.h>
#include <sys/ioctl.h>

#include <atomic>

#include "platform/signals.hpp"

namespace boxdot {

namespace {

// Written only while `fd` is -1, so a handler never sees it half made.
DeviceSettings armed;
std::atomic<int> armedFd{-1};

}  // namespace

void armDeviceRestore(int fd, const DeviceSettings& settings) {
  registerEmergencyRestore(&restoreDeviceInEmergency);
  armedFd.store(-1);
  armed = settings;
  armedFd.store(fd);
}

void disarmDeviceRestore() { armedFd.store(-1); }

void restoreDeviceInEmergency() noexcept {
  const int fd = armedFd.exchange(-1);
  if (fd >= 0) restoreDeviceSettings(fd, armed);
}

// TCSANOW: output still queued for the device must not hold the end up.
void restoreDeviceSettings(int fd, const DeviceSettings& settings) noexcept {
  if (settings.modes) ::tcsetattr(fd, TCSANOW, &*settings.modes);
  if (settings.lineprinterAbort) ::ioctl(fd, LPABORT, *settings.lineprinterAbort ? 1 : 0);
}

}  // namespace boxdot
