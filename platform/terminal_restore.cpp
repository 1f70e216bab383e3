#include "platform/terminal_restore.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/signals.hpp"
#include "platform/terminal_descriptor.hpp"

namespace boxdot {

namespace {

// What the signal handlers need, prepared ahead: nothing here allocates.
struct Emergency {
  std::atomic<int> fd{-1};
  std::atomic<int> outFd{-1};
  termios saved{};
  termios raw{};
  std::array<std::array<char, 512>, 2> leave{};
  std::array<std::atomic<std::size_t>, 2> leaveLength{};
  std::atomic<int> activeLeave{0};
  std::array<char, 128> enter{};
  std::size_t enterLength = 0;
  std::atomic<bool> handedBack{false};  // the final restore has run
  std::atomic<bool> suspended{false};   // stopped: modes given back for now
  std::atomic<bool> gone{false};        // hung up: nobody to write to
};
Emergency emergency;

// A terminal that reads nothing (a hung emulator, a stalled link) must not
// keep the process alive: its bytes are given up after this.
constexpr int emergencyPatienceMs = 250;

void writePrepared(const char* data, std::size_t length) noexcept {
  writeWithin(emergency.outFd.load(), data, length, emergencyPatienceMs);
}

void writeLeave() noexcept {
  const auto slot = static_cast<std::size_t>(emergency.activeLeave.load());
  writePrepared(emergency.leave[slot].data(), emergency.leaveLength[slot].load());
}

// Whether setting the modes from the background stops us (SIGTTOU neither
// ignored nor blocked), instead of changing the shell's modes.
bool stoppedBySigttou() noexcept {
  struct sigaction current{};
  sigset_t blocked;
  if (sigaction(SIGTTOU, nullptr, &current) != 0 || sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0) {
    return false;
  }
  return current.sa_handler == SIG_DFL && sigismember(&blocked, SIGTTOU) == 0;
}

// The end at once. The modes are set even after a hand-back has begun (a
// stop's, or the main flow's restore): this may have cut it short. In the
// background the terminal is the shell's: neither bytes nor modes.
void restoreTerminalInEmergency() noexcept {
  const int fd = emergency.fd.load();
  if (fd < 0 || !inForeground(fd)) return;
  const bool first = !emergency.handedBack.exchange(true);
  // After a hangup writing could only block or fail.
  if (first && !emergency.gone.load() && endSignalAsked() != SIGHUP) writeLeave();
  setModesAnywhere(fd, emergency.saved);
}

bool mainFlowShows() noexcept {
  const int fd = emergency.fd.load();
  return fd >= 0 && !emergency.handedBack.load() && !emergency.suspended.load() &&
         inForeground(fd);
}

void handBackForStop() noexcept {
  const int fd = emergency.fd.load();
  if (fd < 0 || emergency.handedBack.load() || emergency.suspended.exchange(true)) return;
  if (!inForeground(fd)) return;
  writeLeave();
  setModesAnywhere(fd, emergency.saved);
}

// Continued: raw mode again and a full repaint, in the foreground only.
// From the background the attempt to set the modes stops us with SIGTTOU
// (the shell reports the job stopped), and fg continues us right here.
void resumeAfterStop() noexcept {
  const int fd = emergency.fd.load();
  if (fd < 0 || emergency.handedBack.load()) return;
  if (!inForeground(fd) && !stoppedBySigttou()) return;
  // Cleared first: a fatal signal from now on finds the terminal to restore.
  emergency.suspended.store(false);
  while (tcsetattr(fd, TCSANOW, &emergency.raw) != 0 && errno == EINTR) {
  }
  if (!inForeground(fd)) return;  // an orphaned group: nobody to continue us
  writePrepared(emergency.enter.data(), emergency.enterLength);
  noteRepaintWanted();
}

}  // namespace

void armEmergencyRestore(int fd, int outFd, const termios& saved) {
  takeOverSignals();
  registerEmergencyRestore(&restoreTerminalInEmergency);
  emergency.saved = saved;
  // Until raw mode is prepared, a continue puts back the modes we found,
  // never a zeroed block (speed 0 hangs a line up).
  emergency.raw = saved;
  emergency.enterLength = 0;
  emergency.outFd.store(outFd);
  emergency.handedBack.store(false);
  emergency.suspended.store(false);
  emergency.gone.store(false);
  emergency.fd.store(fd);
  setStopHooks({&mainFlowShows, &handBackForStop, &resumeAfterStop});
}

void disarmEmergencyRestore() {
  setStopHooks({});
  emergency.fd.store(-1);
  emergency.outFd.store(-1);
}

// Two slots, so that a signal never sees one half written.
void prepareEmergencyLeave(std::string_view bytes) {
  const int next = 1 - emergency.activeLeave.load();
  const auto slot = static_cast<std::size_t>(next);
  const std::size_t length = std::min(bytes.size(), emergency.leave[slot].size());
  std::memcpy(emergency.leave[slot].data(), bytes.data(), length);
  emergency.leaveLength[slot].store(length);
  emergency.activeLeave.store(next);
}

void prepareEmergencyResume(const termios& raw, std::string_view enter) {
  emergency.raw = raw;
  emergency.enterLength = std::min(enter.size(), emergency.enter.size());
  std::memcpy(emergency.enter.data(), enter.data(), emergency.enterLength);
}

void markTerminalGone() noexcept { emergency.gone.store(true); }

bool claimHandBack() noexcept { return !emergency.handedBack.exchange(true); }

bool handedBack() noexcept { return emergency.handedBack.load(); }

}  // namespace boxdot
