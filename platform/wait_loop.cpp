/*
 * Lays the signals' pipe and the caller's watches into a single poll() array, waits, and hands the
 * findings back through each watch's revents and the returned Turn. The sleep repeats that wait,
 * working out its remaining time anew each round. Separately, an atomic pointer and thread id tell
 * a slice turn which output to serve and on which thread.
 */
#include "platform/wait_loop.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/signals.hpp"
#include "platform/waiting_output.hpp"

namespace boxdot {

Turn waitTurn(std::span<Watch> watches, int timeoutMs, Signals signals) {
  std::array<pollfd, 8> fds{};
  // One of the eight slots is kept for the pipe even when a turn leaves it out: seven watches
  // pass, eight abort.
  if (watches.size() >= fds.size()) std::abort();  // a programming error
  nfds_t count = 0;
  const int pipe = signals == Signals::heeded && timeoutMs != 0 ? signalWakeReadFd() : -1;
  if (pipe >= 0) fds[count++] = {pipe, POLLIN, 0};
  const nfds_t first = count;
  for (Watch& watch : watches) {
    watch.revents = 0;
    fds[count++] = {watch.fd, watch.events, 0};  // poll skips a descriptor of -1
  }
  Turn turn;
  if (::poll(fds.data(), count, timeoutMs) < 0) {
    turn.signalled = errno == EINTR;
    turn.failed = !turn.signalled;
    return turn;
  }
  if (pipe >= 0 && (fds[0].revents & POLLIN) != 0) {
    // Emptied now, or the same bytes would end the next wait at once.
    takeSignalWakeUps();
    turn.signalled = true;
  }
  for (std::size_t i = 0; i < watches.size(); ++i) {
    watches[i].revents = fds[first + i].revents;
    if (watches[i].revents != 0) turn.ready = true;
  }
  return turn;
}

void takeSignalWakeUps() noexcept {
  const int pipe = signalWakeReadFd();
  if (pipe < 0) return;
  std::array<char, 64> drained{};
  while (::read(pipe, drained.data(), drained.size()) > 0) {
  }
}

int millisecondsUntil(std::chrono::steady_clock::time_point when) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now()).count();
  if (left <= 0) return 0;
  // The cap of 1000 seconds keeps the count within an int; a longer wait has to ask again, as
  // sleepUnlessEnded does.
  return left > 1'000'000 ? 1'000'000 : static_cast<int>(left);
}

namespace {

std::atomic<WaitingOutput*> sliceOutput{nullptr};
std::atomic<std::thread::id> sliceThread{};

}  // namespace

void sliceTurn() noexcept {
  WaitingOutput* output = sliceOutput.load();
  if (output != nullptr && std::this_thread::get_id() == sliceThread.load()) {
    output->sendDueOutputQuietly();
  }
}

void setSliceOutput(WaitingOutput* output) noexcept {
  // The thread goes first, so that a slice turn seeing the new pointer also sees its thread.
  sliceThread.store(std::this_thread::get_id());
  sliceOutput.store(output);
}

void clearSliceOutput(WaitingOutput* output) noexcept {
  WaitingOutput* expected = output;
  // If another output has registered since, the exchange fails and leaves that one in place.
  sliceOutput.compare_exchange_strong(expected, nullptr);
}

void sleepUnlessEnded(std::chrono::milliseconds time) noexcept {
  const auto until = std::chrono::steady_clock::now() + time;
  // The handler records the end before it writes to the pipe: an end that
  // comes after this look still ends the turn.
  while (endSignalAsked() == 0) {
    const int left = millisecondsUntil(until);
    if (left == 0) return;
    waitTurn({}, left);
  }
}

}  // namespace boxdot
