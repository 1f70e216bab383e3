#include "app/sheet_command.hpp"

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

#include "app/job_status_row.hpp"
#include "app/sheet_start.hpp"
#include "app/sheet_pages.hpp"
#include "page/page_drawing.hpp"
#include "page/sheet_document.hpp"
#include "platform/paper_size.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_descriptor.hpp"
#include "printer/printer_channel.hpp"
#include "printer/settings/printer_settings.hpp"
#include "printer/spooler/job_follower.hpp"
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

// The document, or the one line saying why the sheet does not go on its
// paper.
struct Drawn {
  std::string document;
  std::string problem;
};

Drawn drawSheet(const SheetRequest& request) {
  const NamedPaper paper = request.paper ? *request.paper : systemPaper();
  PageFitting fitting = fileFitting;
  if (request.pitch) fitting.pitch = Millimetres{*request.pitch};
  fitting.largestPitch = request.pitchFit;
  if (request.dot) fitting.dot = Millimetres{*request.dot};
  fitting.orientation = request.orientation;
  const auto made =
      makeSheetDocument(describeRequest(request), paper.paper, fitting,
                        request.format == SheetFormat::svg ? DocumentFormat::svg : DocumentFormat::pdf);
  if (const SheetRefusal* refusal = std::get_if<SheetRefusal>(&made)) {
    return {{}, refusalText(*refusal, request, paper.name + " page")};
  }
  return {std::get<SheetDocument>(made).bytes, {}};
}

// The pages, written whole to `outputFd`; a PDF never to a terminal, where
// it would only scramble the screen.
SheetOutcome writePages(const SheetRequest& request, int outputFd) {
  if (request.format == SheetFormat::pdf && ::isatty(outputFd) == 1) {
    return {2, "a PDF is not written to a terminal: send standard output to a file or a pipe"};
  }
  Drawn drawn;
  try {
    drawn = drawSheet(request);
  } catch (const DrawingFailed& failure) {
    return failed("drawing the sheet", failure.what());
  }
  if (!drawn.problem.empty()) return {2, drawn.problem};
  const std::string& document = drawn.document;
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
  JobQuestions questions(job, pace.patience, {});
  std::string said;
  for (;;) {
    endIfAsked();
    const JobStatus status = questions.ask();
    endIfAsked();  // a question cut short by the end is no answer
    const std::string text = jobStatusText(job, status);
    if (text != said) writeLine(STDERR_FILENO, clockTime() + " " + text);
    said = text;
    if (status.reached && isFinal(status.state)) return jobEnd(job, status.state);
    sleepUnlessEnded(pace.interval);
  }
}

}  // namespace

SheetOutcome writeSheet(const SheetRequest& request, int outputFd) {
  if (request.format != SheetFormat::text) return writePages(request, outputFd);
  const BoardSheet board = boardSheetOf(request);
  if (isBoardSheet(request) && boardsAcross(board) < 1) {
    return {2, "--width " + std::to_string(board.width) + " is too narrow for one board of " +
                   std::to_string(boardColumns(board)) + " columns"};
  }
  if (request.printer) {
    // A bad setting is reported before anything is sent, as at the screens;
    // --printer takes the place of BOXDOT_PRINTER.
    PrinterSettings settings;
    try {
      settings = readPrinterSettings(*request.printer);
      settings.destination.copies = request.copies;
    } catch (const BadPrinterSetting& problem) {
      return {2, problem.what()};
    }
    PrinterChannel printer(std::move(settings));
    RequestPages pages(request);
    printer.makePagesWith(&pages);
    try {
      printRequestedSheet(printer, request);
    } catch (const SheetRefused& refusal) {
      return {2, refusal.what()};
    } catch (const FatalError& failure) {
      const auto& said = printer.failure();
      if (!said) return failed(*request.printer, errorMessage(failure.number));
      return failed(*request.printer,
                    said->said() + (said->remedy.empty() ? "" : "; " + said->remedy));
    }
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
  SheetBytes sheet;
  printRequestedSheet(sheet, request);
  if (const int error = writeEverything(outputFd, sheet.bytes()); error != 0) {
    return failed("standard output", std::strerror(error));
  }
  return {};
}

}  // namespace boxdot
