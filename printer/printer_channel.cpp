#include "printer/printer_channel.hpp"

#include <new>
#include <utility>

#include "platform/signals.hpp"
#include "printer/device/printer_device.hpp"
#include "printer/settings/printer_problem.hpp"
#include "printer/spooler/spooler_access.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

PrinterChannel::PrinterChannel() = default;
PrinterChannel::PrinterChannel(PrinterSettings settings, WaitingOutput* waiting)
    : settings_(std::move(settings)), waiting_(waiting) {}
PrinterChannel::~PrinterChannel() = default;

void PrinterChannel::beginSheet(const SheetDescription& sheet) {
  sheet_ = sheet;
  lastJob_.reset();
}

template <typename Step>
void PrinterChannel::noteFailure(Step step) {
  try {
    step();
  } catch (const Failure&) {
    failedAttempt_ = PrinterAttempt{printerNameFor(route_, opened_), route_, opened_};
    throw;
  }
}

void PrinterChannel::endSheet() {
  // A serial line's bytes still on their way are no printed sheet yet.
  if (device_) noteFailure([&] { device_->drain(); });
  if (!job_) return;
  std::unique_ptr<SpoolerJobPort> job = std::move(job_);
  const SpooledJob spooled = job->spooled();
  noteFailure([&] { job->finish(); });
  lastJob_ = spooled;
}

void PrinterChannel::printerWrite(std::string_view text) {
  noteFailure([&] { send(text); });
}

void PrinterChannel::printerEndLine() {
  noteFailure([&] { send(lineEnd); });
}

void PrinterChannel::send(std::string_view bytes) {
  endIfAsked();  // a safe point: an end a signal asked for stops the sheet here
  if (!isOpen()) openPrinter();
  if (device_) {
    device_->writeBytes(bytes);
  } else {
    job_->writeBytes(bytes);
  }
}

void PrinterChannel::close() {
  device_.reset();
  job_.reset();
}

bool PrinterChannel::isOpen() const { return device_ != nullptr || job_ != nullptr; }

namespace {

// A printer of characters gets the names as bytes: printable ASCII only.
// Nothing has reached the printer yet.
void refuseNamesForText(const SheetDescription& sheet) {
  if (!printableAscii(sheet.heading)) {
    refuse(Cause::sheetRefused, "bad title \"" + sheet.heading +
                                    "\": printable ASCII characters only to a printer of text");
  }
  if (!sheet.score) return;
  for (const std::string& name : sheet.players) {
    if (!printableAscii(name)) {
      refuse(Cause::sheetRefused,
             "bad player \"" + name + "\": names of printable ASCII characters only to a printer of text");
    }
  }
}

}  // namespace

void PrinterChannel::openPrinter() {
  const PrinterSettings settings = settings_ ? *settings_ : readPrinterSettings();
  // Asked here: an unset BOXDOT_PRINTER means /dev/lp0 only if it exists
  // when the sheet starts.
  const PrinterRoute route =
      choosePrinterRoute(settings.kind, settings.kind == PrinterKind::automatic &&
                                            printerDeviceExists(settings.path));
  failedAttempt_.reset();
  opened_ = settings;
  route_ = route;
  if (route == PrinterRoute::device) {
    refuseNamesForText(sheet_);
    std::unique_ptr<PrinterDevice> device;
    try {
      device = std::make_unique<PrinterDevice>(waiting_);
    } catch (const std::bad_alloc&) {
      raiseFailure({error::outOfMemory, Cause::outOfMemory});
    }
    // Raises the device's error and leaves the channel closed.
    device->open(settings);
    device_ = std::move(device);
    return;
  }
  std::unique_ptr<SpoolerJobPort> job;
  try {
    job = spoolerAccess().newJob();
  } catch (const std::bad_alloc&) {
    raiseFailure({error::outOfMemory, Cause::outOfMemory});
  }
  PageDocumentFor pages;
  bool drawn = false;
  if (pages_ != nullptr) {
    pages = [this, &drawn](const Paper& paper, std::optional<Orientation> orientation) {
      drawn = true;
      return pages_->documentFor(sheet_, paper, orientation);
    };
  }
  job->open(route == PrinterRoute::destination ? settings.destination : SpoolerDestination{},
            sheet_.title, pages, settings.timeout);
  if (!drawn) {
    try {
      refuseNamesForText(sheet_);
    } catch (const Failure&) {
      // The job has its document started but no byte of it: cancelled.
      job->close();
      throw;
    }
  }
  job_ = std::move(job);
}

}  // namespace boxdot
