#pragma once
// For tests of the printer: a pseudo-terminal standing in for the printer,
// and a scoped environment variable.
//
// The test keeps the pseudo-terminal's slave open in its default settings (so
// a missing raw switch shows as an added CR), and a thread reads everything
// that arrives at the master.

#include <fcntl.h>
#include <pty.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/testing/scoped_environment.hpp"


namespace boxdot::testing {

class PrinterPty {
 public:
  // `hangUpAfter`: the master is closed once that many bytes have arrived.
  explicit PrinterPty(std::optional<std::size_t> hangUpAfter = std::nullopt)
      : hangUpAfter_(hangUpAfter) {
    // Close-on-exec: a program started by the test must not hold the master
    // open, or closing it would not hang the printer up.
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0 || ::fcntl(master_, F_SETFD, FD_CLOEXEC) != 0 ||
        ::fcntl(slave_, F_SETFD, FD_CLOEXEC) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    path_ = ::ttyname(slave_);
    reader_ = std::thread([this] { readMaster(); });
  }
  ~PrinterPty() {
    ::tcflow(slave_, TCOON);
    if (::write(wake_[1], "x", 1) < 0) std::terminate();
    reader_.join();
    if (master_ >= 0) ::close(master_);
    ::close(slave_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
  PrinterPty(const PrinterPty&) = delete;
  PrinterPty& operator=(const PrinterPty&) = delete;

  const std::string& path() const { return path_; }
  int slave() const { return slave_; }

  // Everything received before a marker that the test itself sends through
  // the slave now, so "nothing more" needs no waiting for silence.
  std::string receivedSoFar() {
    if (::write(slave_, &marker, 1) != 1) return "(marker not sent)";
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, timeout, [&] { return received_.find(marker) != std::string::npos; });
    std::string before = received_.substr(0, received_.find(marker));
    received_.clear();
    return before;
  }
  // How many bytes have arrived in all, taking none.
  std::size_t bytesSoFar() {
    std::lock_guard lock(mutex_);
    return total_;
  }
  // Once `count` bytes in all have arrived, the printer stops taking more
  // (tcflow TCOOFF) until the test lets it go on.
  void holdAfter(std::size_t count) {
    std::lock_guard lock(mutex_);
    holdAfter_ = count;
  }
  // Waits until the master was closed; then every byte it read.
  std::string receivedUntilHangUp() {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, timeout, [&] { return hungUp_; });
    return received_;
  }

 private:
  static constexpr char marker = '#';
  static constexpr std::chrono::seconds timeout{30};

  void readMaster() {
    char buffer[4096];
    for (;;) {
      pollfd watch[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(watch, 2, -1) < 0) continue;
      if (watch[1].revents != 0) return;
      std::size_t want = sizeof buffer;
      if (hangUpAfter_) want = std::min(want, *hangUpAfter_ - received_.size());
      const ssize_t got = ::read(master_, buffer, want);
      if (got <= 0) return;
      std::lock_guard lock(mutex_);
      received_.append(buffer, static_cast<std::size_t>(got));
      total_ += static_cast<std::size_t>(got);
      if (holdAfter_ && total_ >= *holdAfter_) {
        ::tcflow(slave_, TCOOFF);
        holdAfter_.reset();
      }
      if (hangUpAfter_ && received_.size() >= *hangUpAfter_) {
        ::close(master_);
        master_ = -1;
        hungUp_ = true;
      }
      arrived_.notify_all();
      if (hungUp_) return;
    }
  }

  std::optional<std::size_t> hangUpAfter_;
  int master_ = -1;
  int slave_ = -1;
  int wake_[2] = {-1, -1};
  std::string path_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;
  std::size_t total_ = 0;
  std::optional<std::size_t> holdAfter_;
  bool hungUp_ = false;
};

}  // namespace boxdot::testing
