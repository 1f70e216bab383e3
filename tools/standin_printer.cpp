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
#include <initializer_list>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  const std::string_view argument = argc == 2 ? argv[1] : "";
  if (argument == "--help" || argument == "-h") {
    std::fputs(usage.data(), stdout);
    return 0;
  }
  if (argument.size() > 1 && argument.front() == '-') {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  const std::string sheetPath = argc == 2 ? argv[1] : defaultSheetFile;

  const int sheet = ::open(sheetPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (sheet < 0) return fail(sheetPath);

  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    return fail("pseudo-terminal");
  }
  const char* slavePath = ::ptsname(master);
  if (slavePath == nullptr) return fail("pseudo-terminal");
  const std::string devicePath = slavePath;
  // Our own hold on the slave keeps the master readable after each writer
  // closes it, so sheet after sheet arrives.
  const int slave = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return fail(devicePath);
  termios modes{};
  if (::tcgetattr(slave, &modes) != 0) return fail(devicePath);
  ::cfmakeraw(&modes);  // every byte passes as it was written
  if (::tcsetattr(slave, TCSANOW, &modes) != 0) return fail(devicePath);
  const int flags = ::fcntl(master, F_GETFL);
  if (flags < 0 || ::fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) {
    return fail("pseudo-terminal");
  }

  // The signals wake ppoll() only, so no read is cut short mid-copy.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
    sigaddset(&stopSignals, signalNumber);
  }
  sigset_t waitMask;
  ::sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
  sigdelset(&waitMask, SIGTERM);
  sigdelset(&waitMask, SIGINT);
  sigdelset(&waitMask, SIGHUP);

  std::printf("%s\n", devicePath.c_str());
  std::fflush(stdout);

  int status = 0;
  while (stopRequested == 0) {
    pollfd watch{master, POLLIN, 0};
    const int ready = ::ppoll(&watch, 1, nullptr, &waitMask);
    if (ready < 0 && errno != EINTR) {
      status = fail("poll");
      break;
    }
    if (ready > 0 && !copyWaiting(master, sheet)) {
      status = fail(sheetPath);
      break;
    }
  }
  // What arrived before the stop still goes into the file.
  if (status == 0 && !copyWaiting(master, sheet)) status = fail(sheetPath);
  if (::close(sheet) != 0 && status == 0) status = fail(sheetPath);
  ::close(slave);
  ::close(master);
  return status;
}
