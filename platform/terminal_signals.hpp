#pragma once
// The terminal handed back whatever ends the program: fatal signals,
// std::terminate, a stop (SIGTSTP) and the continue after it. What the
// handlers write is prepared ahead, since they may use only async-signal-safe
// calls.

#include <termios.h>

#include <string_view>

namespace boxdot {

// Points the emergency restore at terminal `fd` (its modes; bytes go to
// `outFd`, best non-blocking), to put back `saved`, and installs the
// handlers. Signals that the main flow must hear of are written to `wakeFd`
// (-1: none).
void armEmergencyRestore(int fd, int outFd, const termios& saved, int wakeFd);
// The terminal is closing: the handlers leave it alone from now on.
void disarmEmergencyRestore();
// Only the fatal signals and std::terminate, for a run without the terminal
// (a sheet from the command line): they give back what is registered
// before the process ends.
void guardPrinterWithoutTerminal();
// Something besides the terminal that the emergency restore gives back (the
// printer device's settings). Async-signal-safe, never blocking; registered
// once by its owner, up to a handful of them.
using EmergencyRestore = void (*)() noexcept;
void registerEmergencyRestore(EmergencyRestore restore);

// The bytes that hand the terminal back as the grid now stands (cursor
// position, shape and visibility, colours); at most 512 bytes are kept.
void prepareEmergencyLeave(std::string_view bytes);
// What a resume after a stop sets and writes: raw mode and the terminal's
// start-up sequence.
void prepareEmergencyResume(const termios& raw, std::string_view enter);

// Hands the armed terminal back using only async-signal-safe calls: the
// prepared bytes (unless `withOutput` is false, as after a hangup) and the
// saved modes; and whatever else is registered. Does nothing the second
// time or when nothing is armed.
void restoreTerminalInEmergency(bool withOutput) noexcept;
// Claims the final hand-back of the modes for the caller; false when a
// handler (or an earlier call) has done it already.
bool claimHandBack() noexcept;
bool handedBack() noexcept;

// An outside stop (SIGTSTP) waits for the main flow, which shows the latest
// grid first: true once for each stop asked for, and from then on the
// caller must call stopAsAsked(). After a short while without that, the
// handlers stop the program themselves, as a stop from the background does.
bool takeStopRequest() noexcept;
// Hands the terminal back (leave bytes, modes) and stops; returns once
// continued, with a repaint wanted when back in the foreground.
void stopAsAsked() noexcept;

// What happened since the last look: a new window size, or a resume from a
// stop; either way the terminal's contents are unknown now.
struct SignalNews {
  bool sizeChanged = false;
  bool repaintWanted = false;
};
SignalNews takeSignalNews() noexcept;

// Ends the process as a hangup would, after the modes are back.
[[noreturn]] void endAsHangup() noexcept;

}  // namespace boxdot
