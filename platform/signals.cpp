#include "platform/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/terminal_descriptor.hpp"
#include "termination/program_end.hpp"

namespace boxdot {

namespace {

// Ends that the main flow carries out, and crashes, which end at once.
constexpr std::array endSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array crashSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::array otherSignals{SIGTSTP, SIGALRM, SIGCONT, SIGWINCH};

// How long the main flow has to come to a safe point, for an end as for a
// stop (inside the spooler, say), before the handlers act themselves.
constexpr unsigned fallbackSeconds = 1;

using ShowsHook = bool (*)() noexcept;
using ActionHook = void (*)() noexcept;

std::array<std::atomic<EmergencyRestore>, 4> restores{};
std::atomic<int> wakeFd{-1};
std::atomic<int> endSignal{0};
std::atomic<bool> sizeChanged{false};
std::atomic<bool> repaintWanted{false};
std::atomic<ShowsHook> mainFlowShows{nullptr};
std::atomic<ActionHook> handBackForStop{nullptr};
std::atomic<ActionHook> resumeAfterStop{nullptr};

// An outside stop (SIGTSTP) is carried out by the main flow, which first
// sends the latest grid; the handler only asks for it.
enum StopState : int { noStop, stopAsked, stopUnderWay };
std::atomic<int> stopState{noStop};

std::terminate_handler previousTerminate = nullptr;

sigset_t handledSignals() noexcept {
  sigset_t set;
  sigemptyset(&set);
  for (int s : endSignals) sigaddset(&set, s);
  for (int s : crashSignals) sigaddset(&set, s);
  for (int s : otherSignals) sigaddset(&set, s);
  return set;
}

// Every handler runs with the others blocked: none finds another halfway.
void installHandler(int signalNumber, void (*handler)(int), unsigned flags) noexcept {
  struct sigaction action{};
  action.sa_handler = handler;
  action.sa_mask = handledSignals();
  action.sa_flags = static_cast<int>(flags);
  sigaction(signalNumber, &action, nullptr);
}

void unblock(int signalNumber) noexcept {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

[[noreturn]] void dieOf(int signalNumber) noexcept {
  installHandler(signalNumber, SIG_DFL, 0);
  raise(signalNumber);
  unblock(signalNumber);  // inside a handler it was blocked
  _exit(128 + signalNumber);
}

[[noreturn]] void endAtOnce(int signalNumber) noexcept {
  runEmergencyRestores();
  dieOf(signalNumber);
}

void onStopSignal(int);

// Stops for real, with the default action, then carries on here. An end on
// its way is not held up by a stop.
void stopForReal() noexcept {
  if (endSignal.load() != 0) return;
  installHandler(SIGTSTP, SIG_DFL, 0);
  unblock(SIGTSTP);
  raise(SIGTSTP);  // in the main flow the continue's handler runs before this returns
  installHandler(SIGTSTP, &onStopSignal, SA_RESTART);
}

void stopAtOnce() noexcept {
  if (const ActionHook handBack = handBackForStop.load()) handBack();
  stopForReal();
}

void onEndSignal(int signalNumber) {
  const int savedErrno = errno;
  int expected = 0;
  // A second end while one is under way only hurries it: every wait of the
  // main flow gives up already, and the first end's alarm still bounds it.
  // Ending at once would skip what the end sees to, the cancel of a job half
  // handed over above all (an interactive shell's hangup comes twice).
  if (endSignal.compare_exchange_strong(expected, signalNumber)) {
    alarm(fallbackSeconds);  // async-signal-safe, unlike setitimer
  }
  wakeThrough(wakeFd.load());
  errno = savedErrno;
}

void onCrash(int signalNumber) { endAtOnce(signalNumber); }

void onStopSignal(int) {
  const int savedErrno = errno;
  // A second stop while one is on its way is the same stop; an end on its
  // way is not held up.
  if (stopState.load() == noStop && endSignal.load() == 0) {
    const ShowsHook shows = mainFlowShows.load();
    const int wake = wakeFd.load();
    int expected = noStop;
    if (shows == nullptr || wake < 0 || !shows()) {
      stopAtOnce();  // nothing of ours on the screen to bring up to date
    } else if (stopState.compare_exchange_strong(expected, stopAsked)) {
      alarm(fallbackSeconds);
      wakeThrough(wake);
    }
  }
  errno = savedErrno;
}

// The one timer: the fallback of an end, or of a stop.
void onAlarm(int) {
  const int savedErrno = errno;
  if (const int s = endSignal.load()) endAtOnce(s);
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
  if (const ActionHook resume = resumeAfterStop.load()) resume();
  errno = savedErrno;
}

void onWindowChange(int) {
  const int savedErrno = errno;
  sizeChanged.store(true);
  wakeThrough(wakeFd.load());
  errno = savedErrno;
}

void onTerminate() {
  runEmergencyRestores();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

}  // namespace

HandledSignalsBlocked::HandledSignalsBlocked() noexcept {
  const sigset_t handled = handledSignals();
  pthread_sigmask(SIG_BLOCK, &handled, &previous_);
}

HandledSignalsBlocked::~HandledSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void takeOverSignals() {
  static bool taken = false;
  if (std::exchange(taken, true)) return;
  // A closed pipe or socket is a write that fails, seen to where it is made.
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  // SA_RESTART: a signal must not fail a printer write midway.
  for (int s : endSignals) installHandler(s, &onEndSignal, SA_RESTART);
  for (int s : crashSignals) installHandler(s, &onCrash, SA_RESETHAND);
  installHandler(SIGTSTP, &onStopSignal, SA_RESTART);
  installHandler(SIGALRM, &onAlarm, SA_RESTART);
  installHandler(SIGCONT, &onContinue, SA_RESTART);
  installHandler(SIGWINCH, &onWindowChange, SA_RESTART);
  previousTerminate = std::set_terminate(&onTerminate);
}

void registerEmergencyRestore(EmergencyRestore restore) {
  for (auto& slot : restores) {
    EmergencyRestore expected = nullptr;
    if (slot.load() == restore || slot.compare_exchange_strong(expected, restore)) return;
  }
  std::abort();  // more owners than slots: a programming error
}

void runEmergencyRestores() noexcept {
  for (auto& slot : restores) {
    if (const EmergencyRestore restore = slot.load()) restore();
  }
}

int signalWakeReadFd() noexcept {
  static const int readEnd = [] {
    std::array<int, 2> ends{-1, -1};
    if (pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) return -1;
    wakeFd.store(ends[1]);
    return ends[0];
  }();
  return readEnd;
}

int endSignalAsked() noexcept { return endSignal.load(); }

void endIfAsked() {
  if (const int s = endSignal.load()) throw SignalEnd{s};
}

void endAsSignal(int signalNumber) noexcept {
  // What the main flow handed back is given back again harmlessly.
  runEmergencyRestores();
  dieOf(signalNumber);
}

void setStopHooks(const StopHooks& hooks) noexcept {
  mainFlowShows.store(hooks.mainFlowShows);
  handBackForStop.store(hooks.handBack);
  resumeAfterStop.store(hooks.resume);
}

bool takeStopRequest() noexcept {
  int expected = stopAsked;
  if (!stopState.compare_exchange_strong(expected, stopUnderWay)) return false;
  // The alarm stays set for an end that has come meanwhile.
  sigset_t handled = handledSignals();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &handled, &previous);
  if (endSignal.load() == 0) alarm(0);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return true;
}

void stopAsAsked() noexcept {
  stopAtOnce();
  stopState.store(noStop);
}

SignalNews takeSignalNews() noexcept {
  SignalNews news;
  news.sizeChanged = sizeChanged.exchange(false);
  news.repaintWanted = repaintWanted.exchange(false);
  return news;
}

void noteRepaintWanted() noexcept {
  repaintWanted.store(true);
  wakeThrough(wakeFd.load());
}

}  // namespace boxdot
