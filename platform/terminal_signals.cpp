#include "platform/terminal_signals.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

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
  std::atomic<bool> sizeChanged{false};
  std::atomic<bool> repaintWanted{false};
  std::atomic<int> wakeFd{-1};
};
Emergency emergency;

// An outside stop (SIGTSTP) is carried out by the main flow, which first
// sends the latest grid; the handler only asks for it.
enum StopState : int { noStop, stopAsked, stopUnderWay };
std::atomic<int> stopState{noStop};
// A main flow that does not come to a safe point soon (inside the spooler,
// say) is stopped as before, without the latest grid.
constexpr unsigned stopFallbackSeconds = 1;
std::terminate_handler previousTerminate = nullptr;

// What else the handlers give back, registered before any signal needs it.
std::array<std::atomic<EmergencyRestore>, 4> otherRestores{};

constexpr std::array fatalSignals{SIGTERM, SIGHUP, SIGINT,  SIGQUIT, SIGSEGV,
                                  SIGBUS,  SIGILL, SIGFPE, SIGABRT};

// A terminal that reads nothing (a hung emulator, a stalled link) must not
// keep the process alive: its bytes are given up after this.
constexpr int emergencyPatienceMs = 250;

void writePrepared(const char* data, std::size_t length) noexcept {
  writeWithin(emergency.outFd.load(), data, length, emergencyPatienceMs);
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

// In the background the terminal is the shell's: neither bytes nor modes.
void handBackModes(bool withOutput) noexcept {
  const int fd = emergency.fd.load();
  if (fd < 0 || !inForeground(fd)) return;
  if (withOutput) {
    const auto slot = static_cast<std::size_t>(emergency.activeLeave.load());
    writePrepared(emergency.leave[slot].data(), emergency.leaveLength[slot].load());
  }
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
  emergency.repaintWanted.store(true);
  wakeThrough(emergency.wakeFd.load());
}

void onFatalSignal(int signalNumber) {
  const int savedErrno = errno;
  // The terminal is gone after a hangup: writing could only block or fail.
  restoreTerminalInEmergency(signalNumber != SIGHUP);
  // SA_RESETHAND put the default action back: die of the same signal.
  raise(signalNumber);
  errno = savedErrno;
}

void installHandler(int signalNumber, void (*handler)(int), unsigned flags) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(flags);
  sigaction(signalNumber, &action, nullptr);
}

void onStopSignal(int);

// Stops for real, with the default action, then carries on here.
void stopForReal() noexcept {
  installHandler(SIGTSTP, SIG_DFL, 0);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // the continue runs onContinue before this returns
  installHandler(SIGTSTP, &onStopSignal, SA_RESTART);
}

void stopAtOnce() noexcept {
  if (!emergency.handedBack.load() && !emergency.suspended.exchange(true)) handBackModes(true);
  stopForReal();
}

void onStopSignal(int) {
  const int savedErrno = errno;
  // A second stop while one is on its way is the same stop.
  if (stopState.load() == noStop) {
    const int fd = emergency.fd.load();
    const int wakeFd = emergency.wakeFd.load();
    const bool mainFlowShows = fd >= 0 && wakeFd >= 0 && !emergency.handedBack.load() &&
                               !emergency.suspended.load() && inForeground(fd);
    int expected = noStop;
    if (!mainFlowShows) {
      stopAtOnce();  // nothing of ours on the screen to bring up to date
    } else if (stopState.compare_exchange_strong(expected, stopAsked)) {
      alarm(stopFallbackSeconds);  // async-signal-safe, unlike setitimer
      wakeThrough(wakeFd);
    }
  }
  errno = savedErrno;
}

void onStopFallback(int) {
  const int savedErrno = errno;
  int expected = stopAsked;
  if (stopState.compare_exchange_strong(expected, stopUnderWay)) {
    stopAtOnce();
    stopState.store(noStop);
  }
  errno = savedErrno;
}

// Also after a stop by SIGSTOP, which cannot be caught: the shell may have
// changed the modes meanwhile.
void onContinue(int) {
  const int savedErrno = errno;
  resumeAfterStop();
  errno = savedErrno;
}

void onWindowChange(int) {
  const int savedErrno = errno;
  emergency.sizeChanged.store(true);
  wakeThrough(emergency.wakeFd.load());
  errno = savedErrno;
}

void onTerminate() {
  restoreTerminalInEmergency(true);
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void installFatalSignalHandlers() {
  for (int s : fatalSignals) installHandler(s, &onFatalSignal, SA_RESETHAND);
  previousTerminate = std::set_terminate(&onTerminate);
}

void installSignalHandlers() {
  installFatalSignalHandlers();
  // SA_RESTART: a resize or a stop must not fail a printer write midway.
  installHandler(SIGTSTP, &onStopSignal, SA_RESTART);
  installHandler(SIGALRM, &onStopFallback, SA_RESTART);
  installHandler(SIGCONT, &onContinue, SA_RESTART);
  installHandler(SIGWINCH, &onWindowChange, SA_RESTART);
}

}  // namespace

void armEmergencyRestore(int fd, int outFd, const termios& saved, int wakeFd) {
  emergency.saved = saved;
  // Until raw mode is prepared, a continue puts back the modes we found,
  // never a zeroed block (speed 0 hangs a line up).
  emergency.raw = saved;
  emergency.enterLength = 0;
  emergency.outFd.store(outFd);
  emergency.handedBack.store(false);
  emergency.suspended.store(false);
  emergency.wakeFd.store(wakeFd);
  emergency.fd.store(fd);
  installSignalHandlers();
}

// No terminal is armed, so the handlers give back only the printer device.
void guardPrinterWithoutTerminal() { installFatalSignalHandlers(); }

void disarmEmergencyRestore() {
  emergency.fd.store(-1);
  emergency.outFd.store(-1);
  emergency.wakeFd.store(-1);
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

void registerEmergencyRestore(EmergencyRestore restore) {
  for (auto& slot : otherRestores) {
    EmergencyRestore expected = nullptr;
    if (slot.load() == restore || slot.compare_exchange_strong(expected, restore)) return;
  }
  std::abort();  // more owners than slots: a programming error
}

void restoreTerminalInEmergency(bool withOutput) noexcept {
  for (auto& slot : otherRestores) {
    if (const EmergencyRestore restore = slot.load()) restore();
  }
  if (emergency.fd.load() < 0 || emergency.handedBack.exchange(true)) return;
  // Stopped, the terminal went back at the stop and is the shell's now.
  if (!emergency.suspended.load()) handBackModes(withOutput);
}

bool claimHandBack() noexcept { return !emergency.handedBack.exchange(true); }

bool handedBack() noexcept { return emergency.handedBack.load(); }

bool takeStopRequest() noexcept {
  int expected = stopAsked;
  if (!stopState.compare_exchange_strong(expected, stopUnderWay)) return false;
  alarm(0);
  return true;
}

void stopAsAsked() noexcept {
  stopAtOnce();
  stopState.store(noStop);
}

SignalNews takeSignalNews() noexcept {
  SignalNews news;
  news.sizeChanged = emergency.sizeChanged.exchange(false);
  news.repaintWanted = emergency.repaintWanted.exchange(false);
  return news;
}

void endAsHangup() noexcept {
  installHandler(SIGHUP, SIG_DFL, 0);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

}  // namespace boxdot
