// One file on purpose: the pseudo-terminal, the child process and the
// libvterm screen they feed are one fixture and change together.

#include "tests/e2e/harness.hpp"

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

// Runs a program on a pseudo-terminal and plays the user in front of it, so that tests can type
// keys and compare what stands on the screen. Bytes the child writes are read from the master,
// kept raw in `output` and fed to a libvterm screen; the emulator's answers to queries go back by
// the same master. All of it happens in the caller's thread: the screen moves on only while a
// Session call drains or pumps. The waits are built on `pumpFor`, which also notices the child's
// end, and `settle` asks /proc whether the child is asleep waiting for input. The free functions
// at the end compare text and colours and describe each difference.
extern char** environ;

namespace boxdot::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// How long one poll of the master may sleep inside a wait, so that the
// child's exit is noticed even when it writes nothing more.
constexpr int pollSliceMs = 20;
// How long the child's output must stay quiet after it ended.
constexpr int exitQuietMs = 100;

// Appends the text of errno, so it has to be called straight after the failing call, before
// anything else can change errno.
[[noreturn]] void failSetup(const std::string& what) {
  throw std::runtime_error("e2e harness: " + what + ": " + std::strerror(errno));
}

// ANSI colour order (SGR 30-37) to the PC's (blue is bit 0, red bit 2).
constexpr std::array<int, 8> pcFromAnsi{0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int red, green, blue;
};
// The PC text palette, for terminals driven with 24-bit colour.
constexpr std::array<Rgb, 16> pcPalette{{{0, 0, 0},
                                         {0, 0, 170},
                                         {0, 170, 0},
                                         {0, 170, 170},
                                         {170, 0, 0},
                                         {170, 0, 170},
                                         {170, 85, 0},
                                         {170, 170, 170},
                                         {85, 85, 85},
                                         {85, 85, 255},
                                         {85, 255, 85},
                                         {85, 255, 255},
                                         {255, 85, 85},
                                         {255, 85, 255},
                                         {255, 255, 85},
                                         {255, 255, 255}}};

// Gives a PC colour number from 0 to 15, or one of the two special values for a default colour and
// for one outside the palette. The default is tested first because a cell in the default colour
// still carries an ordinary colour value.
int pcColour(const VTermColor& colour, bool isDefault) {
  if (isDefault) return defaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    const int index = colour.indexed.idx;
    // The low three bits are reordered and the bright half is kept: index 12 gives pcFromAnsi[4] =
    // 1, plus 8, so 9.
    if (index < 16) return pcFromAnsi[static_cast<std::size_t>(index % 8)] + (index >= 8 ? 8 : 0);
    return otherColour;
  }
  for (std::size_t i = 0; i < pcPalette.size(); ++i) {
    // Only an exact match counts. 170, 85, 0 is colour 6, while 170, 170, 0 matches no entry and
    // comes out as otherColour.
    if (pcPalette[i].red == colour.rgb.red && pcPalette[i].green == colour.rgb.green &&
        pcPalette[i].blue == colour.rgb.blue) {
      return static_cast<int>(i);
    }
  }
  return otherColour;
}

// The branches are the UTF-8 lengths of one to four bytes. U+2554, a box corner, takes the third
// branch and becomes E2 95 94.
void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Splits UTF-8 into one string per character (a malformed byte stands alone).
std::vector<std::string> splitUtf8(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text would reach past it; its lead byte then goes out
    // alone and the loop goes on with the byte behind it.
    if (i + length > text.size()) length = 1;
    out.emplace_back(text.substr(i, length));
    i += length;
  }
  return out;
}

// Folds both kinds of ending into one number the way shells do: exit(2) gives 2, death by SIGKILL
// (9) gives 137.
int statusFromWait(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

// Packs the colours into a PC text attribute byte: foreground in the low four bits, background in
// the next three, blink in the top bit. Foreground 7 on background 1 with blink is 7 + 16 + 128 =
// 151, hex 97. A bright background has no room beside the blink bit, so it yields -1, as do
// colours below zero.
int ScreenCell::attribute() const {
  if (fg < 0 || bg < 0 || bg > 7) return -1;
  return fg + 16 * bg + (blink ? 128 : 0);
}

// Everything one session owns. libvterm is given the address of this object as callback data, so
// it must stay in one place while `vt` lives; Session holds it through a unique_ptr for that
// reason too.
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
  // so code that signals or waits for the child checks it first.
  std::optional<int> exitStatus;
  bool drainedAfterExit = false;
  Clock::time_point paceChecked = Clock::now();
  double readCredit = 0;
  bool cursorVisible = true;
  bool cursorBlink = true;
  int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
  int bells = 0;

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
  // The replies are only queued here, since the callback runs inside vterm_input_write;
  // `sendReplies` writes them to the master afterwards.
  static void onOutput(const char* bytes, std::size_t length, void* user) {
    static_cast<State*>(user)->repliesToSend.append(bytes, length);
  }

  void startTerminal() {
    vt = vterm_new(options.rows, options.columns);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &State::onOutput, this);
    screen = vterm_obtain_screen(vt);
    // libvterm keeps the pointer to this table rather than a copy, so the table must outlive the
    // call. It is the same for all sessions; what differs is the user pointer passed along with
    // it.
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = &State::onTermProp;
    callbacks.bell = &State::onBell;
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
    if (options.cursorShape != 0) {
      // The shape is set by feeding the emulator its own control sequence, as if the user's
      // terminal had been configured so. These bytes do not come from the child and so do not show
      // up in `output`.
      const std::string shape = "\x1b[" + std::to_string(options.cursorShape) + " q";
      vterm_input_write(vt, shape.data(), shape.size());
    }
  }

  void startChild() {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) failSetup("openpty");
    // The exec'd program must not inherit the master: with a copy still open there, `hangUp`
    // closing ours would not hang up the terminal.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // `drain` reads until nothing is left, and `send` must not block on a full input queue while
    // the child itself is blocked writing; both depend on a master that returns EAGAIN instead of
    // waiting.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // Taken before the fork, so these are the modes the program finds, untouched by it.
    tcgetattr(slave, &modesAtStart);
    // Typed before the program starts: waits in the line discipline.
    if (!options.typedAhead.empty()) {
      const ssize_t n = ::write(master, options.typedAhead.data(), options.typedAhead.size());
      if (n != static_cast<ssize_t>(options.typedAhead.size())) failSetup("typing ahead");
    }

    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> envStrings;
    // True for names that must not be inherited: those the test sets itself, and those that would
    // make the result depend on the developer's own terminal and locale.
    auto overridden = [&](std::string_view name) {
      for (const auto& [key, value] : options.env) {
        if (key == name) return true;
      }
      return name == "TERM" || name == "LANG" || name == "LC_ALL" || name == "COLORTERM" ||
             name == "LC_CTYPE" || name == "NO_COLOR";
    };
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      if (!overridden(entry.substr(0, entry.find('=')))) envStrings.emplace_back(entry);
    }
    std::vector<std::pair<std::string, std::string>> settings{
        {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
    for (const auto& setting : options.env) {
      // A test's setting replaces the default of the same name instead of standing beside it, so
      // the child does not see a name twice.
      std::erase_if(settings, [&](const auto& s) { return s.first == setting.first; });
      settings.push_back(setting);
    }
    for (const auto& [key, value] : settings) {
      // An empty value means the variable is absent: {"TERM", ""} removes the default and adds
      // nothing, so the child runs without TERM.
      if (!value.empty()) envStrings.push_back(key + "=" + value);
    }
    std::vector<char*> envp;
    // The pointers are taken only after envStrings is complete. Growing the vector later could
    // move the strings and leave them dangling; the same goes for argStrings below.
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{options.program};
    argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    int outputFile = -1;
    if (!options.stdoutFile.empty()) {
      outputFile = ::open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          0644);
      if (outputFile < 0) failSetup("opening " + options.stdoutFile);
    }
    int errorFile = -1;
    if (!options.stderrFile.empty()) {
      errorFile = ::open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                         0644);
      if (errorFile < 0) failSetup("opening " + options.stderrFile);
    }

    pid = fork();
    if (pid < 0) failSetup("fork");
    if (pid == 0) {
      sigset_t none;
      sigemptyset(&none);
      // Blocked and ignored signals survive execve, so whatever the test runner had set is undone
      // here and the program starts with the defaults.
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int s : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGHUP, SIGTERM,
                    SIGCHLD, SIGWINCH}) {
        ::signal(s, SIG_DFL);
      }
      // Only a session leader without a controlling terminal may acquire one, so setsid has to
      // come before TIOCSCTTY. With the slave as controlling terminal, the child gets the signals
      // of its keys, resizes and hang-up.
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
      dup2(slave, STDERR_FILENO);
      // The files replace the terminal after it has been put on all three descriptors. dup2 clears
      // close-on-exec on the copy, so 0, 1 and 2 survive execve while the originals are closed by
      // it.
      if (outputFile >= 0) dup2(outputFile, STDOUT_FILENO);
      if (errorFile >= 0) dup2(errorFile, STDERR_FILENO);
      execve(argv[0], argv.data(), envp.data());
      // Reached only when execve fails; 127 is also the shell's status for a command it cannot
      // find. _exit skips the exit handlers and buffers copied from the test process.
      _exit(127);
    }
    if (outputFile >= 0) ::close(outputFile);
    if (errorFile >= 0) ::close(errorFile);
  }

  void reapIfEnded() {
    if (exitStatus || pid <= 0) return;
    int status = 0;
    // WNOHANG makes this a look, not a wait: while the child runs, waitpid returns 0 and the
    // status stays unset.
    if (waitpid(pid, &status, WNOHANG) == pid) exitStatus = statusFromWait(status);
  }

  void sendReplies() {
    while (!repliesToSend.empty()) {
      const ssize_t n = ::write(master, repliesToSend.data(), repliesToSend.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return;  // EAGAIN: the next pump tries again
      }
      // A write may take only part of the replies; the rest stays queued in order.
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
    // At least one whole byte must be able to gather. At a pace of 5 bytes a second a tenth of a
    // second's worth is 0.5, which would be cut to 0 for ever.
    const double burst = std::max(1.0, options.readPace / 10.0);
    // Credit grows with time and is spent by `drain`. At a pace of 1000, 50 ms after it ran out it
    // is 50 bytes, and after a second of silence it is capped at 100. The fraction lost in the
    // returned whole number stays in readCredit.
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
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        break;
      }
      any = true;
      const auto length = static_cast<std::size_t>(n);
      if (options.readPace > 0) readCredit -= static_cast<double>(length);
      output.append(buffer.data(), length);
      vterm_input_write(vt, buffer.data(), length);
      // Replies go out after each chunk, since a child that has asked the terminal something may
      // write no more until it is answered.
      sendReplies();
    }
    sendReplies();
    return any;
  }

  // The pty hands the child's last bytes on a moment after it wrote them:
  // read until nothing more has come for a while.
  void drainAfterExit() {
    if (drainedAfterExit) return;
    // Each chunk that arrives starts a new quiet period; the loop ends with the first one that
    // brings nothing.
    while (pumpFor(exitQuietMs)) {
    }
    drainedAfterExit = true;
  }

  // Waits up to `ms` for output (or room for replies), then drains.
  bool pumpFor(int ms) {
    if (readAllowance() == 0) {  // a slow reader: nothing more is read yet
      ::poll(nullptr, 0, std::min(ms, 10));
      reapIfEnded();
      return false;
    }
    pollfd fd{master, POLLIN, 0};
    // Room to write is asked for only while replies are queued. The master is nearly always
    // writable, so asking every time would make poll return at once and turn the waits into busy
    // loops.
    if (!repliesToSend.empty()) fd.events |= POLLOUT;
    const int ready = ::poll(&fd, 1, ms);
    bool any = false;
    if (ready > 0) any = drain();
    reapIfEnded();
    return any;
  }
};

// The emulator is made before the child, so that there is a screen to feed as soon as output is
// read.
Session::Session(Options options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
  state_->startTerminal();
  state_->startChild();
}

Session::~Session() {
  // A child already reaped is left alone, as its pid may have been reused. Otherwise SIGKILL,
  // which cannot be caught, lets the blocking waitpid come to an end and leaves no zombie.
  if (state_->pid > 0 && !state_->exitStatus) {
    ::kill(state_->pid, SIGKILL);
    int status = 0;
    waitpid(state_->pid, &status, 0);
  }
  if (state_->master >= 0) ::close(state_->master);
  if (state_->slave >= 0) ::close(state_->slave);
  if (state_->vt != nullptr) vterm_free(state_->vt);
}

// Types all the bytes, however many writes that takes. When the queue is full it pumps, because
// the child may be stuck on its own output and unable to read; a child that ends with keys still
// untyped fails the test instead of looping on.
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
    if (state_->exitStatus) {
      ADD_FAILURE() << "the program ended with keys still to type";
      return;
    }
  }
  state_->drain();
}

// Raw here means that line editing, echo and signal keys are all off. Keys sent before that could
// be echoed, held back until a newline, or, like Ctrl-C, turned into a signal.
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
  const auto end = Clock::now() + timeout;
  for (;;) {
    state_->drain();
    state_->reapIfEnded();
    if (done(*this)) return true;
    if (state_->exitStatus) {
      state_->drainAfterExit();
      // Once the child has ended and its last output is in, the screen cannot change any more, so
      // this answer is final and the rest of the timeout is not spent.
      return done(*this);
    }
    // Checked after `done`, so a timeout of 0 ms still gets one look at the present screen.
    if (Clock::now() >= end) return false;
    state_->pumpFor(pollSliceMs);
  }
}

bool Session::waitForText(int row, int column, std::string_view utf8,
                          std::chrono::milliseconds timeout) {
  // Text is matched one character to a cell from the given 1-based position, and text running past
  // the right edge does not match.
  const std::vector<std::string> wanted = splitUtf8(utf8);
  return waitUntil(
      [&](const Session& s) {
        for (std::size_t i = 0; i < wanted.size(); ++i) {
          const int c = column + static_cast<int>(i);
          if (c > s.columns() || s.cell(row, c).glyph != wanted[i]) return false;
        }
        return true;
      },
      timeout);
}

bool Session::waitForTextAnywhere(std::string_view utf8, std::chrono::milliseconds timeout) {
  // screenText ends each row with a newline, so text that wraps from one row to the next is not
  // found.
  return waitUntil(
      [&](const Session& s) { return s.screenText().find(utf8) != std::string::npos; }, timeout);
}

void Session::pump() {
  state_->drain();
  state_->reapIfEnded();
}

// Returns once the child waits for input and has nothing more to show, or has ended. At least two
// looks in a row must find it waiting without output, spanning its own short timeout: with a poll
// of 50 ms, looks 20 ms apart succeed at about 60 ms. Output or a busy look starts the count
// again, so a pause between two steps of drawing is not taken for the end.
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
  // libvterm marks an empty cell with 0 and the right half of a wide character with -1; both read
  // as a blank, so a row has one glyph for each column.
  if (raw.chars[0] == 0 || raw.chars[0] == static_cast<std::uint32_t>(-1)) {
    cell.glyph = " ";
  } else {
    // A cell can hold a base character followed by combining ones; they are joined into one glyph
    // up to the first 0.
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
  // The numbers are those of the cursor style sequence, where odd ones blink and the next even one
  // is steady: a steady underline is 3 + 1 = 4.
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

// Returns -1 when the time runs out with the child still running. Otherwise the last output has
// been taken in before the status is returned, so the screen can be compared afterwards.
int Session::waitForExit(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!state_->exitStatus) {
    if (Clock::now() >= end) return -1;
    state_->pumpFor(pollSliceMs);
  }
  state_->drainAfterExit();
  return *state_->exitStatus;
}

// Tells what the last look found and makes none itself; call `pump` or one of the waits first to
// have a fresh answer.
bool Session::exited() const { return state_->exitStatus.has_value(); }

void Session::signal(int signalNumber) {
  if (!state_->exitStatus) ::kill(state_->pid, signalNumber);
}

termios Session::modes() const {
  termios t{};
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
  // With both at 0 a read returns at once, with 0 bytes when the queue is empty, which ends the
  // loop. The bytes read are gone from the queue, so a second call does not return them again.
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
  tcsetattr(state_->slave, TCSANOW, &saved);
  return left;
}

// Stops the terminal's output as Ctrl-S would: the child's writes wait until it is released with
// `held` false.
void Session::holdOutput(bool held) { tcflow(state_->slave, held ? TCOOFF : TCOON); }

void Session::hangUp() {
  // What the child has written so far is saved first, as nothing can be read once the master is
  // closed. The -1 keeps the destructor from closing it again, and poll skips a negative
  // descriptor, so `waitForExit` still works afterwards.
  state_->drain();
  ::close(state_->master);
  state_->master = -1;
}

void Session::resize(int rows, int columns) {
  // Output drawn for the old size is taken in before the emulator changes. Setting the new size on
  // the pty then makes the kernel send SIGWINCH to the foreground process group.
  state_->drain();
  vterm_set_size(state_->vt, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(state_->master, TIOCSWINSZ, &size);
}

const std::string& Session::output() const { return state_->output; }

int Session::bells() const { return state_->bells; }

pid_t Session::pid() const { return state_->pid; }

bool sameModes(const termios& a, const termios& b) {
  // Compared field by field, since the structure also holds the line discipline and speeds, which
  // are not part of this comparison.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

pid_t childOf(pid_t parent) {
  const std::string path =
      "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
  std::ifstream children(path);
  // Stays 0 when the list is empty or cannot be read. Of several children the first one listed is
  // taken.
  pid_t child = 0;
  children >> child;
  return child;
}

char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // pid (command) state ...: the command may hold blanks and parentheses.
  const std::size_t close = line.rfind(')');
  // For "12 (a) b) S 1" the last parenthesis is the one before the state, two characters further
  // on. A process that is gone gives an empty line and so '?'.
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

namespace {

#if !defined(__x86_64__)
#error "settle() reads x86_64 system call numbers from /proc"
#endif
// x86_64 system call numbers.
enum : long {
  sysRead = 0,
  sysWrite = 1,
  sysPoll = 7,
  sysWritev = 20,
  sysSelect = 23,
  sysWait4 = 61,
  sysEpollWait = 232,
  sysWaitid = 247,
  sysPselect6 = 270,
  sysPpoll = 271,
  sysEpollPwait = 281,
  sysEpollPwait2 = 441,
};

// Where a limit is not known (a pointer to it), it is taken as this.
constexpr std::chrono::milliseconds unknownLimit{100};
// A longer limit is a wait on the outside world, not a pause of its own.
constexpr std::chrono::milliseconds shortLimitAtMost{100};

struct SystemCall {
  long number = -1;  // -1: running, or asleep outside a system call
  std::array<unsigned long, 6> arguments{};
};

// "NR arg1 ... arg6 sp pc" while in a call, "running", or "-1 sp pc".
SystemCall systemCallOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  SystemCall call;
  if (!(file >> first) || first == "running") return call;
  call.number = std::strtol(first.c_str(), nullptr, 10);
  // For "-1 sp pc" the two addresses land in the first arguments; nothing looks at them, as no
  // case matches the number -1.
  for (unsigned long& argument : call.arguments) {
    std::string word;
    if (!(file >> word)) break;
    argument = std::strtoul(word.c_str(), nullptr, 16);
  }
  return call;
}

}  // namespace

// Decides from the process state and the system call it sleeps in whether it waits on the outside
// world. A shell waiting for its child says nothing about the program, so the search moves down to
// that child, for at most four processes.
SleepInfo sleepOf(pid_t pid) {
  for (int depth = 0; depth < 4; ++depth) {
    const char state = processState(pid);
    // A stopped or dead process will not write anything more by itself, so it counts as waiting;
    // `settle` learns of an actual end through `reapIfEnded`.
    if (state == '?' || state == 'T' || state == 't' || state == 'Z') return {true, 0ms};
    const SystemCall call = systemCallOf(pid);
    // Sleep state S is the ordinary case; D is accepted only inside write.
    if (state != 'S' && !(state == 'D' && call.number == sysWrite)) return {};
    switch (call.number) {
      case sysWait4:
      case sysWaitid: {
        const pid_t child = childOf(pid);
        if (child == 0) return {};
        pid = child;
        continue;
      }
      case sysPoll: {
        // The timeout is an int, but /proc shows the whole register: ffffffff has to become -1, no
        // limit, and not a huge number.
        const auto limit = static_cast<int>(static_cast<std::uint32_t>(call.arguments[2]));
        if (limit < 0 || std::chrono::milliseconds(limit) > shortLimitAtMost) return {true, 0ms};
        return {true, std::chrono::milliseconds(limit)};
      }
      case sysPpoll:
        // The argument is a pointer to the limit and cannot be followed from here; null means no
        // limit at all.
        return {true, call.arguments[2] == 0 ? 0ms : unknownLimit};
      case sysSelect:
      case sysPselect6:
        return {true, call.arguments[4] == 0 ? 0ms : unknownLimit};
      case sysRead:
      case sysWrite:
      case sysWritev:
      case sysEpollWait:
      case sysEpollPwait:
      case sysEpollPwait2:
        return {true, 0ms};
      default:
        return {};  // a sleep of its own (nanosleep), a lock, a page: busy still
    }
  }
  return {};
}

::testing::AssertionResult screenIs(const Session& session,
                                    const std::vector<std::string>& rows) {
  std::ostringstream differences;
  bool same = true;
  for (int r = 1; r <= session.rows(); ++r) {
    const std::size_t index = static_cast<std::size_t>(r - 1);
    std::vector<std::string> wanted =
        splitUtf8(index < rows.size() ? std::string_view(rows[index]) : std::string_view());
    if (static_cast<int>(wanted.size()) > session.columns()) {
      same = false;
      differences << "row " << r << ": expected text is wider than the screen\n";
      continue;
    }
    wanted.resize(static_cast<std::size_t>(session.columns()), " ");
    // Columns count from 1, so 0 means the row matched. Only the first difference is located, but
    // both rows are printed in full.
    int firstDifference = 0;
    for (int c = 1; c <= session.columns(); ++c) {
      if (session.cell(r, c).glyph != wanted[static_cast<std::size_t>(c - 1)]) {
        firstDifference = c;
        break;
      }
    }
    if (firstDifference == 0) continue;
    same = false;
    std::string expected;
    for (const auto& g : wanted) expected += g;
    differences << "row " << r << ", from column " << firstDifference << ":\n  expected |"
                << expected << "|\n  actual   |" << session.rowText(r) << "|\n";
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen differs:\n" << differences.str();
}

::testing::AssertionResult attributesAre(const Session& session, int topRow, int leftColumn,
                                         const std::vector<std::string>& expected) {
  std::ostringstream differences;
  bool same = true;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::istringstream cells(expected[i]);
    std::string token;
    int column = leftColumn;
    const int row = topRow + static_cast<int>(i);
    while (cells >> token) {
      // "--" leaves a cell unchecked but still takes up its column: "07 -- 1F" from column 5
      // checks columns 5 and 7. Cells after the last token are not looked at.
      if (token != "--") {
        const int wanted = std::stoi(token, nullptr, 16);
        const ScreenCell actual = session.cell(row, column);
        if (actual.attribute() != wanted) {
          same = false;
          differences << "(" << row << ", " << column << ") '" << actual.glyph << "': expected "
                      << token << ", actual fg " << actual.fg << " bg " << actual.bg
                      << (actual.blink ? " blink" : "") << "\n";
        }
      }
      ++column;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the colours differ:\n" << differences.str();
}

}  // namespace boxdot::e2e
