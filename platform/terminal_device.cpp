#include "platform/terminal_device.hpp"

#include <fcntl.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/signals.hpp"
#include "platform/terminal_restore.hpp"
#include "platform/wait_loop.hpp"
#include "termination/program_end.hpp"

namespace boxdot {

namespace {

using Clock = ConsoleDevice::Clock;

// The cursor goes back to the terminal's default shape: asking for the
// shape it had would read its answer from behind keys typed ahead, taking
// keys that the shell should get.
constexpr int defaultCursorShape = 0;
// Linux console: cursor back to the default size (its own CSI ? Ps c).
constexpr std::string_view linuxCursorDefault = "\x1b[?0c";
// xterm's title stack (XTWINOPS 22 and 23; 0: icon and window title): the
// title is pushed before it is set, and the one the shell had comes back.
constexpr std::string_view titlePush = "\x1b[22;0t";
constexpr std::string_view titleSet = "\x1b]0;boxdot\x1b\\";  // OSC 0 ... ST
constexpr std::string_view titlePop = "\x1b[23;0t";
// How long a terminal asked to grow has to answer with its new size before
// the size message is drawn: one that grows then never flashes it.
constexpr auto growPatience = std::chrono::milliseconds(150);
// Without the signal handlers (on a test's pty) no SIGWINCH ends that wait:
// the size is looked at this often instead.
constexpr int growLookMs = 10;
// How long the closing pause sleeps between looks at the input queue.
constexpr int pressCheckMs = 10;
// How long a stop waits for a terminal that takes the latest grid slowly.
constexpr int stopPatienceMs = 2000;
// Frames sent unasked (a sheet's progress) come at most 30 a second: the eye
// sees no difference, each carries the latest grid, and a slow link is not
// given what it cannot show in time.
constexpr auto frameGap = std::chrono::microseconds(1'000'000 / 30);

std::pair<int, int> terminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {0, 0};
  return {size.ws_row, size.ws_col};
}

// The Linux console's modifier state, where this is one (TIOCLINUX).
std::optional<unsigned char> modifierState(int fd) {
  char request = TIOCL_GETSHIFTSTATE;
  if (ioctl(fd, TIOCLINUX, &request) != 0) return std::nullopt;
  return static_cast<unsigned char>(request);
}

// A byte that the line discipline took in before raw mode, as it was typed:
// with ICRNL an Enter reached the queue as LF (the program has no use for
// a typed Ctrl-J, so every such LF is taken as Enter), with INLCR as well
// an LF as CR.
char asTyped(char byte, const termios& lineModes) {
  const bool crToLf = (lineModes.c_iflag & ICRNL) != 0 && (lineModes.c_iflag & IGNCR) == 0;
  if (!crToLf) return byte;
  if (byte == '\n') return '\r';
  if (byte == '\r' && (lineModes.c_iflag & INLCR) != 0) return '\n';
  return byte;
}

std::uint8_t eraseCharOf(const termios& modes) {
  const cc_t erase = modes.c_cc[VERASE];
  return erase == _POSIX_VDISABLE ? std::uint8_t{127} : static_cast<std::uint8_t>(erase);
}

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::open(const TerminalDescription& terminal) {
  // The display and keyboard are the controlling terminal, whatever
  // standard input and output are.
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    refuse(Cause::noTerminal,
           std::string("no terminal to run in (/dev/tty: ") + std::strerror(errno) + ")");
  }
  if (!inForeground(fd)) {
    // Raw mode from the background would fight the shell for the terminal.
    ::close(fd);
    refuse(Cause::noTerminal,
           "it runs in the background; start it in the foreground of its terminal");
  }
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    const int error = errno;
    ::close(fd);
    refuse(Cause::noTerminal,
           std::string("cannot read the terminal's modes: ") + std::strerror(error));
  }
  std::unique_ptr<TerminalDevice> device(
      new TerminalDevice(fd, TerminalSettings::fromEnvironment(terminal), saved));
  // Armed before raw mode, so that no moment leaves it unguarded.
  armEmergencyRestore(fd, device->terminal_.outFd(), saved);
  device->armed_ = true;
  device->enterRawMode();
  return device;
}

std::unique_ptr<TerminalDevice> TerminalDevice::adopt(int fd, const TerminalSettings& settings) {
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    const int error = errno;
    ::close(fd);
    refuse(Cause::noTerminal, std::string("not a terminal: ") + std::strerror(error));
  }
  std::unique_ptr<TerminalDevice> device(new TerminalDevice(fd, settings, saved));
  device->enterRawMode();
  return device;
}

TerminalDevice::TerminalDevice(int fd, const TerminalSettings& settings, const termios& saved)
    : terminal_(fd),
      settings_(settings),
      saved_(saved),
      renderer_(RenderOptions{settings.utf8, settings.trueColour, settings.linuxConsole,
                              settings.noColour, settings.backgroundErase}),
      decoder_(eraseCharOf(saved), settings.utf8, settings.keys) {
  setSliceOutput(this);
}

TerminalDevice::~TerminalDevice() {
  clearSliceOutput(this);
  if (!restored_) restore(lastShown_ ? *lastShown_ : ConsoleState{});
  if (armed_) disarmEmergencyRestore();
}

// Raw mode as cfmakeraw makes it: no signals from keys (Ctrl-C, Ctrl-Z and
// Ctrl-\ arrive as bytes), no flow control (Ctrl-S, Ctrl-Q), no literal
// next (Ctrl-V), Enter as CR, no output processing (we send CR LF).
void TerminalDevice::enterRawMode() {
  termios raw = saved_;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (armed_) {
    prepareLeave(ConsoleState{});
    prepareEmergencyResume(raw, enterBytes());
  }
  terminal_.setModes(raw);
  // What is queued now was typed while the line discipline still had the
  // terminal (FIONREAD counts all of it only outside canonical mode).
  cookedLeft_ = terminal_.bytesQueued();
  std::tie(rows_, columns_) = terminalSize(terminal_.fd());
  // Most terminals open a row short of the grid: asked once, at the start,
  // where the request is honoured or ignored whole; where the terminal stays
  // small the size message says what to do.
  const std::string grow = settings_.sizeRequest ? Renderer::growRequest(rows_, columns_) : "";
  writeAll(enterBytes() + grow);
  if (!grow.empty()) growAnswerBy_ = Clock::now() + growPatience;
}

// Sleeps until the terminal asked to grow has the grid's size, or its time
// to answer is over: a resize comes with SIGWINCH, which ends the sleep.
void TerminalDevice::awaitGrowth() {
  while (growAnswerBy_) {
    std::tie(rows_, columns_) = terminalSize(terminal_.fd());
    const bool fits = rows_ >= screenRows && columns_ >= screenColumns;
    if (fits || Clock::now() >= *growAnswerBy_) {
      growAnswerBy_.reset();
      return;
    }
    const int left = millisecondsUntil(*growAnswerBy_);
    terminal_.wait(false, armed_ ? left : std::min(left, growLookMs));
    catchUpOnSignals();
  }
}

// Without the signal handlers no SIGWINCH says the size changed.
void TerminalDevice::lookAtSizeUnasked() {
  const std::pair<int, int> size = terminalSize(terminal_.fd());
  if (size == std::pair{rows_, columns_}) return;
  std::tie(rows_, columns_) = size;
  renderer_.invalidate();
  frameOwed_ = lastShown_.has_value();
}

bool TerminalDevice::tooSmall() {
  awaitGrowth();
  if (!armed_) lookAtSizeUnasked();
  return rows_ > 0 && columns_ > 0 && (rows_ < screenRows || columns_ < screenColumns);
}

// Nothing behind the size message may act on a key the user typed at it,
// expecting an answer: the key is dropped, not kept for the screen that
// shows later. One beep for each burst of them.
TerminalDevice::SizeWait TerminalDevice::waitWhileTooSmall(
    bool wait, std::optional<Clock::time_point> until, int newsFd) {
  bool dropped = false;
  const auto ring = [&] {
    if (!std::exchange(dropped, false) || restored_) return;
    pending_ += '\a';  // BEL
    sendPending(true);
  };
  for (;;) {
    while (auto key = decoder_.take(Clock::now())) {
      if (*key == KeyValue::character(27)) return SizeWait::left;
      dropped = true;
    }
    if (!tooSmall()) return SizeWait::fits;
    if (terminal_.wait(true, 0)) {
      decoder_.feed(readByte(), Clock::now());
      continue;
    }
    repaint();  // the message, at a new size too
    ring();
    if (!wait) return SizeWait::stillSmall;
    // A resize comes with SIGWINCH, which ends the wait; without the signal
    // handlers (a test's pty) the size is looked at now and then.
    int timeout = armed_ ? -1 : growLookMs;
    if (auto deadline = decoder_.deadline()) {
      const int escWait = millisecondsUntil(*deadline);
      timeout = timeout < 0 ? escWait : std::min(timeout, escWait);
    }
    if (until) {
      if (Clock::now() >= *until) return SizeWait::stillSmall;
      const int left = millisecondsUntil(*until);
      timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    bool news = false;
    if (terminal_.wait(true, timeout, newsFd, &news)) decoder_.feed(readByte(), Clock::now());
    if (news) return SizeWait::stillSmall;  // the job's row, kept for when it shows
    catchUpOnSignals();
  }
}

char TerminalDevice::readByte() {
  char byte = 0;
  if (!terminal_.readByte(byte)) terminalGone();  // end of file or EIO
  if (cookedLeft_ > 0) {
    --cookedLeft_;
    byte = asTyped(byte, saved_);
  }
  return byte;
}

// Applies what the signal handlers noted: an end (thrown from here, the
// main flow's safe point), an outside stop asked for (carried out here, with
// the latest grid sent first), a new size, or a resume after a stop. The
// last two mean the terminal's contents are unknown now.
void TerminalDevice::catchUpOnSignals() {
  endIfAsked();
  if (!armed_) return;
  if (takeStopRequest()) {
    stopShowingTheLatest();
    endIfAsked();  // an end that came during the stop's hand-back
  }
  const SignalNews news = takeSignalNews();
  if (news.sizeChanged) std::tie(rows_, columns_) = terminalSize(terminal_.fd());
  if (news.sizeChanged || news.repaintWanted) {
    renderer_.invalidate();
    frameOwed_ = lastShown_.has_value();
  }
  // Back from a stop: the rest of a frame means nothing to a terminal that
  // is repainted in full.
  if (news.repaintWanted) pending_.clear();
}

void TerminalDevice::stopShowingTheLatest() {
  std::string bytes = std::exchange(pending_, {});
  if (!restored_) bytes += takeOwedFrame();
  // In the background the terminal is the shell's.
  if (inForeground(terminal_.fd())) {
    writeWithin(terminal_.outFd(), bytes.data(), bytes.size(), stopPatienceMs);
  }
  stopAsAsked();
}

// A frame is owed wherever the grid or the terminal changed; with none owed
// the terminal already shows the grid.
void TerminalDevice::repaint() {
  if (!lastShown_ || restored_) return;
  sendAll();
}

std::string TerminalDevice::takeOwedFrame() {
  if (!std::exchange(frameOwed_, false) || !lastShown_) return {};
  return renderer_.frame(*lastShown_, rows_, columns_);
}

void TerminalDevice::present(const ConsoleState& screen) {
  if (restored_) return;
  lastShown_ = screen;
  prepareLeave(screen);
  frameOwed_ = true;
  catchUpOnSignals();  // after the grid is taken: a stop shows this one
  // Right after a key with more already typed: the next key comes at once,
  // and this frame goes with the next that is sent.
  if (std::exchange(keysWaiting_, false)) {
    wakeWhenDue();
    return;
  }
  sendLatest();
}

void TerminalDevice::sendLatest() {
  if (!sendPending(false) || !frameOwed_) return;
  awaitGrowth();
  if (!frameDue()) {
    wakeWhenDue();
    return;
  }
  pending_ = takeOwedFrame();
  sendPending(false);
}

bool TerminalDevice::frameDue() const {
  return frameOwed_ && lastShown_ && (!terminal_.hasTimer() || Clock::now() >= nextFrameAt_);
}

void TerminalDevice::wakeWhenDue() {
  if (wakeSetFor_ == nextFrameAt_ || frameDue()) return;
  terminal_.wakeAt(nextFrameAt_);
  wakeSetFor_ = nextFrameAt_;
}

void TerminalDevice::sendAll() {
  awaitGrowth();
  for (;;) {
    sendPending(true);
    if (!frameOwed_) return;
    pending_ = takeOwedFrame();
  }
}

bool TerminalDevice::sendPending(bool wait) {
  if (pending_.empty()) return true;
  const std::size_t sent = wait ? writeAllOf(terminal_.outFd(), pending_)
                                : writeWithin(terminal_.outFd(), pending_.data(), pending_.size(), 0);
  pending_.erase(0, sent);
  if (pending_.empty()) {
    // The gap runs from when the terminal took the frame whole.
    nextFrameAt_ = Clock::now() + frameGap;
    return true;
  }
  // Short of waiting, only a terminal that has gone leaves bytes behind.
  Watch room{terminal_.outFd(), POLLOUT};
  if (wait || (waitTurn({&room, 1}, 0).ready &&
               (room.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)) {
    terminalGone();
  }
  return false;
}

// Readable for a signal's wake-up, or when a deferred frame is due.
int TerminalDevice::signalledFd() const { return terminal_.readyFd(); }

void TerminalDevice::sendDueOutputQuietly() noexcept {
  if (restored_ || growAnswerBy_) return;
  try {
    if (pending_.empty()) {
      if (!frameDue()) return;
      pending_ = takeOwedFrame();
    }
    pending_.erase(0, writeWithin(terminal_.outFd(), pending_.data(), pending_.size(), 0));
    if (pending_.empty()) nextFrameAt_ = Clock::now() + frameGap;
  } catch (const std::bad_alloc&) {
    // The frame stays owed: the main flow's next look sends it.
  }
}

void TerminalDevice::sendWaitingOutput() {
  terminal_.takeWakeUps();
  catchUpOnSignals();
  if (!restored_) sendLatest();
}

// A frame owed but not due yet waits for the timer, not for room.
int TerminalDevice::waitingOutputFd() const {
  const bool waiting = !pending_.empty() || frameDue();
  return waiting && !restored_ ? terminal_.outFd() : -1;
}

// The emergency restore puts the cursor where this grid has it.
// A signal may come while a frame is half out: CAN first
// ends any control sequence the terminal is in the middle of.
void TerminalDevice::prepareLeave(const ConsoleState& screen) {
  if (armed_) prepareEmergencyLeave("\x18" + leaveBytes(screen));
}

KeyValue TerminalDevice::pollKey() { return readKey(false); }

KeyValue TerminalDevice::waitKey() { return readKey(true); }

KeyValue TerminalDevice::waitKeyUntil(Clock::time_point deadline) {
  return readKey(true, deadline);
}

KeyValue TerminalDevice::waitKeyOrNews(Clock::time_point deadline, int newsFd) {
  return readKey(true, deadline, newsFd);
}

// Reads one byte at a time, only as many as the next key needs, so that
// keys not yet asked for stay in the terminal's queue (and reach the shell
// if the program ends first).
// Keys already typed are taken without showing the screen in between: the
// screen is sent whole only before the program would wait (a paste at a
// prompt is one frame, and one beep, per burst).
KeyValue TerminalDevice::readKey(bool wait, std::optional<Clock::time_point> until, int newsFd) {
  for (;;) {
    catchUpOnSignals();
    if (lastShown_ && tooSmall()) {
      const SizeWait size = waitWhileTooSmall(wait, until, newsFd);
      if (size == SizeWait::left) throw LeftTooSmall{rows_, columns_};
      if (size == SizeWait::stillSmall) return {};
      continue;
    }
    if (auto key = decoder_.take(Clock::now())) {
      keysWaiting_ = terminal_.bytesQueued() > 0;
      return *key;
    }
    if (terminal_.wait(true, 0)) {
      decoder_.feed(readByte(), Clock::now());
      continue;
    }
    repaint();
    if (!wait) return {};
    int timeout = -1;  // nothing pending: sleep until a byte or a signal
    if (auto deadline = decoder_.deadline()) timeout = millisecondsUntil(*deadline);
    if (until) {
      if (Clock::now() >= *until) return {};
      const int left = millisecondsUntil(*until);
      timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    bool news = false;
    if (terminal_.wait(true, timeout, newsFd, &news)) decoder_.feed(readByte(), Clock::now());
    if (news) return {};
  }
}

void TerminalDevice::discardTypeAhead() {
  tcflush(terminal_.fd(), TCIFLUSH);
  decoder_.clear();
  cookedLeft_ = 0;
}

// Reads nothing: a key press shows as the input queue growing (FIONREAD),
// and on the Linux console a modifier as a new bit in the shift state.
void TerminalDevice::waitForKeyPress(std::optional<Clock::time_point> deadline) {
  // The pause runs from when its screen is out, however long that took.
  const auto flushing = Clock::now();
  repaint();
  if (deadline) *deadline += Clock::now() - flushing;
  int before = terminal_.bytesQueued();
  std::optional<unsigned char> modifiers = modifierState(terminal_.fd());
  for (;;) {
    catchUpOnSignals();
    if (lastShown_ && tooSmall()) {
      // The pause's time runs only while its screen shows; Esc ends it.
      const auto hidden = Clock::now();
      if (waitWhileTooSmall(true, std::nullopt, -1) == SizeWait::left) return;
      if (deadline) *deadline += Clock::now() - hidden;
      before = terminal_.bytesQueued();
      continue;
    }
    repaint();
    const int now = terminal_.bytesQueued();
    if (now > before) return;
    before = std::min(before, now);
    if (modifiers) {
      const std::optional<unsigned char> held = modifierState(terminal_.fd());
      if (held && (*held & ~*modifiers) != 0) return;
      if (held) modifiers = held;
    }
    int sleep = pressCheckMs;
    if (deadline) {
      if (Clock::now() >= *deadline) return;
      sleep = std::min(sleep, millisecondsUntil(*deadline));
    }
    terminal_.wait(false, sleep);
  }
}

void TerminalDevice::restore(const ConsoleState& screen) {
  if (restored_) return;
  restored_ = true;
  // A signal handler may have handed the terminal back already.
  if (armed_ && handedBack()) return;
  // What the terminal has not shown yet goes first: it ends in the grid's
  // state. The modes are claimed only after the bytes: a signal that comes
  // while they go out still finds the whole restore to do.
  std::string bytes = std::move(pending_);
  bytes += takeOwedFrame();
  terminal_.writeAll(bytes + leaveBytes(screen));
  if (!armed_ || claimHandBack()) terminal_.setModes(saved_);
}

bool TerminalDevice::isSameTerminal(int fd) const {
  struct stat mine{}, theirs{};
  if (fstat(terminal_.fd(), &mine) != 0 || fstat(fd, &theirs) != 0) return false;
  if (S_ISCHR(mine.st_mode) && S_ISCHR(theirs.st_mode) && mine.st_rdev == theirs.st_rdev) {
    return true;
  }
  // /dev/tty has a device number of its own whatever terminal it stands for;
  // the session's terminal is the one tty that tcgetsid answers for.
  if (!isatty(fd)) return false;
  const pid_t session = tcgetsid(fd);
  return session != -1 && session == tcgetsid(terminal_.fd());
}

void TerminalDevice::writeAll(const std::string& bytes) {
  if (!terminal_.writeAll(bytes)) terminalGone();
}

// The renderer's start, the title, and keys as terminfo describes them
// (keypad-transmit mode: st's Delete and Insert send kdch1 and kich1 only so).
std::string TerminalDevice::enterBytes() const {
  std::string bytes = renderer_.enterSequence();
  if (settings_.titleStack) {
    bytes += titlePush;
    bytes += titleSet;
  }
  bytes += settings_.keypadTransmit;
  return bytes;
}

// Gives back what enterBytes() took.
std::string TerminalDevice::leaveBytes(const ConsoleState& screen) const {
  std::string bytes = renderer_.leaveSequence(screen, defaultCursorShape);
  if (settings_.linuxConsole) bytes += linuxCursorDefault;
  bytes += settings_.keypadLocal;
  if (settings_.titleStack) bytes += titlePop;
  return bytes;
}

// Nobody is left to show anything to: the program ends as after a hangup,
// through its one way out, so that the printer is given back and its job
// seen to. Never called from the destructor (restore() writes past it).
void TerminalDevice::terminalGone() {
  restored_ = true;
  pending_.clear();
  frameOwed_ = false;
  if (armed_) markTerminalGone();
  if (!armed_ || claimHandBack()) terminal_.setModes(saved_);
  throw SignalEnd{SIGHUP};
}

}  // namespace boxdot
