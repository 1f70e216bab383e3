#pragma once
// The user's terminal as the console's display and keyboard: raw mode,
// frames written through the renderer, keys read through the decoder, and
// the terminal always handed back, on signals too.

#include <termios.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/key_decoder.hpp"
#include "console/renderer.hpp"
#include "platform/terminal_replies.hpp"

namespace boxdot {

// What the environment says about the terminal.
struct TerminalSettings {
  bool utf8 = true;          // the locale's codeset is UTF-8
  bool trueColour = false;   // COLORTERM is truecolor or 24bit
  bool linuxConsole = false;  // TERM=linux: no DECRQSS, shape given back with CSI ?0c
  // How long start-up waits for the answers to its queries.
  std::chrono::milliseconds replyWait{500};

  // From the locale (LC_CTYPE), COLORTERM and TERM.
  static TerminalSettings fromEnvironment();
};

class TerminalDevice final : public ConsoleDevice {
 public:
  // The controlling terminal (/dev/tty), in raw mode, with the emergency
  // restore armed for signals and std::terminate. nullptr and a reason when
  // there is no terminal or the program runs in the background.
  static std::unique_ptr<TerminalDevice> open(std::string& whyNot);
  // Takes over the open terminal `fd` (and closes it at the end) without
  // arming the signal handlers: for tests on a pseudo-terminal.
  static std::unique_ptr<TerminalDevice> adopt(int fd, const TerminalSettings& settings,
                                               std::string& whyNot);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void present(const ConsoleState& screen) override;
  KeyValue pollKey() override;
  KeyValue waitKey() override;
  void discardTypeAhead() override;
  void waitForKeyPress(std::optional<Clock::time_point> deadline) override;
  void restore(const ConsoleState& screen) override;

  // Whether `fd` is this same terminal (standard output, say).
  bool isSameTerminal(int fd) const;
  // The DECSCUSR code given back at the end (0: the terminal's default).
  int cursorShapeToGiveBack() const { return shapeCode_; }

 private:
  TerminalDevice(int fd, const TerminalSettings& settings, const termios& saved);

  void enterRawMode();
  void askCursorShape();
  int bytesQueued() const;
  void takeByte(char byte);
  bool readByte(char& byte);
  bool inputReady(int timeoutMs);
  void catchUpOnSignals();
  void repaint();
  void writeAll(const std::string& bytes);
  std::string leaveBytes(const ConsoleState& screen) const;
  void prepareEmergencyLeave(const ConsoleState& screen);
  [[noreturn]] void terminalGone();

  int fd_;
  TerminalSettings settings_;
  termios saved_;
  Renderer renderer_;
  KeyDecoder decoder_;
  std::optional<TerminalReplyScanner> replies_;  // until the DA1 answer is in
  std::optional<ConsoleState> lastShown_;
  int rows_ = 0;
  int columns_ = 0;
  int shapeCode_ = 0;
  bool armed_ = false;  // the emergency restore points at this terminal
  bool restored_ = false;
  int wakeRead_ = -1;   // signal handlers write here to end a wait
  int wakeWrite_ = -1;
};

// Hands the armed terminal back using only async-signal-safe calls: the
// prepared bytes (unless `withOutput` is false, as after a hangup) and the
// saved modes. Does nothing the second time or when nothing is armed.
void restoreTerminalInEmergency(bool withOutput) noexcept;

}  // namespace boxdot
