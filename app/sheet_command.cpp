#include "app/sheet_command.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <thread>

#include "console/screen/console.hpp"
#include "app/job_status_row.hpp"
#include "page/page_drawing.hpp"
#include "page/page_layout.hpp"
#include "platform/paper_size.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_descriptor.hpp"
#include "printer/printer_channel.hpp"
#include "printer/settings/printer_settings.hpp"
#include "printer/spooler/job_follower.hpp"
#include "sheet/dot_sheet.hpp"
#include "sheet/sheet_pattern.hpp"
#include "sheet/printer_sink.hpp"
#include "termination/error_messages.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

namespace {

// The sheet's progress goes nowhere: there is no screen.
class NoDisplay : public ConsoleDevice {
 public:
  void present(const ConsoleState&) override {}
  KeyValue pollKey() override { return {}; }
  KeyValue waitKey() override { return {}; }
  KeyValue waitKeyUntil(Clock::time_point) override { return {}; }
  void discardTypeAhead() override {}
  void waitForKeyPress(std::optional<Clock::time_point>) override {}
  void restore(const ConsoleState&) override {}
};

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

// The sheet as the printer would print it, in whole dots and rows.
SheetGrid gridOf(const SheetRequest& request) {
  const SheetExtent extent = sheetExtent(request.dotsAcross, request.linesDown);
  return {extent.dotsAcross, extent.rows, &sheetPatternFor(request.pens),
          sheetTitle(request.dotsAcross, request.linesDown, request.pens)};
}

// Half an inch all round: inside what any office printer can print.
constexpr double fileMargin = mmToPoints(12.7);

std::string drawSheet(const SheetRequest& request) {
  const SheetGrid grid = gridOf(request);
  if (request.format == SheetFormat::svg) return drawSvg(layOutDrawing(grid));
  const PaperSize size = request.paper ? *request.paper : systemPaper();
  const Paper paper{size.width,
                    size.height,
                    {fileMargin, fileMargin, fileMargin, fileMargin},
                    Orientation::portrait};
  return drawPdf(layOutPages(grid, paper), grid.title);
}

// The pages, written whole to `outputFd`; a PDF never to a terminal, where
// it would only scramble the screen.
SheetOutcome writePages(const SheetRequest& request, int outputFd) {
  if (request.format == SheetFormat::pdf && ::isatty(outputFd) == 1) {
    return {2, "a PDF is not written to a terminal: send standard output to a file or a pipe"};
  }
  std::string document;
  try {
    document = drawSheet(request);
  } catch (const DrawingFailed& failure) {
    return failed("drawing the sheet", failure.what());
  }
  if (const int error = writeEverything(outputFd, document); error != 0) {
    return failed("standard output", std::strerror(error));
  }
  return {};
}

// How often the wait for a job's end looks at the latest answer and whether
// an end (Ctrl-C) was asked for; the follower asks the spooler once a second.
constexpr std::chrono::milliseconds jobCheckPace{250};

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

// Follows the job until it ends, a line on standard error for each change.
// An end asked for (Ctrl-C) stops the waiting and leaves the job to the
// spooler.
SheetOutcome waitForJob(const SpooledJob& job) {
  JobFollower follower(job);
  std::string said;
  for (;;) {
    endIfAsked();
    if (const std::optional<JobStatus> status = follower.latest()) {
      const std::string text = jobStatusText(job, *status);
      if (text != said) writeLine(STDERR_FILENO, clockTime() + " " + text);
      said = text;
      if (status->reached && isFinal(status->state)) {
        if (status->state == JobState::completed) return {};
        return {status->state == JobState::cancelled ? jobCancelledStatus : jobAbortedStatus,
                "job " + job.destination + "-" + std::to_string(job.id) + " " +
                    (status->state == JobState::cancelled ? "cancelled" : "aborted")};
      }
    }
    std::this_thread::sleep_for(jobCheckPace);
  }
}

}  // namespace

SheetOutcome writeSheet(const SheetRequest& request, int outputFd) {
  if (request.format != SheetFormat::text) return writePages(request, outputFd);
  NoDisplay display;
  Console console(display);
  if (request.printer) {
    // A bad setting is reported before anything is sent, as at the screens;
    // --printer takes the place of BOXDOT_PRINTER.
    PrinterSettings settings;
    try {
      settings = readPrinterSettings(*request.printer);
    } catch (const BadPrinterSetting& problem) {
      return {2, problem.what()};
    }
    PrinterChannel printer(std::move(settings));
    try {
      printSheet(console, printer, request.dotsAcross, request.linesDown, request.pens);
    } catch (const FatalError& failure) {
      return failed(*request.printer, errorMessage(failure.number));
    }
    // As lp answers, for scripts that read the id; a device has no job.
    const std::optional<SpooledJob>& job = printer.lastJob();
    if (!job) return {};
    writeLine(outputFd, "request id is " + job->destination + "-" + std::to_string(job->id) +
                            " (1 file(s))");
    if (request.wait) return waitForJob(*job);
    return {};
  }
  SheetBytes sheet;
  printSheet(console, sheet, request.dotsAcross, request.linesDown, request.pens);
  if (const int error = writeEverything(outputFd, sheet.bytes()); error != 0) {
    return failed("standard output", std::strerror(error));
  }
  return {};
}

}  // namespace boxdot
