#pragma once
// The user's terminal as the console's display and keyboard: raw mode,
// frames written through the renderer, keys read through the decoder, and
// the terminal always handed back, on signals too.

#include <termios.h>

#include <memory>
#include <optional>
#include <string>

#include "console/screen/console.hpp"
#include "console/vt/key_decoder.hpp"
#include "console/vt/renderer.hpp"
#include "platform/terminal_descriptor.hpp"
#include "platform/terminal_settings.hpp"
#include "platform/waiting_output.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

// Frames go out without blocking: while the terminal has not taken the last
// one, later grids are not queued behind it; once it takes more it gets the
// difference between what it will show and the grid as it is then. Frames
// are paced: the next goes out no sooner than a frame gap after the terminal
// took the last one whole, so a terminal that takes less than it is given
// gets fewer frames, each with the latest grid, and a deferred frame goes
// out at its time even while the printer makes the program wait. Every
// wait for the user first sends everything, so what the user sees when asked
// is the grid.
class TerminalDevice final : public ConsoleDevice, public WaitingOutput {
 public:
  // The controlling terminal (/dev/tty), in raw mode, with the emergency
  // restore armed for signals and std::terminate. Refuses (Cause::noTerminal,
  // with the reason) when there is no terminal or the program runs in the
  // background. `terminal`: what terminfo says of TERM, read once.
  static std::unique_ptr<TerminalDevice> open(const TerminalDescription& terminal);
  // Takes over the open terminal `fd` (and closes it at the end) without
  // arming the signal handlers: for tests on a pseudo-terminal. Refuses a
  // descriptor that is no terminal.
  static std::unique_ptr<TerminalDevice> adopt(int fd, const TerminalSettings& settings);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void present(const ConsoleState& screen) override;
  KeyValue pollKey() override;
  KeyValue waitKey() override;
  KeyValue waitKeyUntil(Clock::time_point deadline) override;
  KeyValue waitKeyOrNews(Clock::time_point deadline, int newsFd) override;
  void discardTypeAhead() override;
  void waitForKeyPress(std::optional<Clock::time_point> deadline) override;
  void restore(const ConsoleState& screen) override;

  int waitingOutputFd() const override;
  int signalledFd() const override;
  void sendWaitingOutput() override;
  void sendDueOutputQuietly() noexcept override;

  // Whether `fd` is this same terminal (standard output, say).
  bool isSameTerminal(int fd) const;

 private:
  TerminalDevice(int fd, const TerminalSettings& settings, const termios& saved);

  void enterRawMode();
  // The one read loop: without `wait`, a null key once nothing is queued;
  // with `until`, a null key once that has passed.
  KeyValue readKey(bool wait, std::optional<Clock::time_point> until = std::nullopt,
                   int newsFd = -1);
  char readByte();
  void catchUpOnSignals();
  // An outside stop: the latest grid goes out first, so that it is what the
  // screen shows under the shell's prompt.
  void stopShowingTheLatest();
  void repaint();
  void awaitGrowth();
  // Whether the terminal, its size known, is smaller than the grid: it shows
  // the size message, and the screens behind it wait.
  bool tooSmall();
  void lookAtSizeUnasked();
  enum class SizeWait { fits, left, stillSmall };
  // While the terminal is too small, keys typed are taken and dropped with a
  // beep, and Esc leaves (`left`); `fits` once it is large enough again;
  // `stillSmall` without `wait` once nothing more is typed, once `until`
  // has passed, or once `newsFd` (-1: none) is readable.
  SizeWait waitWhileTooSmall(bool wait, std::optional<Clock::time_point> until, int newsFd);
  // The frame owed, if any: what the terminal will show, brought to the grid.
  std::string takeOwedFrame();
  // Without waiting: what is pending, then the latest grid once it all went.
  void sendLatest();
  // Waiting as long as it takes: until the terminal has the latest grid.
  void sendAll();
  // Writes what is pending; true when nothing is left.
  bool sendPending(bool wait);
  // Whether a frame is owed and its time has come.
  bool frameDue() const;
  // Sets the descriptor's timer for the frame owed, where it must wait.
  void wakeWhenDue();
  void writeAll(const std::string& bytes);
  std::string enterBytes() const;
  std::string leaveBytes(const ConsoleState& screen) const;
  void prepareLeave(const ConsoleState& screen);
  [[noreturn]] void terminalGone();

  TerminalDescriptor terminal_;
  TerminalSettings settings_;
  termios saved_;
  Renderer renderer_;
  KeyDecoder decoder_;
  std::optional<ConsoleState> lastShown_;  // the latest grid presented
  std::string pending_;      // bytes the terminal has not taken yet
  bool frameOwed_ = false;   // lastShown_ is newer than the frames made
  bool keysWaiting_ = false;  // the last key came with more already typed
  Clock::time_point nextFrameAt_{};  // no frame is sent unasked before this
  Clock::time_point wakeSetFor_{};   // when the descriptor's timer rings
  int rows_ = 0;
  int columns_ = 0;
  int cookedLeft_ = 0;  // bytes still queued from before raw mode
  // Asked to grow: no frame before the new size comes or this has passed.
  std::optional<Clock::time_point> growAnswerBy_;
  bool armed_ = false;  // the emergency restore points at this terminal
  bool restored_ = false;
};

}  // namespace boxdot
