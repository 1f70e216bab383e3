/*
 * Checks the errno mapping as a plain table, then drives a real PrinterDevice against
 * pseudo-terminals, /dev/full, /dev/null and files that are no devices. The device tests open
 * through the same settings helper, turn a raised failure into its number (0 when nothing was
 * raised) and compare what arrived at the other end. The pty tests that compare a whole stream
 * close the device before they read it.
 */
#include "printer/device/printer_device.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "console/testing/grid_text.hpp"
#include "printer/testing/printer_test_support.hpp"

namespace boxdot {
namespace {

using namespace std::chrono_literals;
using testing::errorRaisedBy;
using testing::PrinterPty;
using testing::ScopedEnvironment;

// The timeout is left as PrinterSettings sets it, so a test that holds the printer back has to let
// it go within that time.
PrinterSettings settingsFor(const std::string& path) {
  PrinterSettings settings;
  settings.kind = PrinterKind::device;
  settings.path = path;
  return settings;
}

// An empty status means that the port's status lines could not be read. Number and cause are both
// expected, since several causes share a number: offLine and noAnswer are both deviceTimeout.
struct ErrorCase {
  PrinterStep step;
  int errnoValue;
  std::optional<int> status;
  ErrorNumber expected;
  Cause cause;
};

TEST(PrinterErrorFor, MapsEachFailureToItsRunTimeErrorAndCause) {
  using C = Cause;
  // The status rows pin the order of the checks: paper out first, then not selected, then fault.
  // So 0x38 is out of paper although the selected and no-error bits are set, and 0x08 is off line
  // because 0x10 is missing. With 0x98 none of the three applies, and the errno alone decides.
  const ErrorCase cases[] = {
      {PrinterStep::open, ENOENT, {}, error::deviceUnavailable, C::noSuchDevice},
      {PrinterStep::open, ENXIO, {}, error::deviceUnavailable, C::noSuchDevice},  // lp0, no port
      {PrinterStep::open, ENODEV, {}, error::deviceUnavailable, C::noSuchDevice},  // unplugged
      {PrinterStep::open, EISDIR, {}, error::deviceUnavailable, C::ioError},
      {PrinterStep::open, ENOSPC, {}, error::deviceUnavailable, C::ioError},
      {PrinterStep::open, EBUSY, {}, error::permissionDenied, C::inUse},  // another program's
      {PrinterStep::open, EACCES, {}, error::permissionDenied, C::noPermission},
      {PrinterStep::open, EPERM, {}, error::permissionDenied, C::noPermission},
      {PrinterStep::open, EROFS, {}, error::permissionDenied, C::noPermission},
      {PrinterStep::write, ENOSPC, {}, error::outOfPaper, C::outOfPaper},
      {PrinterStep::write, EIO, {}, error::deviceIoError, C::ioError},  // a pty, master closed
      {PrinterStep::write, EIO, 0x20 | 0x10 | 0x08, error::outOfPaper, C::outOfPaper},
      {PrinterStep::write, EIO, 0x08, error::deviceTimeout, C::offLine},  // not selected
      {PrinterStep::write, EIO, 0x10, error::deviceFault, C::fault},
      {PrinterStep::write, EIO, 0x10 | 0x08 | 0x80, error::deviceIoError, C::ioError},
      {PrinterStep::write, ETIMEDOUT, {}, error::deviceTimeout, C::noAnswer},
      {PrinterStep::write, ETIMEDOUT, 0x20 | 0x18, error::outOfPaper, C::outOfPaper},
      {PrinterStep::write, ETIMEDOUT, 0x18, error::deviceTimeout, C::noAnswer},  // merely busy
      {PrinterStep::write, ENXIO, {}, error::deviceUnavailable, C::noSuchDevice},
      {PrinterStep::write, ENODEV, {}, error::deviceUnavailable, C::noSuchDevice},
      {PrinterStep::write, EACCES, {}, error::permissionDenied, C::noPermission},
      {PrinterStep::write, EPERM, {}, error::permissionDenied, C::noPermission},
      {PrinterStep::write, EROFS, {}, error::permissionDenied, C::noPermission},
      {PrinterStep::write, EBUSY, {}, error::permissionDenied, C::inUse},
      {PrinterStep::write, EPIPE, {}, error::deviceIoError, C::ioError},
      {PrinterStep::write, EINVAL, {}, error::deviceIoError, C::ioError},
  };
  for (const ErrorCase& c : cases) {
    // A status of -1 in the trace stands for a row without one.
    SCOPED_TRACE(::testing::Message() << (c.step == PrinterStep::open ? "open" : "write")
                                      << " errno " << c.errnoValue << " status "
                                      << c.status.value_or(-1));
    EXPECT_EQ(printerErrorFor(c.step, c.errnoValue, c.status), c.expected);
    EXPECT_EQ(printerCauseFor(c.step, c.errnoValue, c.status), c.cause);
  }
}

TEST(PrinterDeviceTest, PtyPassesEveryByteUnchangedAndGetsItsSettingsBack) {
  PrinterPty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  // With ONLCR off from the start, a line feed would pass unchanged even if open() switched
  // nothing.
  ASSERT_NE(before.c_oflag & ONLCR, 0u) << "the test needs the pty's default settings";

  PrinterDevice device;
  device.open(settingsFor(pty.path()));
  EXPECT_EQ(pty.receivedSoFar(), "") << "opening sends nothing";
  termios during{};
  // The settings belong to the terminal and not to a descriptor, so the test's own slave
  // descriptor shows what the device changed.
  ASSERT_EQ(tcgetattr(pty.slave(), &during), 0);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  EXPECT_EQ(during.c_iflag & (IXON | IXOFF), 0u);

  // The length is given because the text holds a NUL: built from the literal alone, the string
  // would end after ten of its twelve bytes.
  const std::string bytes = std::string("  .\r\n\n\t\x1b\x7f\xff\0!", 12);
  device.writeBytes(bytes);
  device.writeBytes("");
  device.close();
  EXPECT_EQ(pty.receivedSoFar(), bytes);

  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  device.close();  // harmless twice
  EXPECT_EQ(pty.receivedSoFar(), "") << "closing sends nothing";
}

// The thread's scheduler state from /proc: 'S' while it sleeps in a wait.
char threadState(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  // The thread's name stands in parentheses and may itself hold spaces or a closing one, so the
  // last one is searched for. In "7 (a) b) S 1" the state is two places after it. A file that
  // could not be read gives '?', which the waiting loop takes as not yet asleep.
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

TEST(PrinterDeviceTest, PrinterThatHoldsBackResumesWithoutLosingOrDoublingBytes) {
  PrinterPty pty;
  PrinterDevice device;
  device.open(settingsFor(pty.path()));
  // Suspends the line's output: the device's writes are refused with EAGAIN and it has to wait
  // until TCOON below.
  ASSERT_EQ(tcflow(pty.slave(), TCOOFF), 0);

  std::string sheet;
  // Counting numbers make 13,890 bytes in which a lost or doubled piece shows, as it would not in
  // a run of equal characters.
  for (int i = 0; i < 3000; ++i) sheet += std::to_string(i) + ' ';
  std::atomic<pid_t> writerId{0};
  // Starts at -1 so that a writer that never stored its result cannot pass for success. A plain
  // int will do, since it is read after the join.
  int writerError = -1;
  std::thread writer([&] {
    // The directory under /proc/self/task is named by the kernel's thread id, which std::thread
    // does not give.
    writerId = static_cast<pid_t>(syscall(SYS_gettid));
    writerError = errorRaisedBy([&] { device.writeBytes(sheet); });
  });
  // Let the writer find the printer holding back before it resumes.
  while (writerId == 0) std::this_thread::yield();
  // Bounded to 20,000 looks, at least 20 seconds of pauses, so that a writer that never sleeps
  // cannot hang the test here.
  for (int i = 0; i < 20000 && threadState(writerId) != 'S'; ++i) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(tcflow(pty.slave(), TCOON), 0);
  writer.join();
  device.close();
  EXPECT_EQ(writerError, 0);
  EXPECT_EQ(pty.receivedSoFar(), sheet);
}

TEST(PrinterDeviceTest, HungUpPtyIsAnIoErrorAfterEveryByteBeforeIt) {
  // Far more than a pty holds, so the writer is still at work when it goes.
  std::string sheet;
  for (int i = 0; i < 70000; ++i) sheet += "  .";
  // The sheet is 210,000 bytes and the pty is to hang up after 1000. That is 333 whole cells and
  // one space, so the cut falls inside a cell.
  PrinterPty pty(1000);
  PrinterDevice device;
  device.open(settingsFor(pty.path()));
  // The write after the hang-up fails with EIO. A pty has no status lines to ask, so it stays a
  // plain I/O error.
  EXPECT_EQ(errorRaisedBy([&] { device.writeBytes(sheet); }), error::deviceIoError);
  device.close();
  EXPECT_EQ(pty.receivedUntilHangUp(), sheet.substr(0, 1000));
}

TEST(PrinterDeviceTest, DevFullIsOutOfPaperAndDevNullTakesEverything) {
  PrinterDevice device;
  // Neither file is a terminal or a line printer, so open() changes no settings on them; the write
  // to /dev/full fails with ENOSPC.
  device.open(settingsFor("/dev/full"));
  EXPECT_EQ(errorRaisedBy([&] { device.writeBytes("."); }), error::outOfPaper);
  device.close();

  // The same object is opened again after a failed write: close() has to leave nothing behind that
  // spoils the next use.
  device.open(settingsFor("/dev/null"));
  EXPECT_EQ(errorRaisedBy([&] { device.writeBytes(std::string(100000, '.')); }), 0);
  device.close();
}

TEST(PrinterDeviceTest, OnlyCharacterDevicesOpen) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("boxdot-printer-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto file = folder / "lp0";
  std::ofstream(file) << "a file bearing the port's name";
  const auto fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  // Four ways to the same number: the missing path fails with ENOENT, the FIFO without a reader
  // with ENXIO and the folder with EISDIR, while the regular file does open and is turned down by
  // its type.
  const std::string rejected[] = {(folder / "missing").string(), file.string(), fifo.string(),
                                  folder.string()};
  for (const std::string& path : rejected) {
    PrinterDevice device;
    EXPECT_EQ(errorRaisedBy([&] { device.open(settingsFor(path)); }), error::deviceUnavailable)
        << path;
    EXPECT_FALSE(device.isOpen());
  }
  {
    // A FIFO with a reader opens; it is still no printer.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // With the reader there the system's open succeeds, so the refusal has to come from the check
    // of the file's type.
    PrinterDevice device;
    EXPECT_EQ(errorRaisedBy([&] { device.open(settingsFor(fifo)); }), error::deviceUnavailable);
    char byte = 0;
    // The device has closed its end by now, so the read finds the end of the file and returns 0; a
    // byte sent before the check would make it 1.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing reached the FIFO";
    ::close(reader);
  }
  // Unchanged text shows that the refused open neither truncated the file nor wrote to it.
  std::ifstream back(file);
  std::string content;
  std::getline(back, content);
  EXPECT_EQ(content, "a file bearing the port's name") << "the file was left alone";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace boxdot
