#pragma once
// The open terminal: the one place that reads it, writes it, sets its modes
// and waits on it (a turn of the wait loop), and the timer of a deferred
// frame.

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <string_view>

namespace boxdot {

// Writes `data` to `fd` until all of it is out, the terminal fails, or
// `patienceMs` have passed (-1: wait as long as it takes). Only a descriptor
// with O_NONBLOCK keeps to the patience: any other may block in write().
// Async-signal-safe, for the handlers: it waits for room with a poll of its
// own, not with the wait loop. Returns how many bytes went out.
std::size_t writeWithin(int fd, const char* data, std::size_t length, int patienceMs) noexcept;

// Writes all of `bytes` to `fd` through the same write loop, waiting for
// room as long as it takes with turns of the wait loop: the main flow's
// writes to the terminal and to standard output. 0, or the errno of the
// write that failed: EPIPE for a closed pipe, since the process ignores
// SIGPIPE.
int writeEverything(int fd, std::string_view bytes) noexcept;
// The same, saying how many bytes went out before a failure.
std::size_t writeAllOf(int fd, std::string_view bytes) noexcept;

// Sets the modes at once (keys still queued stay queued), with SIGTTOU
// blocked, so that an end is never stopped halfway. The callers touch the
// modes only in the foreground: in the background they are the shell's.
// Async-signal-safe.
void setModesAnywhere(int fd, const termios& modes) noexcept;

// Whether our process group holds the terminal `fd`. Async-signal-safe.
bool inForeground(int fd) noexcept;

// Writes one byte to `fd`, a pipe's write end, to end a wait. Async-signal-safe.
void wakeThrough(int fd) noexcept;

class TerminalDescriptor {
 public:
  // Takes `fd` over and closes it at the end.
  explicit TerminalDescriptor(int fd);
  ~TerminalDescriptor();
  TerminalDescriptor(const TerminalDescriptor&) = delete;
  TerminalDescriptor& operator=(const TerminalDescriptor&) = delete;

  // For reading, the modes and the ioctls.
  int fd() const { return fd_; }
  // For writing: the same terminal opened once more, with O_NONBLOCK on this
  // open file description only, so that the shell's stays as it was and a
  // write can give up on a terminal that takes nothing. fd() where the
  // terminal cannot be opened again.
  int outFd() const { return outFd_; }
  // Readable when a wake-up came or the time given to wakeAt has come: for a
  // wait elsewhere (the printer's) to watch. The wake-up pipe's reading end
  // without a timer.
  int readyFd() const { return ready_ >= 0 ? ready_ : wakeRead_; }
  // Whether wakeAt can make readyFd() readable.
  bool hasTimer() const { return ready_ >= 0; }
  // Makes readyFd() readable at `when` (steady_clock is CLOCK_MONOTONIC).
  void wakeAt(std::chrono::steady_clock::time_point when);
  // Takes the wake-ups and a timer that rang in, so that readyFd() is quiet
  // again.
  void takeWakeUps();

  // All of `bytes`, waiting while the terminal takes nothing. False when the
  // terminal has gone.
  bool writeAll(std::string_view bytes);
  // One byte; false at end of file or an error: the terminal has gone.
  bool readByte(char& byte);
  // A turn of the wait loop: up to `timeoutMs` (-1: without limit) for
  // input, a hangup, or a signal's wake-up. With `forInput` false only a
  // wake-up or the time ends the wait. True when input (or a hangup) is
  // there. `newsFd` (-1: none) is watched beside: `news` says it is readable.
  bool wait(bool forInput, int timeoutMs, int newsFd = -1, bool* news = nullptr);
  // How many bytes the input queue holds now.
  int bytesQueued() const;
  void setModes(const termios& modes) { setModesAnywhere(fd_, modes); }

 private:
  int fd_;
  int outFd_;
  int wakeRead_ = -1;  // the signals' pipe, the process's
  int timer_ = -1;
  int ready_ = -1;  // an epoll set of the wake-up pipe and the timer
};

}  // namespace boxdot
