// boxdot-standin: a printer for people without one. Opens a pseudo-terminal,
// prints the path of its slave end (pass it as BOXDOT_PRINTER) and appends
// every byte that arrives there to a file, unchanged, until it is stopped.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view usage =
    "usage: boxdot-standin [FILE]\n"
    "\n"
    "A stand-in printer: opens a pseudo-terminal, prints its path on one line,\n"
    "and appends every byte written to it to FILE (default: boxdot-sheet.txt),\n"
    "unchanged, until it gets SIGTERM or SIGINT. Run boxdot with\n"
    "BOXDOT_PRINTER set to the path printed.\n";

constexpr const char* defaultSheetFile = "boxdot-sheet.txt";

volatile sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

int fail(const std::string& what) {
  std::fprintf(stderr, "boxdot-standin: %s: %s\n", what.c_str(), std::strerror(errno));
  return 1;
}

bool writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Copies what the master has waiting to the file; false when reading or
// writing failed.
bool copyWaiting(int master, int sheet) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got > 0) {
      if (!writeAll(sheet, buffer, static_cast<std::size_t>(got))) return false;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// The argument: the sheet file, or an exit status when there is nothing to
// run (help asked for, or a wrong argument).
struct Arguments {
  std::string sheetPath;
  int exitNow = -1;  // -1: go on
};

Arguments readArguments(int argc, char** argv) {
  if (argc > 2) {
    std::fputs(usage.data(), stderr);
    return {{}, 2};
  }
  const std::string_view argument = argc == 2 ? argv[1] : "";
  if (argument == "--help" || argument == "-h") {
    std::fputs(usage.data(), stdout);
    return {{}, 0};
  }
  if (argument.size() > 1 && argument.front() == '-') {
    std::fputs(usage.data(), stderr);
    return {{}, 2};
  }
  return {argc == 2 ? argv[1] : defaultSheetFile};
}

struct StandInPty {
  int master = -1;  // non-blocking
  int slave = -1;   // raw
  std::string path;
};

// A pseudo-terminal in raw mode; false (the failure reported) when any step
// fails.
bool openStandInPty(StandInPty& pty, int& status) {
  pty.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.master < 0 || ::grantpt(pty.master) != 0 || ::unlockpt(pty.master) != 0) {
    status = fail("pseudo-terminal");
    return false;
  }
  const char* slavePath = ::ptsname(pty.master);
  if (slavePath == nullptr) {
    status = fail("pseudo-terminal");
    return false;
  }
  pty.path = slavePath;
  // Our own hold on the slave keeps the master readable after each writer
  // closes it, so sheet after sheet arrives.
  pty.slave = ::open(pty.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios modes{};
  if (pty.slave < 0 || ::tcgetattr(pty.slave, &modes) != 0) {
    status = fail(pty.path);
    return false;
  }
  ::cfmakeraw(&modes);  // every byte passes as it was written
  if (::tcsetattr(pty.slave, TCSANOW, &modes) != 0) {
    status = fail(pty.path);
    return false;
  }
  const int flags = ::fcntl(pty.master, F_GETFL);
  if (flags < 0 || ::fcntl(pty.master, F_SETFL, flags | O_NONBLOCK) != 0) {
    status = fail("pseudo-terminal");
    return false;
  }
  return true;
}

// Blocks the stop signals outside ppoll(), so no read is cut short mid-copy;
// gives the mask for ppoll(), which lets them in.
sigset_t blockStopSignals() {
  const int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signalNumber : stopSignals) {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
    sigaddset(&blocked, signalNumber);
  }
  sigset_t waitMask;
  ::sigprocmask(SIG_BLOCK, &blocked, &waitMask);
  for (const int signalNumber : stopSignals) sigdelset(&waitMask, signalNumber);
  return waitMask;
}

// Copies everything that arrives to the sheet file until a stop signal;
// the exit status.
int copyUntilStopped(int master, int sheet, const std::string& sheetPath,
                     const sigset_t& waitMask) {
  while (stopRequested == 0) {
    pollfd watch{master, POLLIN, 0};
    const int ready = ::ppoll(&watch, 1, nullptr, &waitMask);
    if (ready < 0 && errno != EINTR) return fail("poll");
    if (ready > 0 && !copyWaiting(master, sheet)) return fail(sheetPath);
  }
  // What arrived before the stop still goes into the file.
  return copyWaiting(master, sheet) ? 0 : fail(sheetPath);
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = readArguments(argc, argv);
  if (arguments.exitNow >= 0) return arguments.exitNow;

  const int sheet =
      ::open(arguments.sheetPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (sheet < 0) return fail(arguments.sheetPath);
  StandInPty pty;
  int status = 0;
  if (!openStandInPty(pty, status)) return status;
  const sigset_t waitMask = blockStopSignals();

  std::printf("%s\n", pty.path.c_str());
  std::fflush(stdout);

  status = copyUntilStopped(pty.master, sheet, arguments.sheetPath, waitMask);
  if (::close(sheet) != 0 && status == 0) status = fail(arguments.sheetPath);
  ::close(pty.slave);
  ::close(pty.master);
  return status;
}
