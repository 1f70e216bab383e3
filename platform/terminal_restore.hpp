#pragma once
// The terminal's part of the emergency restore, and what a stop and the
// continue after it do to the terminal: registered with the signal module
// while the terminal is armed. What the handlers write is prepared ahead,
// since they may use only async-signal-safe calls.

#include <termios.h>

#include <string_view>

namespace boxdot {

// Points the emergency restore at terminal `fd` (its modes; bytes go to
// `outFd`, best non-blocking), to put back `saved`, and registers it with
// the signal module (taking the process's signals over, if not yet done).
void armEmergencyRestore(int fd, int outFd, const termios& saved);
// The terminal is closing: the handlers leave it alone from now on.
void disarmEmergencyRestore();

// The bytes that hand the terminal back as the grid now stands (cursor
// position, shape and visibility, colours); at most 512 bytes are kept.
void prepareEmergencyLeave(std::string_view bytes);
// What a resume after a stop sets and writes: raw mode and the terminal's
// start-up sequence.
void prepareEmergencyResume(const termios& raw, std::string_view enter);
// The terminal has gone (a hangup): no bytes for it from now on.
void markTerminalGone() noexcept;

// Claims the final hand-back of the modes for the caller; false when a
// handler (or an earlier call) has done it already.
bool claimHandBack() noexcept;
bool handedBack() noexcept;

}  // namespace boxdot
