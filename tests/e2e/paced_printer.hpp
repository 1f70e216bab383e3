#pragma once
// A printer that takes a given number of bytes a second: a pseudo-terminal
// whose master a thread reads at that pace once started, as a slow printer
// would. For the end-to-end tests and the benchmarks.

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

namespace boxdot::e2e {

class PacedPrinter {
 public:
  explicit PacedPrinter(int pace) : pace_(pace) {
    openpty(&master_, &slave_, nullptr, nullptr, nullptr);
    termios modes{};
    tcgetattr(slave_, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave_, TCSANOW, &modes);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    path_ = ttyname(slave_);
    reader_ = std::thread([this] { read(); });
  }
  ~PacedPrinter() {
    done_ = true;
    reader_.join();
    ::close(master_);
    ::close(slave_);
  }
  PacedPrinter(const PacedPrinter&) = delete;
  PacedPrinter& operator=(const PacedPrinter&) = delete;

  const std::string& path() const { return path_; }
  std::size_t received() const { return received_; }
  // Starts the clock of the pace now (before, the printer takes nothing).
  void start() {
    started_ = Clock::now();
    running_ = true;
  }

 private:
  using Clock = std::chrono::steady_clock;

  void read() {
    char buffer[4096];
    while (!done_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!running_) continue;
      const double seconds = std::chrono::duration<double>(Clock::now() - started_.load()).count();
      const auto due = static_cast<std::size_t>(seconds * pace_);
      if (due <= received_) continue;
      const std::size_t want = std::min(sizeof buffer, due - received_);
      const ssize_t n = ::read(master_, buffer, want);
      if (n > 0) received_ += static_cast<std::size_t>(n);
    }
  }

  int pace_;
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::thread reader_;
  std::atomic<bool> done_{false};
  std::atomic<bool> running_{false};
  std::atomic<Clock::time_point> started_{Clock::now()};
  std::atomic<std::size_t> received_{0};
};

}  // namespace boxdot::e2e
