#pragma once
// A sheet as the program starts it: named, described to its printer, its
// items sent with the counters on the screen, and its end told.

#include <string>

#include "sheet/sheet_request.hpp"
#include "console/screen/console.hpp"
#include "sheet/board_sheet.hpp"
#include "sheet/printer_sink.hpp"
#include "sheet/sheet_description.hpp"
#include "sheet/sheet_progress.hpp"

namespace boxdot {

// "1 board", "6 boards".
std::string boardsText(int boards);

// The sheet's name, as a spooler job and a page carry it: "boxdot 20 x 10
// big pens", and ", 6 boards" after it for a sheet of boards.
std::string sheetTitle(const SheetRequest& request);

// The boards as the text sheet prints them.
BoardSheet boardSheetOf(const SheetRequest& request);

// What the sheet is, as its printer is told; titled.
SheetDescription describeRequest(const SheetRequest& request);

// The counters of the printing screen: the line number on its row, the dot
// label and number under it, each brought to the display at once so the
// screen keeps pace with the printer.
class ScreenProgress : public SheetProgress {
 public:
  explicit ScreenProgress(Console& console) : console_(console) {}
  void sheetStarted(const SheetPattern& pattern) override;
  void rowStarted(float rowCounter) override;
  void dotStarted(float dotCounter) override;

 private:
  void show(long row, long column, std::string_view label, float value);
  Console& console_;
  const SheetPattern* pattern_ = &smallPenPattern;
};

// Tells `printer` what the sheet is, sends its items (a sheet of boards
// needs one board to fit its width) and tells it the sheet is over.
void printRequestedSheet(PrinterSink& printer, const SheetRequest& request,
                         SheetProgress& progress);
// The same with no counters to show.
void printRequestedSheet(PrinterSink& printer, const SheetRequest& request);

}  // namespace boxdot
