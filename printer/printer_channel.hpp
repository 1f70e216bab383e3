#pragma once
// The connection to the printer, opened by the first item of a sheet: a
// character device, or a job of the print spooler.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "printer/settings/printer_problem.hpp"
#include "printer/settings/printer_settings.hpp"
#include "printer/spooler/print_document.hpp"
#include "printer/spooler/spooled_job.hpp"
#include "sheet/printer_sink.hpp"
#include "sheet/sheet_description.hpp"

namespace boxdot {

// What the channel tried when a sheet's printer failed: the front ends name
// the printer and say what to do from it and the Failure.
struct PrinterAttempt {
  std::string printer;  // as a message names it (printerNameFor)
  PrinterRoute route = PrinterRoute::device;
  PrinterSettings settings;  // as the route was taken with them
};

class PrinterDevice;
class SpoolerJobPort;
class WaitingOutput;

class PrinterChannel : public PrinterSink {
 public:
  // Without settings the channel reads them from the environment at each
  // sheet's first item.
  PrinterChannel();
  // `waiting` (may be null) is served while a slow device makes the sheet
  // wait: the terminal's frames.
  explicit PrinterChannel(PrinterSettings settings, WaitingOutput* waiting = nullptr);
  ~PrinterChannel() override;
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;

  // Who makes the documents of page printers (may be null: then a page
  // printer's queue is "Device unavailable"). The channel draws nothing.
  void makePagesWith(PageDocuments* pages) { pages_ = pages; }
  // Says what the next sheet is (a spooler job is named by it, and a page
  // printer's document made from it). Opens and sends nothing.
  void beginSheet(const SheetDescription& sheet) override;
  // The sheet's last item has been handed over: a spooler job finishes its
  // document, so the sheet prints now; a device stays open, once a
  // terminal line (a serial printer) has sent every byte on.
  void endSheet() override;
  // Sends one text item, opening the channel first if it is closed.
  void printerWrite(std::string_view text) override;
  // Sends CR LF as an item of its own.
  void printerEndLine() override;
  // Closes the channel, sending nothing; a spooler job whose sheet has not
  // ended is cancelled, so none of it prints. Harmless when closed.
  void close();
  bool isOpen() const;
  // What was tried when the printer ended the last sheet with a failure;
  // nullopt when it did not.
  const std::optional<PrinterAttempt>& failedAttempt() const { return failedAttempt_; }
  // The spooler job of the sheet that ended last, once it was handed over
  // whole; none for a device or before a sheet has ended.
  const std::optional<SpooledJob>& lastJob() const { return lastJob_; }

 private:
  void openPrinter();
  void send(std::string_view bytes);
  // Runs `step`, noting the failure if it raises an error.
  template <typename Step>
  void noteFailure(Step step);
  std::unique_ptr<PrinterDevice> device_;
  std::unique_ptr<SpoolerJobPort> job_;
  SheetDescription sheet_;
  std::optional<PrinterSettings> settings_;
  WaitingOutput* waiting_ = nullptr;
  PageDocuments* pages_ = nullptr;
  // The printer opened last, and how.
  PrinterSettings opened_;
  PrinterRoute route_ = PrinterRoute::device;
  std::optional<PrinterAttempt> failedAttempt_;
  std::optional<SpooledJob> lastJob_;
};

}  // namespace boxdot
