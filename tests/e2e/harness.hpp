#pragma once
// End-to-end harness: runs a program in a pseudo-terminal whose other end is
// a libvterm screen, types keys into it and reads the screen back cell by
// cell, colours included. Everything is pumped while a wait runs, so a child
// that writes a lot never blocks the test for good.
//
// Typical use:
//   boxdot::e2e::Session session;            // starts BOXDOT_EXE at 80x25
//   session.waitUntilRaw();                   // the child took the terminal
//   ASSERT_TRUE(session.waitForText(3, 9, "╔"));
//   session.send("n");
//   EXPECT_TRUE(screenIs(session, {...25 rows of UTF-8...}));
//   EXPECT_EQ(session.waitForExit(), 0);
//
// Rows and columns are counted from 1, as on the program's grid.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace boxdot::e2e {

using namespace std::chrono_literals;

// Generous: the test machine may be small and busy.
inline constexpr std::chrono::milliseconds defaultTimeout = 20s;

struct Options {
  int rows = 25;
  int columns = 80;
  std::string program = BOXDOT_EXE;
  std::vector<std::string> args;
  // Added to, or overriding, the child's environment. The defaults set
  // before these: TERM=xterm-256color, LANG=LC_ALL=C.UTF-8, COLORTERM,
  // NO_COLOR, and what names a terminal (KONSOLE_VERSION, VTE_VERSION,
  // XTERM_VERSION) unset: a terminal that says only TERM, as over ssh.
  // An empty value unsets the variable.
  std::vector<std::pair<std::string, std::string>> env;
  // When set, the child's standard output goes to this file, not the pty.
  std::string stdoutFile;
  // The same for standard error.
  std::string stderrFile;
  // Bytes already waiting in the terminal's input queue when the child
  // starts (typed before the program began).
  std::string typedAhead;
  // The terminal's cursor before the child starts, as a DECSCUSR code;
  // 0 leaves libvterm's default (1, a blinking block).
  int cursorShape = 0;
  // The terminal reads at most this many bytes a second (0: as fast as it
  // can), as a slow link would: for benchmarks.
  int readPace = 0;
};

// A colour that the program never set: the terminal's default.
inline constexpr int defaultColour = -1;
// A colour outside the PC palette (an RGB value or index it does not hold).
inline constexpr int otherColour = -2;

struct ScreenCell {
  std::string glyph;  // UTF-8; a cell never written reads as " "
  int fg = defaultColour;  // PC colour number 0-15, defaultColour or otherColour
  int bg = defaultColour;  // PC colour number 0-7 (0-15 if sent), or as fg
  bool blink = false;
  bool bold = false;
  // fg + 16*bg + 128*blink as the program's attribute byte; -1 when either
  // colour is the terminal's default or not a PC colour.
  int attribute() const;
};

struct CursorInfo {
  int row = 1;
  int column = 1;
  bool visible = true;
  // DECSCUSR code of the terminal's cursor: 1 blinking block (libvterm's
  // default), 2 steady block, 3 blinking underline, 4 steady underline,
  // 5 blinking bar, 6 steady bar.
  int shape = 1;
};

class Session {
 public:
  explicit Session(Options options = {});
  ~Session();  // kills the child if it still runs
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Types bytes as the terminal would send them (pumping output meanwhile).
  void send(std::string_view bytes);
  // Waits until the child has switched the terminal to raw mode; fails the
  // test (ADD_FAILURE) on timeout. Send keys only after this.
  void waitUntilRaw(std::chrono::milliseconds timeout = defaultTimeout);
  // Pumps the terminal until `done` holds; false on timeout or when the
  // child exited without it holding.
  bool waitUntil(const std::function<bool(const Session&)>& done,
                 std::chrono::milliseconds timeout = defaultTimeout);
  // Until row `row` from `column` on reads `utf8`.
  bool waitForText(int row, int column, std::string_view utf8,
                   std::chrono::milliseconds timeout = defaultTimeout);
  // Until the whole screen holds `utf8` somewhere.
  bool waitForTextAnywhere(std::string_view utf8,
                           std::chrono::milliseconds timeout = defaultTimeout);
  // Pumps whatever the child wrote so far without waiting for more.
  void pump();
  // Pumps until the child waits for the outside world: asleep in a read,
  // poll or select (or blocked writing), seen so twice with nothing written
  // between and past any short poll time limit (the Esc wait), so keys sent
  // next are taken as new. A shell waiting for its job stands for the job;
  // a stopped or ended child counts as waiting. For checks that something
  // did NOT happen (prefer waitUntil where possible); fails the test
  // (ADD_FAILURE) when the child never waits within `timeout`.
  void settle(std::chrono::milliseconds timeout = defaultTimeout);

  // The whole row as UTF-8, full width (unwritten cells are blanks).
  std::string rowText(int row) const;
  // Every row joined by '\n', for failure messages.
  std::string screenText() const;
  ScreenCell cell(int row, int column) const;
  CursorInfo cursor() const;
  int rows() const;
  int columns() const;

  // Waits for the child to end; its exit status, 128+signal when killed by a
  // signal, or -1 on timeout.
  int waitForExit(std::chrono::milliseconds timeout = defaultTimeout);
  bool exited() const;
  // Sends a signal to the child.
  void signal(int signalNumber);
  // The terminal's modes as they are now.
  termios modes() const;
  // The terminal's modes before the child started.
  termios modesAtStart() const;
  // After the child ended: the bytes still waiting in the terminal's input
  // queue, which a shell would read next. Reading them empties the queue.
  std::string inputLeftOver();
  // Stops (or lets go on) the terminal's output, as a terminal that reads
  // nothing more would: the child's writes wait.
  void holdOutput(bool held);
  // Closes the terminal as a closed emulator window would: the child gets
  // SIGHUP and its reads end.
  void hangUp();
  // Resizes the terminal (and the libvterm screen); the child gets SIGWINCH.
  void resize(int rows, int columns);
  // Everything the child wrote to the terminal so far.
  const std::string& output() const;
  // How many BELs the terminal has received.
  int bells() const;
  pid_t pid() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True when two sets of terminal modes (Session::modes(), modesAtStart(), or
// any tcgetattr) agree in their flags and control characters.
bool sameModes(const termios& a, const termios& b);

// The one child of `parent` (a job of a shell), once it has started; 0 before.
pid_t childOf(pid_t parent);
// The state letter of a process ('T' when stopped, 'S' asleep, ...).
char processState(pid_t pid);

// How a process sleeps, read from /proc/PID/syscall.
struct SleepInfo {
  // Asleep in a call that waits for input or room to write (read, poll,
  // select and their kin, write), or stopped, or gone.
  bool waiting = false;
  // The call's time limit, when it has one that may run out soon: a poll()
  // timeout, or an unknown limit (select's or ppoll's) as 100 ms.
  std::chrono::milliseconds shortLimit{0};
};
// The time limit of the poll (or ppoll) that `pid` waits in, read from /proc;
// nullopt when it waits in none or for good.
std::optional<std::chrono::milliseconds> pollLimitOf(pid_t pid);
// The process `pid`, or where it waits for a child (a shell running a job)
// the child it waits for.
SleepInfo sleepOf(pid_t pid);

// Compares the screen's text with `rows` (UTF-8, 1-based from the top; rows
// may be shorter than the screen: the rest must be blank; missing rows must
// be blank). Reports every differing row with its column.
::testing::AssertionResult screenIs(const Session& session,
                                    const std::vector<std::string>& rows);

// Compares the attribute bytes of a rectangle with `expected`, one string per
// row, each cell as two hex digits separated by blanks ("1F 1F 07"), or
// "--" for a cell that is not checked. Reports each differing cell.
::testing::AssertionResult attributesAre(const Session& session, int topRow, int leftColumn,
                                         const std::vector<std::string>& expected);

}  // namespace boxdot::e2e
