// The terminal device on a real pseudo-terminal: the test holds the master
// end, the device the slave.

#include "platform/terminal_device.hpp"

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "platform/signals.hpp"
#include "platform/terminal_descriptor.hpp"
#include "platform/wait_loop.hpp"
#include "termination/program_end.hpp"

namespace boxdot {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class TerminalOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
  }
  void TearDown() override {
    device_.reset();
    ::close(master_);
    ::close(slave_);
  }

  // Starts the device; `typedAhead` waits in the line discipline by then.
  void start(std::string_view typedAhead = {}, const TerminalSettings& settings = {}) {
    type(typedAhead);
    device_ = TerminalDevice::adopt(dup(slave_), settings);
    ASSERT_TRUE(device_);
  }
  void type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int queued() const {
    int count = 0;
    ioctl(slave_, FIONREAD, &count);
    return count;
  }
  // What the master writes reaches the slave's queue a moment later.
  void waitUntilQueued(int count) const {
    const auto giveUp = Clock::now() + 20s;
    while (queued() < count && Clock::now() < giveUp) std::this_thread::sleep_for(1ms);
  }
  std::string shown() {
    std::string out;
    std::array<char, 4096> buffer{};
    ssize_t n = 0;
    while ((n = ::read(master_, buffer.data(), buffer.size())) > 0) {
      out.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return out;
  }
  // The terminal's size, as a resized window sets it.
  void setSize(unsigned short rows) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = 80;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }
  termios modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  int master_ = -1;
  int slave_ = -1;
  termios original_{};
  std::unique_ptr<TerminalDevice> device_;
};

TEST_F(TerminalOnPty, RawModeWhileRunningAndTheModesBackExactlyAfter) {
  start();
  const termios raw = modes();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 1);

  type("ls\r");
  waitUntilQueued(3);
  ConsoleState screen;
  screen.moveCursor(25, 1);
  device_->restore(screen);
  const termios back = modes();
  EXPECT_EQ(back.c_iflag, original_.c_iflag);
  EXPECT_EQ(back.c_oflag, original_.c_oflag);
  EXPECT_EQ(back.c_cflag, original_.c_cflag);
  EXPECT_EQ(back.c_lflag, original_.c_lflag);
  EXPECT_EQ(std::memcmp(back.c_cc, original_.c_cc, sizeof back.c_cc), 0);
  // The keys not read are still there for the shell.
  EXPECT_EQ(queued(), 3);
  // Cursor shown at the grid's cursor.
  const std::string leave = shown();
  EXPECT_NE(leave.find("\x1b[25H"), std::string::npos) << leave;
  EXPECT_NE(leave.find("\x1b[?25h"), std::string::npos);

  device_->restore(screen);
  EXPECT_EQ(shown(), "");
}

// Keypad-transmit mode (st's Delete and Insert send what terminfo says only
// in it) and xterm's title stack: set after the renderer's start, given back
// after its end, so the shell finds the keys and the title it had.
TEST_F(TerminalOnPty, KeypadModeAndTitleSetAtTheStartAndGivenBackAtTheEnd) {
  TerminalSettings settings;
  settings.keypadTransmit = "\x1b[?1h\x1b=";
  settings.keypadLocal = "\x1b[?1l\x1b>";
  settings.titleStack = true;
  start({}, settings);
  EXPECT_EQ(shown(), "\x1b[1;25r\x1b[?25l\x1b[22;0t\x1b]0;boxdot\x1b\\\x1b[?1h\x1b=");
  ConsoleState screen;
  device_->restore(screen);
  const std::string leave = shown();
  EXPECT_TRUE(leave.ends_with("\x1b[?1l\x1b>\x1b[23;0t")) << testing::PrintToString(leave);
  device_.reset();

  settings.titleStack = false;
  settings.keypadTransmit = settings.keypadLocal = "";
  start({}, settings);
  EXPECT_EQ(shown(), "\x1b[1;25r\x1b[?25l");
  device_->restore(screen);
  EXPECT_EQ(shown().find("\x1b[23"), std::string::npos);
}

TEST_F(TerminalOnPty, KeysComeBackInOrderAndNoneIsLost) {
  start();
  // Letters, Enter, Ctrl-C, Up (both forms), F1, Alt-X, Delete, é, and
  // typed as one burst so each multi-byte key is split across reads.
  const std::vector<std::pair<std::string, KeyValue>> keys = {
      {"a", "a"},         {"\r", "\r"},           {"\x03", "\x03"},
      {"\x1b[A", KeyValue::extended('H')}, {"\x1bOA", KeyValue::extended('H')}, {"\x1bOP", KeyValue::extended(';')},
      {"\x1bx", KeyValue::extended('-')},  {"\x1b[3~", KeyValue::extended('S')}, {"\xc3\xa9", "\x82"},
  };
  std::string burst;
  std::vector<KeyValue> expected;
  for (int round = 0; round < 30; ++round) {
    for (const auto& [bytes, key] : keys) {
      burst += bytes;
      expected.push_back(key);
    }
  }
  type(burst);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(device_->waitKey(), expected[i]) << "key " << i;
  }
  EXPECT_EQ(device_->pollKey(), KeyValue{});
}

TEST_F(TerminalOnPty, ReadsOnlyTheBytesOfTheKeyTaken) {
  start();
  type("\x1b[Axyz");
  waitUntilQueued(6);
  EXPECT_EQ(device_->waitKey(), KeyValue::extended('H'));
  EXPECT_EQ(queued(), 3);
  EXPECT_EQ(device_->pollKey(), "x");
  EXPECT_EQ(queued(), 2);
}

TEST_F(TerminalOnPty, LoneEscIsEscOnceTheWaitIsOver) {
  start();
  EXPECT_EQ(device_->pollKey(), KeyValue{});
  type("\x1b");
  const auto before = Clock::now();
  EXPECT_EQ(device_->waitKey(), "\x1b");
  EXPECT_GE(Clock::now() - before, escapeWait);
  // ESC ESC: Esc, then a fresh start.
  type("\x1b\x1b[B");
  EXPECT_EQ(device_->waitKey(), "\x1b");
  EXPECT_EQ(device_->waitKey(), (KeyValue::extended('P')));
}

TEST_F(TerminalOnPty, WaitWithADeadlineEndsWithoutAKeyButTakesAKeyTyped) {
  start();
  const auto before = Clock::now();
  EXPECT_EQ(device_->waitKeyUntil(before + 50ms), KeyValue{});
  EXPECT_GE(Clock::now() - before, 50ms);
  type("y");
  EXPECT_EQ(device_->waitKeyUntil(Clock::now() + 20s), "y");
  // A key already typed comes whole even once the deadline has passed.
  type("\x1b[B");
  waitUntilQueued(3);
  EXPECT_EQ(device_->waitKeyUntil(Clock::now() - 1s), (KeyValue::extended('P')));
  EXPECT_EQ(device_->waitKeyUntil(Clock::now() - 1s), KeyValue{});
}

TEST_F(TerminalOnPty, DiscardDropsEverythingTyped) {
  start();
  type("abc\x1b[");
  waitUntilQueued(5);
  EXPECT_EQ(device_->pollKey(), "a");
  device_->discardTypeAhead();
  EXPECT_EQ(device_->pollKey(), KeyValue{});
  EXPECT_EQ(queued(), 0);
}

TEST_F(TerminalOnPty, KeyPressWaitIgnoresWaitingKeysAndTakesNothing) {
  start();
  type("k");
  waitUntilQueued(1);
  // Only the key already waiting: the wait runs to its deadline.
  const auto before = Clock::now();
  device_->waitForKeyPress(Clock::now() + 200ms);
  EXPECT_GE(Clock::now() - before, 200ms);
  EXPECT_EQ(queued(), 1);

  std::atomic<bool> done = false;
  std::thread waiter([&] {
    device_->waitForKeyPress(Clock::now() + 60s);
    done = true;
  });
  // Keep pressing until the waiter has seen a press made after it began.
  const auto giveUp = Clock::now() + 30s;
  while (!done && Clock::now() < giveUp) {
    type("m");
    for (int i = 0; i < 50 && !done; ++i) std::this_thread::sleep_for(2ms);
  }
  waiter.join();
  EXPECT_LT(Clock::now() - before, 30s);
  EXPECT_GE(queued(), 2);
  EXPECT_EQ(device_->pollKey(), "k");
  EXPECT_EQ(device_->pollKey(), "m");
}

// Typed while the terminal was still in line mode: Enter reached the queue
// as LF. Only what the keys asked for is read, so the rest stays queued for
// the shell, and nothing is asked of the terminal that would answer behind
// those keys.
TEST_F(TerminalOnPty, KeysTypedBeforeTheStartAreReadAsTypedAndOnlyAsNeeded) {
  start("q\rls\rx");  // x: a line not yet ended
  EXPECT_EQ(device_->waitKey(), "q");
  EXPECT_EQ(device_->waitKey(), "\r");
  EXPECT_EQ(queued(), 4);
  EXPECT_EQ(shown().find("\x1bP"), std::string::npos) << "no question to the terminal";
  for (const KeyValue key : std::vector<KeyValue>{"l", "s", "\r", "x"}) {
    EXPECT_EQ(device_->waitKey(), key);
  }
  // From raw mode on, a byte is the key typed: Ctrl-J stays LF.
  type("\n");
  EXPECT_EQ(device_->waitKey(), "\n");
  // The cursor goes back in the terminal's default shape.
  device_->restore(ConsoleState{});
  EXPECT_NE(shown().find("\x1b[0 q"), std::string::npos);
}

TEST_F(TerminalOnPty, PresentWritesTheGridAndKnowsItsOwnTerminal) {
  start();
  shown();
  ConsoleState screen;
  screen.moveCursor(3, 9);
  screen.printText("Hello", false);
  device_->present(screen);
  EXPECT_NE(shown().find("Hello"), std::string::npos);
  device_->present(screen);
  EXPECT_EQ(shown().find("Hello"), std::string::npos);

  EXPECT_TRUE(device_->isSameTerminal(slave_));
  const int null = ::open("/dev/null", O_WRONLY);
  EXPECT_FALSE(device_->isSameTerminal(null));
  ::close(null);
  EXPECT_FALSE(device_->isSameTerminal(master_));
}

// A terminal a row short is asked once to grow, where the request works; a
// terminal that grows gets the grid and never the size message, one that
// does not gets the message after its time to answer.
TEST_F(TerminalOnPty, ARowShortIsAskedToGrowAndTheMessageWaitsForTheAnswer) {
  ConsoleState screen;
  screen.printText("Hello", false);
  struct Case {
    bool sizeRequest;
    bool grows;
    bool asked, message;
  };
  for (const Case c : {Case{true, true, true, false}, Case{true, false, true, true},
                       Case{false, false, false, true}}) {
    setSize(24);
    TerminalSettings settings;
    settings.sizeRequest = c.sizeRequest;
    start({}, settings);
    EXPECT_EQ(shown().find("\x1b[8;25;80t") != std::string::npos, c.asked) << c.sizeRequest;
    if (c.grows) setSize(25);
    device_->present(screen);
    const std::string frame = shown();
    EXPECT_EQ(frame.find("boxdot needs") != std::string::npos, c.message) << c.grows;
    EXPECT_EQ(frame.find("Hello") != std::string::npos, !c.message) << c.grows;
    device_.reset();
    shown();
  }
}

// While the size message shows, the screens wait: a key typed is dropped
// with a beep (a wait with a deadline ends with no key), the closing
// pause's time stands still, Esc leaves, and once the terminal is large
// enough the grid shows and keys reach it again.
TEST_F(TerminalOnPty, AtTheSizeMessageKeysAreDroppedTheTimeStandsAndEscLeaves) {
  setSize(24);
  TerminalSettings settings;
  settings.sizeRequest = false;
  start({}, settings);
  ConsoleState screen;
  screen.printText("Hello", false);
  device_->present(screen);
  EXPECT_NE(shown().find("press Esc to leave."), std::string::npos);

  type("y\r");
  EXPECT_TRUE(device_->waitKeyUntil(Clock::now() + 200ms).none());
  EXPECT_EQ(shown(), "\a");
  EXPECT_EQ(queued(), 0) << "taken and dropped, not left for later";

  std::thread grow([this] {
    std::this_thread::sleep_for(300ms);
    setSize(25);
  });
  const auto pauseStart = Clock::now();
  device_->waitForKeyPress(Clock::now() + 50ms);
  grow.join();
  EXPECT_GE(Clock::now() - pauseStart, 300ms) << "the pause ran while hidden";
  EXPECT_NE(shown().find("Hello"), std::string::npos);

  type("z");
  EXPECT_EQ(device_->waitKey(), KeyValue::character('z'));

  setSize(24);
  type("\x1b");
  EXPECT_THROW(device_->waitKey(), LeftTooSmall);
  device_->restore(screen);
  EXPECT_NE(shown().find("\x1b[3H\x1b[?25h"), std::string::npos) << "under the message";
}

// Frames that come faster than the pace: the first goes out at once, the
// rest wait, and the latest grid goes out when the timer rings (as while the
// printer makes the program wait) or at once before a key is waited for.
TEST_F(TerminalOnPty, FramesArePacedAndTheLatestGoesOutAtItsTime) {
  start();
  shown();
  ConsoleState screen;
  const auto showNumber = [&](int number) {
    screen.moveCursor(15, 10);
    screen.printText("Dot " + std::to_string(number), false);
    device_->present(screen);
  };
  showNumber(1);
  EXPECT_NE(shown().find("Dot 1"), std::string::npos);
  for (int number = 2; number <= 9; ++number) showNumber(number);
  EXPECT_EQ(shown(), "") << "nothing until the frame is due";
  EXPECT_EQ(device_->waitingOutputFd(), -1) << "no room is waited for";

  pollfd due{device_->signalledFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&due, 1, 5000), 1) << "the timer rings";
  device_->sendWaitingOutput();
  const std::string latest = shown();
  EXPECT_EQ(latest.back(), '9') << "the latest";
  EXPECT_EQ(latest.find("Dot"), std::string::npos) << "only the difference: " << latest;

  showNumber(7);
  EXPECT_EQ(device_->pollKey(), "");  // with no key there, as before a wait
  EXPECT_EQ(shown().back(), '7') << "the grid goes out at once before a key is looked for";
}

// Inside a wait of libcups, which calls back once a slice, the frame that
// is due still goes out; what a signal recorded is left for the main flow.
TEST_F(TerminalOnPty, ASliceTurnSendsTheFrameDueAndLeavesTheSignalsAlone) {
  start();
  shown();
  ConsoleState screen;
  screen.printText("Dot 1", false);
  device_->present(screen);
  shown();
  screen.moveCursor(1, 5);
  screen.printText("2", false);
  device_->present(screen);
  EXPECT_EQ(shown(), "") << "paced: not due yet";
  pollfd due{device_->signalledFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&due, 1, 5000), 1) << "the timer rings";

  takeOverSignals();
  takeSignalNews();
  ASSERT_EQ(std::raise(SIGWINCH), 0);
  sliceTurn();
  EXPECT_EQ(shown().back(), '2');
  EXPECT_TRUE(takeSignalNews().sizeChanged) << "left for the main flow";
}

TEST_F(TerminalOnPty, RefusesWhatIsNotATerminal) {
  try {
    TerminalDevice::adopt(::open("/dev/null", O_RDWR), TerminalSettings{});
    ADD_FAILURE() << "/dev/null taken as a terminal";
  } catch (const Failure& refusal) {
    EXPECT_EQ(refusal.cause, Cause::noTerminal);
    EXPECT_EQ(refusal.words.rfind("not a terminal: ", 0), 0u) << refusal.words;
  }
}

// The process's one policy for a closed pipe: the write fails with EPIPE
// and the process goes on.
TEST(WriteEverything, AClosedPipeFailsTheWriteWithoutEndingTheProcess) {
  takeOverSignals();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  EXPECT_EQ(writeEverything(ends[1], "\r\nOverflow\r\n"), EPIPE);
  close(ends[1]);
  struct sigaction now{};
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
}

TEST(WriteEverything, AllOfItThroughAPipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(writeEverything(ends[1], "*Break*"), 0);
  close(ends[1]);
  char buffer[16] = {};
  EXPECT_EQ(read(ends[0], buffer, sizeof buffer), 7);
  close(ends[0]);
  EXPECT_EQ(std::string(buffer), "*Break*");
}

}  // namespace
}  // namespace boxdot
