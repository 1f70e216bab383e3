#pragma once
// The one wait of the program. Every blocking wait, the main flow's and
// the job follower's thread's, is a turn of it: poll() on what the waiter
// names (the terminal's input, room for its output, a printer device, a
// frame's timer, the follower's stop) beside the signals' self-pipe, until
// one of them is ready, a signal handler wrote to the pipe, or the
// deadline passes. Handlers only record what came and wake the loop; the
// waiter sees to what they recorded after its turn. The emergency restore,
// which runs inside a handler, writes with a wait of its own
// (writeWithin): a handler cannot take the loop's turn.

#include <poll.h>

#include <chrono>
#include <span>

namespace boxdot {

class WaitingOutput;

struct Watch {
  int fd = -1;  // -1: nothing to watch
  short events = 0;
  short revents = 0;  // what the turn found
};

struct Turn {
  bool ready = false;      // a watched descriptor is ready: its revents say how
  bool signalled = false;  // a signal came: see to what it recorded
  bool failed = false;     // poll() itself failed (not for a signal)
};

// Whether a turn wakes for signals: a thread other than the main one takes
// none and leaves the pipe to the main flow.
enum class Signals { heeded, leftToTheMainThread };

// One turn: waits up to `timeoutMs` (-1: without limit), for at most seven
// watches. A look (0) leaves the signals' wake-ups for the next wait, so
// that a signal that came just before it still ends that wait.
Turn waitTurn(std::span<Watch> watches, int timeoutMs, Signals signals = Signals::heeded);
// Takes the signals' wake-ups that came, without waiting: before looking at
// what the handlers recorded, where no turn woke for them.
void takeSignalWakeUps() noexcept;
// Milliseconds from now to `when`, rounded up, 0 once it has passed.
int millisecondsUntil(std::chrono::steady_clock::time_point when);

// The one non-blocking turn a wait that the loop cannot see takes each
// slice (libcups calls back once a slice from inside its waits): the
// terminal's frame that is due goes out (WaitingOutput::sendDueOutputQuietly).
// Only on the thread that registered the terminal; never throws.
void sliceTurn() noexcept;
// The terminal whose frames sliceTurn keeps going; null: none. Registered
// by the terminal, from the main flow, while it lives.
void setSliceOutput(WaitingOutput* output) noexcept;
void clearSliceOutput(WaitingOutput* output) noexcept;

// Waits `time`, or less when an end signal comes (or has come already).
void sleepUnlessEnded(std::chrono::milliseconds time) noexcept;

}  // namespace boxdot
