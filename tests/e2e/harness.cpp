// The session: the pseudo-terminal, the child process and the libvterm
// screen they feed are one fixture and change together.

#include "tests/e2e/harness.hpp"
#include "tests/e2e/harness_internal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace boxdot::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// How long one poll of the master may sleep inside a wait, so that the
// child's exit is noticed even when it writes nothing more.
constexpr int pollSliceMs = 20;
// How long the child's output must stay quiet after it ended.
constexpr int exitQuietMs = 100;



// Exit code as a shell shows it: exit(3) gives 3, death by SIGKILL (9) gives 128 + 9 = 137.
int statusFromWait(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

// Reads errno, so call it straight after the call that failed, before another one can overwrite
// it.
void failSetup(const std::string& what) {
  throw std::runtime_error("e2e harness: " + what + ": " + std::strerror(errno));
}

// Both "no PC colour" values are negative, so one test catches them. A background above 7 has no
// place, as its top bit is the blink bit. Example: white (15) on blue (1), blinking, is 15 + 16 +
// 128 = 159, or 9F.
int ScreenCell::attribute() const {
  if (fg < 0 || bg < 0 || bg > 7) return -1;
  return fg + 16 * bg + (blink ? 128 : 0);
}

// Must stay at one address: libvterm gets `this` as the user pointer of its callbacks. Session
// therefore holds it through a unique_ptr.
struct Session::State {
  Options options;
  pid_t pid = -1;
  int master = -1;
  // Kept open so that the input queue outlives the child (inputLeftOver)
  // and the master never reads EIO.
  int slave = -1;
  termios modesAtStart{};
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  std::string output;
  std::string repliesToSend;  // the terminal's answers to queries
  // Empty until the child has been reaped. Once it is set the pid may belong to another process,
  // so nothing may signal or wait for it any more.
  std::optional<int> exitStatus;
  bool drainedAfterExit = false;
  Clock::time_point paceChecked = Clock::now();
  // Bytes the paced reader may still take. Fractions are kept between calls, so that a slow pace
  // adds up to whole bytes.
  double readCredit = 0;
  bool cursorVisible = true;
  bool cursorBlink = true;
  int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
  int bells = 0;

  // Remembers the cursor properties as libvterm announces them; cursor() answers from these
  // fields.
  static int onTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<State*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: self->cursorVisible = value->boolean != 0; break;
      case VTERM_PROP_CURSORBLINK: self->cursorBlink = value->boolean != 0; break;
      case VTERM_PROP_CURSORSHAPE: self->cursorShape = value->number; break;
      default: break;
    }
    return 1;
  }
  static int onBell(void* user) {
    ++static_cast<State*>(user)->bells;
    return 1;
  }
  // Runs inside vterm_input_write(), so it only queues the bytes; sendReplies() writes them once
  // the parser has returned.
  static void onOutput(const char* bytes, std::size_t length, void* user) {
    static_cast<State*>(user)->repliesToSend.append(bytes, length);
  }

  void startTerminal() {
    vt = vterm_new(options.rows, options.columns);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &State::onOutput, this);
    screen = vterm_obtain_screen(vt);
    // Static because libvterm keeps the pointer, not a copy. Sessions can share the table, as the
    // user pointer tells them apart.
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = &State::onTermProp;
    callbacks.bell = &State::onBell;
    vterm_screen_set_callbacks(screen, &callbacks, this);
    // Comes after the callbacks are set, so that the cursor properties announced by the reset
    // reach onTermProp().
    vterm_screen_reset(screen, 1);
    if (options.cursorShape != 0) {
      // Goes through the parser like a program's own sequence, so onTermProp() records it too: 4
      // becomes ESC [ 4 q, a steady underline.
      const std::string shape = "\x1b[" + std::to_string(options.cursorShape) + " q";
      vterm_input_write(vt, shape.data(), shape.size());
    }
  }

  void startChild() {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) failSetup("openpty");
    // The started program must not keep a copy of the master: with one still open, closing ours in
    // hangUp() would not hang up the terminal.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // drain() reads until nothing is left and send() has to notice a full input queue; both rely
    // on EAGAIN instead of blocking.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // Taken before the child exists, so these are the modes it should be compared with at its end.
    tcgetattr(slave, &modesAtStart);
    // Typed before the program starts: waits in the line discipline.
    if (!options.typedAhead.empty()) {
      const ssize_t n = ::write(master, options.typedAhead.data(), options.typedAhead.size());
      if (n != static_cast<ssize_t>(options.typedAhead.size())) failSetup("typing ahead");
    }

    pid = spawnChild(options, slave);
  }

  void reapIfEnded() {
    if (exitStatus || pid <= 0) return;
    int status = 0;
    // WNOHANG returns 0 while the child runs, which leaves exitStatus empty.
    if (waitpid(pid, &status, WNOHANG) == pid) exitStatus = statusFromWait(status);
  }

  void sendReplies() {
    while (!repliesToSend.empty()) {
      const ssize_t n = ::write(master, repliesToSend.data(), repliesToSend.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return;  // EAGAIN: the next pump tries again
      }
      // A short write drops only what was taken; the rest stays queued in order.
      repliesToSend.erase(0, static_cast<std::size_t>(n));
    }
  }

  // How many bytes the terminal may read now at its pace: what the time
  // since the last read allows, up to a tenth of a second's worth.
  std::size_t readAllowance() {
    if (options.readPace <= 0) return std::numeric_limits<std::size_t>::max();
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - paceChecked).count();
    paceChecked = now;
    // At least 1, or a pace below 10 bytes a second could never save up a whole byte. Example: at
    // 1000 a second the burst is 100, and 50 ms of waiting adds 50 bytes of credit.
    const double burst = std::max(1.0, options.readPace / 10.0);
    readCredit = std::min(burst, readCredit + seconds * options.readPace);
    return static_cast<std::size_t>(readCredit);
  }

  // Reads what the child wrote, feeding the terminal. True if any came.
  bool drain() {
    bool any = false;
    std::array<char, 65536> buffer{};
    for (;;) {
      const std::size_t allowed = std::min(buffer.size(), readAllowance());
      if (allowed == 0) break;
      const ssize_t n = ::read(master, buffer.data(), allowed);
      // EAGAIN is the usual way out: everything written so far has been read.
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        break;
      }
      any = true;
      const auto length = static_cast<std::size_t>(n);
      if (options.readPace > 0) readCredit -= static_cast<double>(length);
      output.append(buffer.data(), length);
      vterm_input_write(vt, buffer.data(), length);
      // Inside the loop, so that a child waiting for the answer to a query gets it even while more
      // output follows.
      sendReplies();
    }
    // Also when nothing was read: replies may be left from a time when the input queue was full.
    sendReplies();
    return any;
  }

  // The pty hands the child's last bytes on a moment after it wrote them:
  // read until nothing more has come for a while.
  void drainAfterExit() {
    if (drainedAfterExit) return;
    while (pumpFor(exitQuietMs)) {
    }
    // Later waits on an ended child then skip the quiet time.
    drainedAfterExit = true;
  }

  // Waits up to `ms` for output (or room for replies), then drains.
  bool pumpFor(int ms) {
    // Sleeps without watching the master: with unread output there, poll would return at once and
    // the wait would spin until credit has grown.
    if (readAllowance() == 0) {  // a slow reader: nothing more is read yet
      ::poll(nullptr, 0, std::min(ms, 10));
      reapIfEnded();
      return false;
    }
    pollfd fd{master, POLLIN, 0};
    // Asked for only when needed, since a master with room to write would end every poll
    // immediately.
    if (!repliesToSend.empty()) fd.events |= POLLOUT;
    const int ready = ::poll(&fd, 1, ms);
    bool any = false;
    if (ready > 0) any = drain();
    // Checked after each poll because the child's exit does not wake it: our own open slave keeps
    // the master from reporting a hangup.
    reapIfEnded();
    return any;
  }
};

Session::Session(Options options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
  state_->startTerminal();
  state_->startChild();
}

Session::~Session() {
  if (state_->pid > 0 && !state_->exitStatus) {
    ::kill(state_->pid, SIGKILL);
    int status = 0;
    // May block, but SIGKILL cannot be caught, and the wait leaves no zombie behind.
    waitpid(state_->pid, &status, 0);
  }
  if (state_->master >= 0) ::close(state_->master);
  if (state_->slave >= 0) ::close(state_->slave);
  if (state_->vt != nullptr) vterm_free(state_->vt);
}

void Session::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(state_->master, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      ADD_FAILURE() << "writing to the terminal: " << std::strerror(errno);
      return;
    }
    // The input queue is full: let the child run (and write) meanwhile.
    state_->pumpFor(pollSliceMs);
    // With the queue full and the child gone, nobody would make room, so the loop would not end.
    if (state_->exitStatus) {
      ADD_FAILURE() << "the program ended with keys still to type";
      return;
    }
  }
  state_->drain();
}

void Session::waitUntilRaw(std::chrono::milliseconds timeout) {
  const bool raw = waitUntil(
      [](const Session& s) {
        const termios t = s.modes();
        return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0;
      },
      timeout);
  if (!raw) ADD_FAILURE() << "the program did not switch the terminal to raw mode\n" << screenText();
}

bool Session::waitUntil(const std::function<bool(const Session&)>& done,
                        std::chrono::milliseconds timeout) {
  // The condition is tested before the deadline, so even a zero timeout gets one look.
  const auto end = Clock::now() + timeout;
  for (;;) {
    state_->drain();
    state_->reapIfEnded();
    if (done(*this)) return true;
    if (state_->exitStatus) {
      state_->drainAfterExit();
      // The last bytes may only now have completed the screen, hence a second look.
      return done(*this);
    }
    if (Clock::now() >= end) return false;
    state_->pumpFor(pollSliceMs);
  }
}

bool Session::waitForText(int row, int column, std::string_view utf8,
                          std::chrono::milliseconds timeout) {
  const std::vector<std::string> wanted = splitUtf8(utf8);
  return waitUntil(
      [&](const Session& s) {
        for (std::size_t i = 0; i < wanted.size(); ++i) {
          const int c = column + static_cast<int>(i);
          // One element per cell: two glyphs at column 9 are compared with cells 9 and 10. Text
          // running past the right edge does not match.
          if (c > s.columns() || s.cell(row, c).glyph != wanted[i]) return false;
        }
        return true;
      },
      timeout);
}

bool Session::waitForTextAnywhere(std::string_view utf8, std::chrono::milliseconds timeout) {
  // Rows are joined by '\n', so text that wraps onto the next row is not found as one piece.
  return waitUntil(
      [&](const Session& s) { return s.screenText().find(utf8) != std::string::npos; }, timeout);
}

void Session::pump() {
  state_->drain();
  state_->reapIfEnded();
}

void Session::settle(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  // The first look that found it waiting, since when nothing was written.
  auto waitingSince = Clock::time_point::max();
  for (bool wrote = state_->drain();; wrote = state_->pumpFor(pollSliceMs)) {
    state_->reapIfEnded();
    if (state_->exitStatus) {
      state_->drainAfterExit();
      return;
    }
    const auto now = Clock::now();
    const SleepInfo sleep = sleepOf(state_->pid);
    // Output or a busy child starts the count again. With a limit of 0 the second quiet look
    // returns; with 100 ms it takes looks 20 ms apart until 100 ms have passed.
    if (wrote || !sleep.waiting) {
      waitingSince = Clock::time_point::max();
    } else if (waitingSince == Clock::time_point::max()) {
      waitingSince = now;
    } else if (now - waitingSince >= sleep.shortLimit) {
      return;
    }
    if (now >= end) {
      ADD_FAILURE() << "the program did not come to wait for input\n" << screenText();
      return;
    }
  }
}

ScreenCell Session::cell(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(state_->screen, VTermPos{row - 1, column - 1}, &raw);
  ScreenCell cell;
  // libvterm marks the right half of a double-width character with -1; it reads as a blank.
  if (raw.chars[0] == 0 || raw.chars[0] == static_cast<std::uint32_t>(-1)) {
    cell.glyph = " ";
  } else {
    // The base character comes first, then any combining ones, up to a zero.
    for (std::uint32_t c : raw.chars) {
      if (c == 0) break;
      appendUtf8(cell.glyph, c);
    }
  }
  cell.fg = pcColour(raw.fg, VTERM_COLOR_IS_DEFAULT_FG(&raw.fg));
  cell.bg = pcColour(raw.bg, VTERM_COLOR_IS_DEFAULT_BG(&raw.bg));
  cell.blink = raw.attrs.blink != 0;
  cell.bold = raw.attrs.bold != 0;
  return cell;
}

std::string Session::rowText(int row) const {
  std::string text;
  for (int c = 1; c <= columns(); ++c) text += cell(row, c).glyph;
  return text;
}

std::string Session::screenText() const {
  std::string text;
  for (int r = 1; r <= rows(); ++r) {
    text += rowText(r);
    text += '\n';
  }
  return text;
}

CursorInfo Session::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(state_->vt), &pos);
  CursorInfo info;
  info.row = pos.row + 1;
  info.column = pos.col + 1;
  info.visible = state_->cursorVisible;
  // DECSCUSR codes come in pairs, blinking then steady: a steady underline is 3 + 1 = 4.
  const int steady = state_->cursorBlink ? 0 : 1;
  switch (state_->cursorShape) {
    case VTERM_PROP_CURSORSHAPE_UNDERLINE: info.shape = 3 + steady; break;
    case VTERM_PROP_CURSORSHAPE_BAR_LEFT: info.shape = 5 + steady; break;
    default: info.shape = 1 + steady; break;
  }
  return info;
}

int Session::rows() const {
  int rows = 0, columns = 0;
  vterm_get_size(state_->vt, &rows, &columns);
  return rows;
}

int Session::columns() const {
  int rows = 0, columns = 0;
  vterm_get_size(state_->vt, &rows, &columns);
  return columns;
}

int Session::waitForExit(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  // Pumps while waiting, because a child blocked on a full terminal could not end. A timeout
  // leaves it running, so the call can be repeated.
  while (!state_->exitStatus) {
    if (Clock::now() >= end) return -1;
    state_->pumpFor(pollSliceMs);
  }
  state_->drainAfterExit();
  return *state_->exitStatus;
}

bool Session::exited() const { return state_->exitStatus.has_value(); }

void Session::signal(int signalNumber) {
  if (!state_->exitStatus) ::kill(state_->pid, signalNumber);
}

termios Session::modes() const {
  termios t{};
  // Modes belong to the terminal, not to a descriptor, so our slave shows what the child set.
  tcgetattr(state_->slave, &t);
  return t;
}

termios Session::modesAtStart() const { return state_->modesAtStart; }

std::string Session::inputLeftOver() {
  // Non-canonical for a moment, so that a partial line can be read too;
  // TCSANOW keeps what is queued.
  termios saved{};
  tcgetattr(state_->slave, &saved);
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // With both at 0 a read of an empty queue returns 0 at once, which ends the loop below.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(state_->slave, TCSANOW, &raw);
  std::string left;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t n = ::read(state_->slave, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    left.append(buffer.data(), static_cast<std::size_t>(n));
  }
  // Put back so that modes() still shows what the child left.
  tcsetattr(state_->slave, TCSANOW, &saved);
  return left;
}

void Session::holdOutput(bool held) { tcflow(state_->slave, held ? TCOOFF : TCOON); }

void Session::hangUp() {
  // Closing the master discards unread output, so it is taken in first.
  state_->drain();
  ::close(state_->master);
  // Keeps the destructor from closing it twice. poll ignores a negative descriptor, so later waits
  // just sleep and still reap the child.
  state_->master = -1;
}

void Session::resize(int rows, int columns) {
  // What was written for the old size is laid out at that size. The screen then changes before the
  // ioctl, so that the redraw after SIGWINCH meets the new one.
  state_->drain();
  vterm_set_size(state_->vt, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(state_->master, TIOCSWINSZ, &size);
}

// Refers to the live string, which grows with each pump; copy it to compare before and after.
const std::string& Session::output() const { return state_->output; }

int Session::bells() const { return state_->bells; }

pid_t Session::pid() const { return state_->pid; }

}  // namespace boxdot::e2e
