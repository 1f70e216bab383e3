#include "printer/device/printer_device.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/signals.hpp"
#include "platform/wait_loop.hpp"
#include "platform/waiting_output.hpp"
#include "printer/device/device_restore.hpp"

namespace boxdot {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A device whose poll() always says "writable" (the lp driver has no poll
// method) is retried at this pace instead of in a busy loop.
constexpr milliseconds retryPace{10};
// How often a drain looks how many bytes the line still holds.
constexpr milliseconds drainPace{10};

// LPGETSTATUS bits, as the printer drives the port's status lines.
constexpr int statusPaperOut = 0x20;
constexpr int statusSelected = 0x10;
constexpr int statusNoError = 0x08;

constexpr unsigned lineprinterMajor = 6;  // lp: the parallel ports
constexpr unsigned usbMajor = 180;        // usblp takes minors 0-15
constexpr unsigned usbPrinterMinors = 16;

bool isLineprinter(const struct stat& info) {
  const unsigned majorNumber = major(info.st_rdev);
  return majorNumber == lineprinterMajor ||
         (majorNumber == usbMajor && minor(info.st_rdev) < usbPrinterMinors);
}

// What the printer's status lines say, with `otherwise` when none of them
// names the fault.
Cause causeFromStatus(int status, Cause otherwise) {
  if ((status & statusPaperOut) != 0) return Cause::outOfPaper;
  if ((status & statusSelected) == 0) return Cause::offLine;
  if ((status & statusNoError) == 0) return Cause::fault;
  return otherwise;
}

// Only the caller's controlling terminal answers TIOCGSID; any other
// terminal (a pty standing in for a printer, a serial line) does not.
bool isControllingTerminal(int fd) { return ::isatty(fd) == 1 && ::tcgetsid(fd) != -1; }

// Everything the printer drivers return for "no such unit".
bool meansNoSuchUnit(int errnoValue) {
  return errnoValue == ENOENT || errnoValue == ENXIO || errnoValue == ENODEV;
}

// Write protection, or the device held by another program.
bool meansNoPermission(int errnoValue) {
  return errnoValue == EACCES || errnoValue == EPERM || errnoValue == EROFS ||
         errnoValue == EBUSY;
}

// What the file is that stands where a device should.
std::string fileKind(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISBLK(mode)) return "a block device";
  return "no character device";
}

}  // namespace

Cause printerCauseFor(PrinterStep step, int errnoValue,
                             std::optional<int> lineprinterStatus) {
  if (errnoValue == EBUSY) return Cause::inUse;
  if (meansNoPermission(errnoValue)) return Cause::noPermission;
  if (meansNoSuchUnit(errnoValue)) return Cause::noSuchDevice;
  if (step == PrinterStep::open) return Cause::ioError;
  switch (errnoValue) {
    case ENOSPC:
      return Cause::outOfPaper;
    case ETIMEDOUT:
      return lineprinterStatus ? causeFromStatus(*lineprinterStatus, Cause::noAnswer)
                               : Cause::noAnswer;
    case EIO:
      return lineprinterStatus ? causeFromStatus(*lineprinterStatus, Cause::ioError)
                               : Cause::ioError;
    default:
      return Cause::ioError;
  }
}

ErrorNumber printerErrorFor(PrinterStep step, int errnoValue,
                            std::optional<int> lineprinterStatus) {
  const Cause cause = printerCauseFor(step, errnoValue, lineprinterStatus);
  if (cause == Cause::inUse || cause == Cause::noPermission) {
    return error::permissionDenied;
  }
  // A device that cannot be opened is unavailable, whatever the reason.
  if (step == PrinterStep::open) return error::deviceUnavailable;
  switch (cause) {
    case Cause::noSuchDevice:
      return error::deviceUnavailable;
    case Cause::outOfPaper:
      return error::outOfPaper;
    case Cause::noAnswer:
    case Cause::offLine:
      return error::deviceTimeout;
    case Cause::fault:
      return error::deviceFault;
    default:
      return error::deviceIoError;
  }
}

void raiseDeviceError(PrinterStep step, int errnoValue, std::optional<int> lineprinterStatus,
                      std::string words, const std::source_location& where) {
  if (words.empty()) words = std::strerror(errnoValue);
  raiseFailure({printerErrorFor(step, errnoValue, lineprinterStatus),
                printerCauseFor(step, errnoValue, lineprinterStatus), std::move(words)},
               where);
}

bool printerDeviceExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

PrinterDevice::~PrinterDevice() { close(); }

void PrinterDevice::open(const PrinterSettings& settings) {
  close();
  // O_NONBLOCK: a serial line without carrier or a FIFO without reader must
  // not hang the open, and writes wait in poll() against our own deadline.
  int fd = -1;
  do {
    fd = ::open(settings.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) raiseDeviceError(PrinterStep::open, errno);

  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int failure = errno;
    ::close(fd);
    raiseDeviceError(PrinterStep::open, failure);
  }
  if (!S_ISCHR(info.st_mode)) {
    ::close(fd);
    raiseFailure({error::deviceUnavailable, Cause::notADevice, fileKind(info.st_mode)});
  }
  // The program's own terminal is the screen, not a printer: a sheet there
  // would print into the screens and be reported as printed.
  if (isControllingTerminal(fd)) {
    ::close(fd);
    raiseFailure({error::deviceUnavailable, Cause::ownTerminal, "the program's own terminal"});
  }

  termios modes{};
  if (::tcgetattr(fd, &modes) == 0) {
    // Armed before the switch, so that no moment leaves the device changed.
    armDeviceRestore(fd, DeviceSettings{modes, std::nullopt});
    termios raw = modes;
    // Output processing would turn LF into CR LF and expand tabs.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR | OCRNL | ONOCR | ONLRET);
    // XON/XOFF would let a stray byte from the device hold our output back.
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
      const int failure = errno;
      disarmDeviceRestore();
      ::close(fd);
      raiseDeviceError(PrinterStep::open, failure);
    }
    saved_.modes = modes;
  }

  fd_ = fd;
  timeout_ = settings.timeout;
  if (isLineprinter(info)) {
    // Failures return at once instead of the driver retrying for ever.
    int flags = 0;
    saved_.lineprinterAbort = ::ioctl(fd_, LPGETFLAGS, &flags) == 0 && (flags & LP_ABORT) != 0;
    armDeviceRestore(fd_, saved_);
    ::ioctl(fd_, LPABORT, 1);
  }
}

void PrinterDevice::close() {
  if (fd_ < 0) return;
  restoreDeviceSettings(fd_, saved_);
  disarmDeviceRestore();
  ::close(fd_);  // never retried: on Linux the descriptor is gone either way
  fd_ = -1;
  pollTellsNothing_ = false;
  saved_ = {};
}

void PrinterDevice::drain() {
  if (fd_ < 0 || !saved_.modes) return;
  // tcdrain alone would wait without end on a line held back: the bytes
  // still queued are watched instead, and tcdrain only sees the last of
  // them out of the port's own buffer once the queue is empty.
  auto deadline = steady_clock::now() + timeout_;
  int queued = -1;
  for (;;) {
    int now = 0;
    if (::ioctl(fd_, TIOCOUTQ, &now) != 0 || now <= 0) break;
    if (queued >= 0 && now < queued) deadline = steady_clock::now() + timeout_;
    queued = now;
    if (steady_clock::now() >= deadline) raiseWriteError(ETIMEDOUT);
    // The terminal's frames go on meanwhile; the line tells no progress
    // but by its count.
    std::array<Watch, 2> watch{{{-1, POLLOUT}, {-1, POLLIN}}};
    if (waiting_ != nullptr) {
      watch[0].fd = waiting_->waitingOutputFd();
      watch[1].fd = waiting_->signalledFd();
    }
    const Turn turn = waitTurn(watch, static_cast<int>(drainPace.count()));
    if (waiting_ != nullptr && (turn.signalled || watch[0].revents != 0 || watch[1].revents != 0)) {
      waiting_->sendWaitingOutput();
    }
    // Every byte is handed over: an end asked for meanwhile need not wait
    // for a slow line.
    endIfAsked();
  }
  while (::tcdrain(fd_) != 0) {
    if (errno != EINTR) raiseWriteError(errno);
  }
}

void PrinterDevice::writeBytes(std::string_view bytes) {
  for (const char byte : bytes) writeByte(byte);
}

void PrinterDevice::writeByte(char byte) {
  std::optional<steady_clock::time_point> deadline;
  bool saidWritable = false;
  for (;;) {
    const ssize_t written = ::write(fd_, &byte, 1);
    if (written == 1) return;
    if (written == 0) {  // refused without a report
      raiseFailure({error::deviceUnavailable, Cause::ioError, "took no byte"});
    }
    const int failure = errno;
    if (failure == EINTR) continue;
    if (failure != EAGAIN && failure != EWOULDBLOCK) raiseWriteError(failure);
    // Writable, and yet refused: poll() tells nothing for this device, from
    // now on until it is closed.
    if (saidWritable) pollTellsNothing_ = true;
    if (!deadline) deadline = steady_clock::now() + timeout_;
    saidWritable = waitUntilWritable(*deadline);
    if (!saidWritable && steady_clock::now() >= *deadline) raiseWriteError(ETIMEDOUT);
  }
}

bool PrinterDevice::waitUntilWritable(steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now());
    if (left <= milliseconds::zero()) return false;
    // The terminal's frames go on meanwhile, and a stop or a resize is seen
    // to (poll skips a descriptor of -1).
    WaitingOutput* other = waiting_;
    std::array<Watch, 3> watch{{{fd_, POLLOUT}, {-1, POLLOUT}, {-1, POLLIN}}};
    if (other != nullptr) {
      watch[1].fd = other->waitingOutputFd();
      watch[2].fd = other->signalledFd();
    }
    const auto serveOther = [&](const Turn& turn) {
      if (other != nullptr && (turn.signalled || watch[1].revents != 0 || watch[2].revents != 0)) {
        other->sendWaitingOutput();
      }
    };
    if (!pollTellsNothing_) {
      const Turn turn =
          waitTurn(watch, static_cast<int>(std::min<milliseconds::rep>(left.count(), INT_MAX)));
      serveOther(turn);
      if (watch[0].revents != 0) return true;  // writable, or an error the next write reports
      if (!turn.failed) continue;
    }
    // Asking the device tells nothing: try again after a pause.
    serveOther(waitTurn(std::span(watch).subspan(1),
                        static_cast<int>(std::min(left, retryPace).count())));
    return false;
  }
}

void PrinterDevice::raiseWriteError(int errnoValue) {
  std::optional<int> status;
  if (saved_.lineprinterAbort.has_value() && (errnoValue == EIO || errnoValue == ETIMEDOUT)) {
    int value = 0;
    if (::ioctl(fd_, LPGETSTATUS, &value) == 0) status = value;
  }
  // The timeout is ours: the system said nothing.
  raiseDeviceError(PrinterStep::write, errnoValue, status,
                   errnoValue == ETIMEDOUT ? "no answer for " + secondsText(timeout_) : "");
}

}  // namespace boxdot
