#pragma once
// The printer as the OS offers it: a character device (parallel or USB
// printer, serial line, pseudo-terminal) that takes bytes unchanged, one at a
// time, and whose failures become run-time errors.

#include <termios.h>

#include <chrono>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "printer/device/device_restore.hpp"
#include "printer/settings/printer_problem.hpp"
#include "printer/settings/printer_settings.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

// Where the failure happened: opening the device, or handing it a byte.
enum class PrinterStep { open, write };

// What an errno of `step` means for the printer. `lineprinterStatus` is
// the LPGETSTATUS byte of a parallel or USB printer, when it could be read.
Cause printerCauseFor(PrinterStep step, int errnoValue,
                             std::optional<int> lineprinterStatus = std::nullopt);
// The run-time error for an errno of `step`, as printerCauseFor reads it.
ErrorNumber printerErrorFor(PrinterStep step, int errnoValue,
                            std::optional<int> lineprinterStatus = std::nullopt);

// Raises the run-time error of an errno of `step`, with its cause and the
// system's words (strerror, unless `words` says otherwise).
[[noreturn]] void raiseDeviceError(
    PrinterStep step, int errnoValue, std::optional<int> lineprinterStatus = std::nullopt,
    std::string words = {}, const std::source_location& where = std::source_location::current());

class WaitingOutput;

// Whether something is at `path` (an unset printer setting means /dev/lp0
// only if it exists when the sheet starts).
bool printerDeviceExists(const std::string& path);

class PrinterDevice {
 public:
  // `waiting` (may be null) is served while the device makes a write wait.
  explicit PrinterDevice(WaitingOutput* waiting = nullptr) : waiting_(waiting) {}
  ~PrinterDevice();
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;

  // Opens the device for raw transfer. Sends nothing. On failure raises its
  // run-time error and stays closed.
  void open(const PrinterSettings& settings);
  // Hands the bytes over one at a time; returns when the device has taken
  // them all, or raises the run-time error of the first failure.
  void writeBytes(std::string_view bytes);
  // Returns once a terminal line (a serial port) has sent on every byte
  // it was handed; the timeout measures its silence, as for a write, and
  // running out is the write's timeout error. Other devices have nothing
  // on the way.
  void drain();
  // Gives the device its settings back and closes it. Sends nothing.
  // Harmless when closed.
  void close();
  bool isOpen() const { return fd_ >= 0; }

 private:
  void writeByte(char byte);
  // Waits until the device may take a byte or the deadline passes; true when
  // poll() said writable. Only pauses briefly where poll() tells nothing.
  bool waitUntilWritable(std::chrono::steady_clock::time_point deadline);
  [[noreturn]] void raiseWriteError(int errnoValue);

  WaitingOutput* waiting_ = nullptr;
  int fd_ = -1;
  std::chrono::milliseconds timeout_{defaultPrinterTimeout};
  bool pollTellsNothing_ = false;  // poll() said writable and the write was refused
  // What close() gives back; lineprinterAbort is set for lp and usblp, where
  // LPABORT and LPGETSTATUS apply.
  DeviceSettings saved_;
};

}  // namespace boxdot
