#pragma once
// Output that goes on while the program waits for something else: the
// terminal's frames while the printer makes it wait, so that the screen
// shows where the sheet stands however slow the printer is.

namespace boxdot {

class WaitingOutput {
 public:
  virtual ~WaitingOutput() = default;
  // The descriptor to watch for room while output waits; -1 when none waits.
  virtual int waitingOutputFd() const = 0;
  // Readable when a signal wants the output seen to (a stop, a resize); -1
  // for none.
  virtual int signalledFd() const = 0;
  // Sees to what signals asked for, then sends what the descriptor takes
  // now, without waiting.
  virtual void sendWaitingOutput() = 0;
};

}  // namespace boxdot
