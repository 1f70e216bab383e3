/*
 * Moves bytes between the program and its terminal, and turns signals and a timer into one
 * descriptor that a wait can watch. All bulk output runs through one loop, which handlers enter
 * with a time limit and a poll, the main flow without a limit and with turns of the wait loop.
 * Input is read a byte at a time from the given descriptor, while output prefers a second,
 * non-blocking open of the same device.
 */
#include "platform/terminal_descriptor.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <string>

#include "platform/signals.hpp"
#include "platform/wait_loop.hpp"

namespace boxdot {

namespace {

// clock_gettime, unlike std::chrono's clocks, is async-signal-safe.
long long nowMs() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

namespace {

// The one write loop; `failure` gets the errno that ended it early. A
// handler's write waits for room with a poll of its own; the main flow's
// with a turn of the wait loop.
std::size_t writeLoop(int fd, const char* data, std::size_t length, int patienceMs,
                      bool inHandler, int& failure) noexcept {
  std::size_t done = 0;
  // Fixed once, so retries share one limit: with a patience of 2000 and 500 ms gone, the next poll
  // gets at most 1500. A patience of 0 still writes whatever fits before the first EAGAIN ends the
  // loop.
  const long long giveUpAt = patienceMs < 0 ? -1 : nowMs() + patienceMs;
  while (done < length) {
    const ssize_t n = ::write(fd, data + done, length - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int timeout = -1;
      if (giveUpAt >= 0) {
        const long long left = giveUpAt - nowMs();
        if (left <= 0) break;
        timeout = static_cast<int>(left);
      }
      if (inHandler) {
        pollfd out{fd, POLLOUT, 0};
        ::poll(&out, 1, timeout);
      } else {
        Watch out{fd, POLLOUT};
        waitTurn({&out, 1}, timeout);
      }
      // How the wait ended is not looked at: the next write either gets room, meets the error, or
      // comes back here to check the time.
      continue;
    }
    // A write that returns 0 sets no errno, so EIO stands in. Running out of patience leaves
    // `failure` at 0.
    failure = n < 0 ? errno : EIO;
    break;  // the terminal has gone
  }
  return done;
}

}  // namespace

std::size_t writeWithin(int fd, const char* data, std::size_t length, int patienceMs) noexcept {
  // A handler may interrupt code that is about to read errno, so the value is put back afterwards.
  const int savedErrno = errno;
  int failure = 0;
  const std::size_t done = writeLoop(fd, data, length, patienceMs, true, failure);
  errno = savedErrno;
  return done;
}

std::size_t writeAllOf(int fd, std::string_view bytes) noexcept {
  const int savedErrno = errno;
  int failure = 0;
  const std::size_t done = writeLoop(fd, bytes.data(), bytes.size(), -1, false, failure);
  errno = savedErrno;
  return done;
}

int writeEverything(int fd, std::string_view bytes) noexcept {
  const int savedErrno = errno;
  int failure = 0;
  writeLoop(fd, bytes.data(), bytes.size(), -1, false, failure);
  errno = savedErrno;
  return failure;
}

void setModesAnywhere(int fd, const termios& modes) noexcept {
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  // With SIGTTOU blocked, tcsetattr from a background group takes effect instead of stopping the
  // process.
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  tcsetattr(fd, TCSANOW, &modes);  // TCSANOW: keys still queued stay queued
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// tcgetpgrp gives -1 on failure, which equals no process group, so the answer is then false.
bool inForeground(int fd) noexcept { return tcgetpgrp(fd) == getpgrp(); }

void wakeThrough(int fd) noexcept {
  if (fd < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
}

namespace {

// The open file description of `fd` is the shell's too: the non-blocking
// one is a new open of the same terminal.
int openForOutput(int fd) {
  // dup() would share the file status flags, O_NONBLOCK among them; opening through /proc makes a
  // separate description.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int out = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (out < 0) return fd;
  struct stat mine{}, theirs{};
  if (fstat(fd, &mine) != 0 || fstat(out, &theirs) != 0 || mine.st_rdev != theirs.st_rdev) {
    ::close(out);
    return fd;
  }
  return out;
}

}  // namespace

TerminalDescriptor::TerminalDescriptor(int fd)
    : fd_(fd), outFd_(openForOutput(fd)), wakeRead_(signalWakeReadFd()) {
  // One descriptor for both, as a wait elsewhere watches only one.
  timer_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timer_ >= 0 && wakeRead_ >= 0) ready_ = epoll_create1(EPOLL_CLOEXEC);
  for (const int member : {wakeRead_, timer_}) {
    epoll_event readable{};
    readable.events = EPOLLIN;
    // If one add fails the set is dropped whole, and the -1 also skips the add that remains.
    if (ready_ >= 0 && epoll_ctl(ready_, EPOLL_CTL_ADD, member, &readable) != 0) {
      ::close(ready_);
      ready_ = -1;
    }
  }
}

TerminalDescriptor::~TerminalDescriptor() {
  if (ready_ >= 0) ::close(ready_);
  if (timer_ >= 0) ::close(timer_);
  // Without a second open both members hold the same number, which must be closed only once.
  if (outFd_ != fd_) ::close(outFd_);
  ::close(fd_);
}

bool TerminalDescriptor::writeAll(std::string_view bytes) {
  return writeEverything(outFd_, bytes) == 0;
}

bool TerminalDescriptor::readByte(char& byte) {
  for (;;) {
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool TerminalDescriptor::wait(bool forInput, int timeoutMs, int newsFd, bool* news) {
  std::array<Watch, 2> watch{{{newsFd, POLLIN}, {forInput ? fd_ : -1, POLLIN}}};
  waitTurn(watch, timeoutMs);
  if (news != nullptr) *news = newsFd >= 0 && watch[0].revents != 0;
  // A hangup or error counts as input, so that the caller's read finds the end.
  return forInput && (watch[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void TerminalDescriptor::wakeAt(std::chrono::steady_clock::time_point when) {
  if (ready_ < 0) return;
  const auto sinceBoot = when.time_since_epoch();
  // tv_nsec must stay within 0 to 999,999,999: 12.25 s becomes 12 and 250,000,000.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceBoot);
  itimerspec ring{};
  ring.it_value.tv_sec = static_cast<time_t>(seconds.count());
  ring.it_value.tv_nsec = static_cast<long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(sinceBoot - seconds).count());
  // A zero time would disarm the timer instead of ringing at once.
  if (ring.it_value.tv_sec == 0 && ring.it_value.tv_nsec == 0) ring.it_value.tv_nsec = 1;
  timerfd_settime(timer_, TFD_TIMER_ABSTIME, &ring, nullptr);
}

void TerminalDescriptor::takeWakeUps() {
  takeSignalWakeUps();
  if (timer_ < 0) return;
  std::uint64_t rang = 0;
  // Reading clears the expiry that keeps the timer readable; one that has not rung fails at once,
  // being non-blocking.
  [[maybe_unused]] const ssize_t n = ::read(timer_, &rang, sizeof rang);
}

int TerminalDescriptor::bytesQueued() const {
  int count = 0;
  return ioctl(fd_, FIONREAD, &count) == 0 ? count : 0;
}

}  // namespace boxdot
