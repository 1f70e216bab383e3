#include "platform/terminal_device.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>

namespace boxdot {

namespace {

using Clock = ConsoleDevice::Clock;

// DECRQSS for DECSCUSR (DCS $ q SP q ST), then DA1 (CSI c, ECMA-48 8.3.24)
// as the sentinel that every terminal answers.
constexpr std::string_view cursorShapeQuery = "\x1bP$q q\x1b\\\x1b[c";
// Linux console: cursor back to the default size (its own CSI ? Ps c).
constexpr std::string_view linuxCursorDefault = "\x1b[?0c";
// How long the closing pause sleeps between looks at the input queue.
constexpr int pressCheckMs = 10;

// What the signal handlers need, prepared ahead: they may use only
// async-signal-safe calls, so nothing here allocates.
struct Emergency {
  std::atomic<int> fd{-1};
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
std::terminate_handler previousTerminate = nullptr;

constexpr std::array fatalSignals{SIGTERM, SIGHUP, SIGINT,  SIGQUIT, SIGSEGV,
                                  SIGBUS,  SIGILL, SIGFPE, SIGABRT};

void writeRaw(int fd, const char* data, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal has gone: nothing more to do
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

// tcsetattr from a background process group would stop us with SIGTTOU;
// with SIGTTOU blocked it goes through.
void setModes(int fd, const termios& modes) noexcept {
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  tcsetattr(fd, TCSANOW, &modes);  // TCSANOW: keys still queued stay queued
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void wakeMainFlow() noexcept {
  const int fd = emergency.wakeFd.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
}

void handBackModes(bool withOutput) noexcept {
  const int fd = emergency.fd.load();
  if (fd < 0) return;
  if (withOutput) {
    const int active = emergency.activeLeave.load();
    const auto slot = static_cast<std::size_t>(active);
    writeRaw(fd, emergency.leave[slot].data(), emergency.leaveLength[slot].load());
  }
  setModes(fd, emergency.saved);
}

// Back in the foreground after a stop: raw mode again and a full repaint.
void resumeAfterStop() noexcept {
  const int fd = emergency.fd.load();
  if (fd < 0 || emergency.handedBack.load()) return;
  if (tcgetpgrp(fd) != getpgrp()) return;  // continued in the background
  setModes(fd, emergency.raw);
  writeRaw(fd, emergency.enter.data(), emergency.enterLength);
  emergency.suspended.store(false);
  emergency.repaintWanted.store(true);
  wakeMainFlow();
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

void onStopSignal(int) {
  const int savedErrno = errno;
  if (!emergency.handedBack.load() && !emergency.suspended.exchange(true)) handBackModes(true);
  // Stop for real, with the default action, then carry on here.
  installHandler(SIGTSTP, SIG_DFL, 0);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  installHandler(SIGTSTP, &onStopSignal, SA_RESTART);
  resumeAfterStop();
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
  wakeMainFlow();
  errno = savedErrno;
}

void onTerminate() {
  restoreTerminalInEmergency(true);
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void installSignalHandlers() {
  for (int s : fatalSignals) installHandler(s, &onFatalSignal, SA_RESETHAND);
  // SA_RESTART: a resize or a stop must not fail a printer write midway.
  installHandler(SIGTSTP, &onStopSignal, SA_RESTART);
  installHandler(SIGCONT, &onContinue, SA_RESTART);
  installHandler(SIGWINCH, &onWindowChange, SA_RESTART);
  previousTerminate = std::set_terminate(&onTerminate);
}

std::pair<int, int> terminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {0, 0};
  return {size.ws_row, size.ws_col};
}

// The Linux console's modifier state, where this is one (TIOCLINUX).
std::optional<unsigned char> modifierState(int fd) {
  char request = TIOCL_GETSHIFTSTATE;
  if (ioctl(fd, TIOCLINUX, &request) != 0) return std::nullopt;
  return static_cast<unsigned char>(request);
}

int millisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  if (left <= 0) return 0;
  return left > 1'000'000 ? 1'000'000 : static_cast<int>(left);
}

std::uint8_t eraseCharOf(const termios& modes) {
  const cc_t erase = modes.c_cc[VERASE];
  return erase == _POSIX_VDISABLE ? std::uint8_t{127} : static_cast<std::uint8_t>(erase);
}

}  // namespace

void restoreTerminalInEmergency(bool withOutput) noexcept {
  if (emergency.fd.load() < 0 || emergency.handedBack.exchange(true)) return;
  // After a stop the bytes already went out; the modes are put back anyway.
  handBackModes(withOutput && !emergency.suspended.load());
}

TerminalSettings TerminalSettings::fromEnvironment() {
  TerminalSettings settings;
  // Read the locale's codeset, then leave the program's locale as it was.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    settings.utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  } else {
    settings.utf8 = false;
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  const char* colourTerm = std::getenv("COLORTERM");
  const std::string_view colours = colourTerm != nullptr ? colourTerm : "";
  settings.trueColour = colours == "truecolor" || colours == "24bit";
  const char* term = std::getenv("TERM");
  settings.linuxConsole = term != nullptr && std::string_view(term) == "linux";
  return settings;
}

std::unique_ptr<TerminalDevice> TerminalDevice::open(std::string& whyNot) {
  // The display and keyboard are the controlling terminal, whatever
  // standard input and output are.
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    whyNot = std::string("no terminal to run in (/dev/tty: ") + std::strerror(errno) + ")";
    return nullptr;
  }
  if (tcgetpgrp(fd) != getpgrp()) {
    // Raw mode from the background would fight the shell for the terminal.
    whyNot = "it runs in the background; start it in the foreground of its terminal";
    ::close(fd);
    return nullptr;
  }
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    whyNot = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<TerminalDevice> device(
      new TerminalDevice(fd, TerminalSettings::fromEnvironment(), saved));
  // Armed before raw mode, so that no moment leaves it unguarded.
  emergency.saved = saved;
  emergency.handedBack.store(false);
  emergency.suspended.store(false);
  emergency.wakeFd.store(device->wakeWrite_);
  emergency.fd.store(fd);
  device->armed_ = true;
  installSignalHandlers();
  device->enterRawMode();
  return device;
}

std::unique_ptr<TerminalDevice> TerminalDevice::adopt(int fd, const TerminalSettings& settings,
                                                      std::string& whyNot) {
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    whyNot = std::string("not a terminal: ") + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<TerminalDevice> device(new TerminalDevice(fd, settings, saved));
  device->enterRawMode();
  return device;
}

TerminalDevice::TerminalDevice(int fd, const TerminalSettings& settings, const termios& saved)
    : fd_(fd),
      settings_(settings),
      saved_(saved),
      renderer_(RenderOptions{settings.utf8, settings.trueColour}),
      decoder_(eraseCharOf(saved), settings.utf8) {
  std::array<int, 2> pipeEnds{-1, -1};
  if (pipe2(pipeEnds.data(), O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
  }
}

TerminalDevice::~TerminalDevice() {
  if (!restored_) restore(lastShown_ ? *lastShown_ : ConsoleState{});
  if (armed_) {
    emergency.fd.store(-1);
    emergency.wakeFd.store(-1);
  }
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (wakeWrite_ >= 0) ::close(wakeWrite_);
  ::close(fd_);
}

// Raw mode as cfmakeraw makes it: no signals from keys (Ctrl-C, Ctrl-Z and
// Ctrl-\ arrive as bytes), no flow control (Ctrl-S, Ctrl-Q), no literal
// next (Ctrl-V), Enter as CR, no output processing (we send CR LF).
void TerminalDevice::enterRawMode() {
  termios raw = saved_;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (armed_) {
    prepareEmergencyLeave(ConsoleState{});
    emergency.raw = raw;
    const std::string enter = renderer_.enterSequence();
    emergency.enterLength = std::min(enter.size(), emergency.enter.size());
    std::memcpy(emergency.enter.data(), enter.data(), emergency.enterLength);
  }
  setModes(fd_, raw);
  std::tie(rows_, columns_) = terminalSize(fd_);
  // Asked before anything is drawn: later the program's own shape would
  // be the answer.
  if (!settings_.linuxConsole) askCursorShape();
  prepareEmergencyLeave(lastShown_ ? *lastShown_ : ConsoleState{});  // with the shape now known
  writeAll(renderer_.enterSequence());
}

int TerminalDevice::bytesQueued() const {
  int count = 0;
  return ioctl(fd_, FIONREAD, &count) == 0 ? count : 0;
}

// Asks for the cursor shape to give back at the end, waiting a little for
// the answer. The answers queue behind keys typed before the start, so
// those are read on the way and go to the decoder in order; an answer that
// comes after the wait is still recognised later (see takeByte).
void TerminalDevice::askCursorShape() {
  writeAll(std::string(cursorShapeQuery));
  replies_.emplace();
  const auto deadline = Clock::now() + settings_.replyWait;
  while (!replies_->sentinelSeen() && Clock::now() < deadline) {
    if (!inputReady(millisecondsUntil(deadline))) continue;
    char byte = 0;
    if (!readByte(byte)) terminalGone();
    const std::string typed = replies_->feed(byte);
    for (char c : typed) decoder_.feed(c, Clock::now());
  }
  for (char c : replies_->flush()) decoder_.feed(c, Clock::now());
  if (replies_->cursorShape()) shapeCode_ = *replies_->cursorShape();
  if (replies_->sentinelSeen()) replies_.reset();
}

// One byte from the terminal to the decoder, unless it belongs to a late
// answer. An answer arrives in one piece, so a possible answer is given up
// as soon as no further byte is already waiting.
void TerminalDevice::takeByte(char byte) {
  std::string typed(1, byte);
  if (replies_) {
    typed = replies_->feed(byte);
    if (replies_->holding() && !inputReady(0)) typed += replies_->flush();
    if (replies_->cursorShape()) shapeCode_ = *replies_->cursorShape();
    if (replies_->sentinelSeen()) replies_.reset();
  }
  const auto now = Clock::now();
  for (char c : typed) decoder_.feed(c, now);
}

bool TerminalDevice::readByte(char& byte) {
  for (;;) {
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;  // end of file or EIO: the terminal has gone
  }
}

// Whether the terminal has input (or has hung up), waiting up to
// `timeoutMs` (-1: without limit). A signal's wake-up ends the wait early.
bool TerminalDevice::inputReady(int timeoutMs) {
  std::array<pollfd, 2> fds{{{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}}};
  const int ready = ::poll(fds.data(), wakeRead_ >= 0 ? 2 : 1, timeoutMs);
  if (ready <= 0) return false;
  if ((fds[1].revents & POLLIN) != 0) {
    std::array<char, 64> drained{};
    while (::read(wakeRead_, drained.data(), drained.size()) > 0) {
    }
  }
  return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// Applies what the signal handlers noted: a new size, or a resume after a
// stop. Both mean the terminal's contents are unknown now.
void TerminalDevice::catchUpOnSignals() {
  if (!armed_) return;
  bool repaintNeeded = emergency.repaintWanted.exchange(false);
  if (emergency.sizeChanged.exchange(false)) {
    std::tie(rows_, columns_) = terminalSize(fd_);
    repaintNeeded = true;
  }
  if (repaintNeeded) renderer_.invalidate();
}

void TerminalDevice::repaint() {
  if (lastShown_ && !restored_) writeAll(renderer_.frame(*lastShown_, rows_, columns_));
}

void TerminalDevice::present(const ConsoleState& screen) {
  if (restored_) return;
  catchUpOnSignals();
  lastShown_ = screen;
  prepareEmergencyLeave(screen);
  writeAll(renderer_.frame(screen, rows_, columns_));
}

// The emergency restore puts the cursor where this grid has it. Two slots,
// so that a signal never sees one half written.
void TerminalDevice::prepareEmergencyLeave(const ConsoleState& screen) {
  if (!armed_) return;
  const std::string leave = leaveBytes(screen);
  const int next = 1 - emergency.activeLeave.load();
  const auto slot = static_cast<std::size_t>(next);
  const std::size_t length = std::min(leave.size(), emergency.leave[slot].size());
  std::memcpy(emergency.leave[slot].data(), leave.data(), length);
  emergency.leaveLength[slot].store(length);
  emergency.activeLeave.store(next);
}

KeyValue TerminalDevice::pollKey() {
  catchUpOnSignals();
  repaint();
  for (;;) {
    if (auto key = decoder_.take(Clock::now())) return *key;
    if (!inputReady(0)) return {};
    char byte = 0;
    if (!readByte(byte)) terminalGone();
    takeByte(byte);
  }
}

// Reads one byte at a time, only as many as the next key needs, so that
// keys not yet asked for stay in the terminal's queue (and reach the shell
// if the program ends first).
KeyValue TerminalDevice::waitKey() {
  for (;;) {
    catchUpOnSignals();
    repaint();
    if (auto key = decoder_.take(Clock::now())) return *key;
    int timeout = -1;  // nothing pending: sleep until a byte or a signal
    if (auto deadline = decoder_.deadline()) timeout = millisecondsUntil(*deadline);
    if (!inputReady(timeout)) continue;
    char byte = 0;
    if (!readByte(byte)) terminalGone();
    takeByte(byte);
  }
}

void TerminalDevice::discardTypeAhead() {
  tcflush(fd_, TCIFLUSH);
  decoder_.clear();
  if (replies_) replies_->flush();
}

// Reads nothing: a key press shows as the input queue growing (FIONREAD),
// and on the Linux console a modifier as a new bit in the shift state.
void TerminalDevice::waitForKeyPress(std::optional<Clock::time_point> deadline) {
  int before = bytesQueued();
  std::optional<unsigned char> modifiers = modifierState(fd_);
  for (;;) {
    catchUpOnSignals();
    repaint();
    const int now = bytesQueued();
    if (now > before) return;
    before = std::min(before, now);
    if (modifiers) {
      const std::optional<unsigned char> held = modifierState(fd_);
      if (held && (*held & ~*modifiers) != 0) return;
      if (held) modifiers = held;
    }
    int sleep = pressCheckMs;
    if (deadline) {
      if (Clock::now() >= *deadline) return;
      sleep = std::min(sleep, millisecondsUntil(*deadline));
    }
    pollfd wake{wakeRead_, POLLIN, 0};
    if (::poll(&wake, wakeRead_ >= 0 ? 1 : 0, sleep) > 0) {
      std::array<char, 64> drained{};
      while (::read(wakeRead_, drained.data(), drained.size()) > 0) {
      }
    }
  }
}

void TerminalDevice::restore(const ConsoleState& screen) {
  if (restored_) return;
  restored_ = true;
  // A signal handler may have handed the terminal back already.
  if (armed_ && emergency.handedBack.exchange(true)) return;
  const std::string leave = leaveBytes(screen);
  writeRaw(fd_, leave.data(), leave.size());
  setModes(fd_, saved_);
}

bool TerminalDevice::isSameTerminal(int fd) const {
  struct stat mine{}, theirs{};
  if (fstat(fd_, &mine) != 0 || fstat(fd, &theirs) != 0) return false;
  if (S_ISCHR(mine.st_mode) && S_ISCHR(theirs.st_mode) && mine.st_rdev == theirs.st_rdev) {
    return true;
  }
  // /dev/tty has a device number of its own whatever terminal it stands for;
  // the session's terminal is the one tty that tcgetsid answers for.
  if (!isatty(fd)) return false;
  const pid_t session = tcgetsid(fd);
  return session != -1 && session == tcgetsid(fd_);
}

void TerminalDevice::writeAll(const std::string& bytes) {
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n > 0) {
      rest.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd_, POLLOUT, 0};
      ::poll(&out, 1, -1);
    } else {
      terminalGone();
    }
  }
}

std::string TerminalDevice::leaveBytes(const ConsoleState& screen) const {
  std::string bytes = renderer_.leaveSequence(screen, shapeCode_);
  if (settings_.linuxConsole) bytes += linuxCursorDefault;
  return bytes;
}

// Nobody is left to show anything to: end as a hangup would.
void TerminalDevice::terminalGone() {
  restored_ = true;
  if (armed_) restoreTerminalInEmergency(false);
  else setModes(fd_, saved_);
  installHandler(SIGHUP, SIG_DFL, 0);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

}  // namespace boxdot
