/*
 * Opens the printer on demand: each write checks for a device and opens one if there is none, so a
 * write after close starts a fresh connection.
 */
#include "sheet/printer_channel.hpp"

#include <new>

#include "platform/printer_device.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

namespace {
constexpr std::string_view lineEnd = "\r\n";
}  // namespace

PrinterChannel::PrinterChannel() = default;
PrinterChannel::~PrinterChannel() = default;

void PrinterChannel::printerWrite(std::string_view text) {
  if (!isOpen()) openPrinter();
  device_->writeBytes(text);
}

void PrinterChannel::printerEndLine() {
  if (!isOpen()) openPrinter();
  device_->writeBytes(lineEnd);
}

void PrinterChannel::close() { device_.reset(); }

bool PrinterChannel::isOpen() const { return device_ != nullptr; }

void PrinterChannel::openPrinter() {
  // Kept local until open returns: if device_ were set earlier, a failed open would leave isOpen
  // true and the next write would skip opening.
  std::unique_ptr<PrinterDevice> device;
  PrinterSettings settings;
  try {
    device = std::make_unique<PrinterDevice>();
    settings = readPrinterSettings();
  } catch (const std::bad_alloc&) {
    raiseFatalError(error::outOfMemory);
  }
  // Raises the device's error and leaves the channel closed.
  device->open(settings);
  device_ = std::move(device);
}

}  // namespace boxdot
