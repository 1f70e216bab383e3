#pragma once
// A sheet as a job of the print spooler (CUPS): the job is created, held,
// when the sheet begins. A queue that takes bytes (raw, or a character
// printer's driver) gets its one document started then and every byte as it
// comes; a page printer gets the sheet's finished document, made for its
// paper before the job is created, when the sheet ends. Then the document
// is finished and the job let go, so it prints. It prints whole or not at
// all: a failure, or a close before the finish, cancels the job. Failures
// become run-time errors, as a device's do.

#include <chrono>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "printer/settings/printer_problem.hpp"
#include "printer/spooler/destination_options.hpp"
#include "printer/spooler/print_document.hpp"
#include "printer/spooler/queue_report.hpp"
#include "printer/spooler/spooler_access.hpp"
#include "printer/settings/printer_settings.hpp"
#include "printer/spooler/spooled_job.hpp"
#include "termination/run_time_error.hpp"
#include "units/paper.hpp"

namespace boxdot {

// What an IPP status of a failed request means for the printer.
Cause spoolerCauseFor(int ippStatus);
// The run-time error for an IPP status of a failed request.
ErrorNumber spoolerErrorFor(int ippStatus);

class SpoolerJob : public SpoolerJobPort {
 public:
  SpoolerJob();
  ~SpoolerJob() override;  // closes
  SpoolerJob(const SpoolerJob&) = delete;
  SpoolerJob& operator=(const SpoolerJob&) = delete;

  // Finds the destination (the spooler's default when its name is empty),
  // creates the job named `title` and, for a queue that takes bytes, starts
  // its document; a page printer's document is asked of `pages` for the
  // queue's paper first (without one such a queue is "Device unavailable";
  // a sheet it refuses leaves no job). A spooler that answers nothing for
  // `timeout` is "Device timeout", at any step. On failure raises its
  // run-time error, the job cancelled, and stays closed.
  void open(const SpoolerDestination& destination, const std::string& title,
            const PageDocumentFor& pages, std::chrono::milliseconds timeout) override;
  // Hands the bytes to the spooler, or cancels the job and raises the error
  // of the failure. A page printer's job takes none: it has its document.
  void writeBytes(std::string_view bytes) override;
  // Finishes the document (a page printer's is sent now) and lets the job
  // go, so it prints; on a failure cancels the job and raises the error.
  // The job is the spooler's then.
  void finish() override;
  // Cancels a job not finished, raising nothing; a finished one is left
  // alone.
  void close() noexcept override;
  // The job while it is open: its queue and number.
  SpooledJob spooled() const override;

  struct Connection;

 private:
  [[noreturn]] void fail(const Failure& failure,
                         const std::source_location& where = std::source_location::current());
  void cancel() noexcept;
  std::unique_ptr<Connection> connection_;
};

}  // namespace boxdot
