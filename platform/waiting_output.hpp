#pragma once
// The terminal's output kept going while the printer makes the program
// wait, so that the screen shows where the sheet stands however slow the
// printer is. The printer device watches these descriptors beside its own.

namespace boxdot {

class WaitingOutput {
 public:
  virtual ~WaitingOutput() = default;
  // The terminal's descriptor, to watch for room, while bytes or a frame
  // that is due wait to go out; -1 when nothing waits (a paced frame not yet
  // due included, so the wait does not spin on a writable terminal).
  virtual int waitingOutputFd() const = 0;
  // Becomes readable when a signal (an end, a stop, a resize) needs handling
  // or a paced frame falls due; -1 when neither can happen.
  virtual int signalledFd() const = 0;
  // Handles what the signals asked for, then writes what the terminal takes
  // now, without waiting.
  virtual void sendWaitingOutput() = 0;
  // For a wait that cannot take the loop's turn (one inside libcups): the
  // frame that is due, as far as the terminal takes it now; the signals are
  // left to the main flow's next safe point and a terminal that has gone to
  // its next write, so nothing is thrown.
  virtual void sendDueOutputQuietly() noexcept = 0;
};

}  // namespace boxdot
