#pragma once
// A sheet as a job of the print spooler (CUPS): the job is created, held,
// and its one document started when the sheet begins; every byte is handed
// over as it comes; when the sheet ends the document is finished and the
// job let go, so it prints. It prints whole or not at all: a failure, or a
// close before the finish, cancels the job. Failures become run-time
// errors, as a device's do.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "printer/settings/printer_settings.hpp"
#include "printer/spooler/spooled_job.hpp"
#include "sheet/sheet_description.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

// The printable area of a page in points, from the queue's default paper.
struct PageArea {
  double width = 0;
  double length = 0;
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
};

using SpoolerOptions = std::vector<std::pair<std::string, std::string>>;

// The text filter's layout for a page printer: the whole sheet on one page,
// as large as fits but never larger than 10 characters an inch, the same
// spacing across and down.
SpoolerOptions pageLayoutOptions(const PageArea& page, const SheetDescription& sheet);

// The run-time error for an IPP status of a failed request.
ErrorNumber spoolerErrorFor(int ippStatus);

class SpoolerJob {
 public:
  SpoolerJob();
  ~SpoolerJob();  // closes
  SpoolerJob(const SpoolerJob&) = delete;
  SpoolerJob& operator=(const SpoolerJob&) = delete;

  // Finds the destination (the spooler's default when its name is empty),
  // creates the job and starts its document. A spooler that answers nothing
  // for `timeout` is "Device timeout", at any step. On failure raises its
  // run-time error, the job cancelled, and stays closed.
  void open(const SpoolerDestination& destination, const SheetDescription& sheet,
            std::chrono::milliseconds timeout);
  // Hands the bytes to the spooler, or cancels the job and raises the error
  // of the failure.
  void writeBytes(std::string_view bytes);
  // Finishes the document and lets the job go, so it prints; on a failure
  // cancels the job and raises the error. The job is the spooler's then.
  void finish();
  // Cancels a job not finished, raising nothing; a finished one is left
  // alone.
  void close() noexcept;
  // The job while it is open: its queue and number.
  SpooledJob spooled() const;

  struct Connection;

 private:
  [[noreturn]] void fail(ErrorNumber number);
  void cancel() noexcept;
  std::unique_ptr<Connection> connection_;
};

}  // namespace boxdot
