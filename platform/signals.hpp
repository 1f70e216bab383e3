#pragma once
// Every signal of the process, handled in one place. An end that a signal
// asks for (SIGTERM, SIGHUP, SIGINT, SIGQUIT) is carried out by the main
// flow at its next safe point, so that everything unwinds: the terminal and
// the printer are handed back, a spooler job is seen to. A second end
// signal only hurries the first. A crash, or a main flow that does not come
// to a safe point within a second of the first end, ends the process at
// once, after the emergency restores that the terminal and the printer
// device registered. Each handler runs with every other handled signal
// blocked, so none interrupts another.
//
// Signals belong to the main thread: any other thread starts with every
// handled signal blocked (HandledSignalsBlocked around its start), so the
// kernel never hands one to it, and the main flow's own blocking of them
// holds for the whole process.

#include <signal.h>

#include <chrono>

namespace boxdot {

// While it lives, the calling thread has every handled signal blocked; a
// thread started meanwhile keeps them blocked for good.
class HandledSignalsBlocked {
 public:
  HandledSignalsBlocked() noexcept;
  ~HandledSignalsBlocked();
  HandledSignalsBlocked(const HandledSignalsBlocked&) = delete;
  HandledSignalsBlocked& operator=(const HandledSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Once, at the start: the handlers, and a closed pipe failing the write
// (EPIPE) instead of ending the process.
void takeOverSignals();

// Something that must be given back when the process ends at once (the
// terminal's modes, the printer device's settings). Async-signal-safe, never
// blocking, harmless the second time; registered once by its owner, up to a
// handful of them.
using EmergencyRestore = void (*)() noexcept;
void registerEmergencyRestore(EmergencyRestore restore);
// Runs every registered restore. Async-signal-safe.
void runEmergencyRestores() noexcept;

// The reading end of the pipe that the handlers write to, so that the main
// flow's wait (wait_loop.hpp) ends; made at the first call, from the main
// flow. -1 when the system gives no pipe.
int signalWakeReadFd() noexcept;

// The end signal that has come, or 0.
int endSignalAsked() noexcept;
// The main flow's safe point: throws SignalEnd when an end signal has come.
void endIfAsked();
// Ends the process as `signalNumber` would with its default action, once
// the main flow has handed everything back.
[[noreturn]] void endAsSignal(int signalNumber) noexcept;

// What a stop and a continue do to the terminal, registered by the terminal
// while it is armed; each async-signal-safe.
struct StopHooks {
  // The main flow can show the latest grid before the stop (the terminal is
  // ours and in the foreground).
  bool (*mainFlowShows)() noexcept = nullptr;
  // Hands the terminal back for the stop.
  void (*handBack)() noexcept = nullptr;
  // Continued: takes the terminal again (a repaint wanted with noteRepaintWanted).
  void (*resume)() noexcept = nullptr;
};
// Null hooks: no terminal; a stop then stops at once.
void setStopHooks(const StopHooks& hooks) noexcept;

// An outside stop (SIGTSTP) waits for the main flow, which shows the latest
// grid first: true once for each stop asked for, and from then on the
// caller must call stopAsAsked(). After a short while without that, the
// handlers stop the program themselves, as a stop from the background does.
bool takeStopRequest() noexcept;
// Hands the terminal back and stops; returns once continued. An end asked
// for meanwhile is not held up by a stop: it returns at once.
void stopAsAsked() noexcept;

// What happened since the last look: a new window size, or a resume from a
// stop; either way the terminal's contents are unknown now.
struct SignalNews {
  bool sizeChanged = false;
  bool repaintWanted = false;
};
SignalNews takeSignalNews() noexcept;
// For the resume hook. Async-signal-safe.
void noteRepaintWanted() noexcept;

}  // namespace boxdot
