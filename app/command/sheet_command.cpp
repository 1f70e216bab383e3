#include "app/command/sheet_command.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "app/common/job_status_row.hpp"
#include "app/common/sheet_pages.hpp"
#include "page/page_access.hpp"
#include "platform/signals.hpp"
#include "platform/wait_loop.hpp"
#include "platform/terminal_descriptor.hpp"
#include "printer/printer_channel.hpp"
#include "printer/settings/printer_settings.hpp"
#include "printer/spooler/job_follower.hpp"
#include "printer/spooler/spooler_access.hpp"
#include "sheet/board_sheet.hpp"
#include "sheet/dot_sheet.hpp"
#include "sheet/sheet_pattern.hpp"
#include "sheet/printer_sink.hpp"
#include "termination/error_messages.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

namespace {

// The printer's bytes, kept whole, to be written in one go.
class SheetBytes : public PrinterSink {
 public:
  void printerWrite(std::string_view text) override { bytes_ += text; }
  void printerEndLine() override { bytes_ += lineEnd; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

SheetOutcome failed(const std::string& what, std::string_view why) {
  return {255, what + ": " + std::string(why)};
}

// The one place a failure of the sheet becomes the command line's status
// and line: a refusal its own line and 2, else 255 and what failed, in the
// report's message and the failure's own words; the printing module's
// absence in its words alone.
SheetOutcome outcomeOf(const Failure& failure, const SheetRequest& request) {
  if (isRefusal(failure)) return {2, failure.words};
  if (request.printer) {
    const std::string remedy = printerRemedy(failure, true);
    return failed(*request.printer, failureText(failure) + (remedy.empty() ? "" : "; " + remedy));
  }
  if (failure.cause == Cause::partMissing) return {255, failure.words};
  if (request.format != SheetFormat::text) return failed("drawing the sheet", failure.words);
  return failed("the sheet", failureText(failure));
}

// The document; a sheet that does not go on its paper is refused with the
// one line saying why.
std::string drawSheet(const PlannedSheet& sheet) {
  const SheetRequest& request = sheet.request;
  const NamedPaper paper = request.paper ? *request.paper : pageAccess().systemPaper();
  PageFitting fitting = fileFitting;
  if (request.margin) fitting.leastMargin = toPoints(Millimetres{*request.margin});
  if (request.pitch) fitting.pitch = Millimetres{*request.pitch};
  fitting.largestPitch = request.pitchFit;
  if (request.dot) fitting.dot = Millimetres{*request.dot};
  fitting.orientation = request.orientation;
  fitting.words = request.words;
  const auto made =
      pageAccess().makeSheetDocument(sheet.description, paper.paper, fitting,
                        request.format == SheetFormat::svg ? DocumentFormat::svg : DocumentFormat::pdf);
  if (const SheetRefusal* refusal = std::get_if<SheetRefusal>(&made)) {
    refuse(Cause::sheetRefused, refusalText(*refusal, sheet, paper.name + " page"));
  }
  return std::get<SheetDocument>(made).bytes;
}

// The pages, written whole to `outputFd`; a PDF never to a terminal, where
// it would only scramble the screen.
SheetOutcome writePages(const PlannedSheet& sheet, int outputFd) {
  if (sheet.request.format == SheetFormat::pdf && ::isatty(outputFd) == 1) {
    refuse(Cause::sheetRefused,
           "a PDF is not written to a terminal: send standard output to a file or a pipe");
  }
  const std::string document = drawSheet(sheet);
  if (const int error = writeEverything(outputFd, document); error != 0) {
    return failed("standard output", std::strerror(error));
  }
  return {};
}

void writeLine(int fd, const std::string& line) {
  static_cast<void>(writeEverything(fd, line + "\n"));
}

std::string clockTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
  if (localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// How a job that changes no more ends the wait.
SheetOutcome jobEnd(const SpooledJob& job, JobState state) {
  const std::string name = "job " + job.destination + "-" + std::to_string(job.id);
  switch (state) {
    case JobState::completed:
      return {};
    case JobState::cancelled:
      return {jobCancelledStatus, name + " cancelled"};
    case JobState::gone:
      return {jobGoneStatus, name + " is no longer known to the spooler"};
    default:
      return {jobAbortedStatus, name + " aborted"};
  }
}

// Follows the job until it ends, a line on standard error for each change,
// asking on this thread: signals are its own, and an end asked for (Ctrl-C)
// cuts a question or a wait short and leaves the job to the spooler.
SheetOutcome waitForJob(const SpooledJob& job) {
  constexpr JobFollower::Pace pace;
  const std::unique_ptr<JobAsking> questions = spoolerAccess().questions(job, pace.patience);
  std::string said;
  for (;;) {
    endIfAsked();
    const JobStatus status = questions->ask();
    endIfAsked();  // a question cut short by the end is no answer
    const std::string text = jobStatusText(job, status);
    if (text != said) writeLine(STDERR_FILENO, clockTime() + " " + text);
    said = text;
    if (status.reached && isFinal(status.state)) return jobEnd(job, status.state);
    sleepUnlessEnded(pace.interval);
  }
}

// The sheet written; a failure on the way is raised, to be told in one
// place.
SheetOutcome writeOrRaise(const SheetRequest& request, int outputFd) {
  const PlannedSheet sheet = planSheet(request);
  if (request.format != SheetFormat::text) return writePages(sheet, outputFd);
  if (sheet.boards && boardsAcross(*sheet.boards) < 1) {
    refuse(Cause::sheetRefused, "--width " + std::to_string(sheet.boards->width) +
                                    " is too narrow for one board of " +
                                    std::to_string(boardColumns(*sheet.boards)) + " columns");
  }
  if (request.printer) {
    // A bad setting is reported before anything is sent, as at the screens;
    // --printer takes the place of BOXDOT_PRINTER.
    PrinterSettings settings = readPrinterSettings(*request.printer);
    settings.destination.copies = request.copies;
    PrinterChannel printer(std::move(settings));
    RequestPages pages(sheet);
    printer.makePagesWith(&pages);
    printPlannedSheet(printer, sheet);
    // As lp answers, for scripts that read the id; a device has no job.
    const std::optional<SpooledJob>& job = printer.lastJob();
    if (!job) return {};
    // An id that cannot be written is a failed run all the same: a script
    // would never learn what it has to follow or cancel. The job prints.
    const std::string id = "request id is " + job->destination + "-" + std::to_string(job->id) +
                           " (1 file(s))\n";
    if (const int error = writeEverything(outputFd, id); error != 0) {
      return {1, "standard output: " + std::string(std::strerror(error))};
    }
    if (request.wait) return waitForJob(*job);
    return {};
  }
  SheetBytes bytes;
  printPlannedSheet(bytes, sheet);
  if (const int error = writeEverything(outputFd, bytes.bytes()); error != 0) {
    return failed("standard output", std::strerror(error));
  }
  return {};
}

}  // namespace

SheetOutcome writeSheet(const SheetRequest& request, int outputFd) {
  try {
    return writeOrRaise(request, outputFd);
  } catch (const Failure& failure) {
    return outcomeOf(failure, request);
  }
}

}  // namespace boxdot
