/*
 * Makes the PDF of a sheet for the printer and words the reason when a sheet does not fit. Both
 * documentFor methods go through printerDocument, which returns a document or a refusal and raises
 * drawing failures as printer errors. They differ in what a refusal becomes: RequestPages throws
 * it with its full text, ScreenPages raises a printer error.
 */
#include "app/sheet_pages.hpp"

#include <cmath>
#include <new>

#include "app/sheet_start.hpp"
#include "page/page_drawing.hpp"
#include "printer/settings/printer_problem.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

// Works in whole tenths of a millimetre and puts the point in before the last digit: 5 mm gives
// "50" and then "5.0 mm".
std::string pitchText(Points pitch) {
  const double tenths = std::round(toMillimetres(pitch).value * 10.0);
  std::string text = std::to_string(static_cast<long>(tenths));
  // Below one millimetre there is a single digit, and the point needs one in front of it: "4"
  // becomes "04", then "0.4 mm".
  if (text.size() < 2) text.insert(0, "0");
  return text.insert(text.size() - 1, ".") + " mm";
}

// A paper too small for two dots is answered first, since the number of boards plays no part
// there; otherwise the text tells how many boards would fit.
std::string refusalText(const SheetRefusal& refusal, const SheetRequest& request,
                        std::string_view page) {
  if (refusal.reason == SheetRefusal::Reason::paperTooSmall) {
    return "one " + std::string(page) + " does not hold two dots " + pitchText(refusal.pitch) +
           " apart inside margins of " + pitchText(refusal.leastMargin);
  }
  // A copy reduced to one plain board, so that its title gives only the board's own description;
  // the number of boards and the score lines are added to the sentence separately.
  SheetRequest alone = request;
  alone.boards = 1;
  alone.score = false;
  alone.width.reset();
  alone.coordinates = false;
  // Counts on the title starting with "boxdot ", whose seven characters are cut off without a
  // check.
  const std::string size = sheetTitle(alone).substr(std::string_view("boxdot ").size());
  const int most = refusal.boardsFitting;
  return boardsText(request.boards) + " of " + size +
         (request.score ? " with score lines" : "") + " do not fit one " + std::string(page) +
         " at " + pitchText(refusal.pitch) +
         (most == 0 ? ": not even one fits" : ": at most " + std::to_string(most) + " fit");
}

std::variant<PrintDocument, SheetRefusal> printerDocument(const SheetDescription& sheet,
                                                          const Paper& paper,
                                                          std::optional<Orientation> orientation) {
  PageFitting fitting = printerFitting;
  fitting.orientation = orientation;
  // Declared outside the try block so that it can be read after it; the refusal it starts with is
  // only a filler that a successful call overwrites.
  std::variant<SheetDocument, SheetRefusal> made{SheetRefusal{}};
  try {
    made = makeSheetDocument(sheet, paper, fitting, DocumentFormat::pdf);
  } catch (const LabelFontUnreadable& failure) {
    raisePrinterError(error::deviceIoError,
                      {PrinterCause::labelFontUnreadable,
                       "cannot read the labels' font " + failure.file(), failure.file()});
  } catch (const DrawingFailed&) {
    // cairo fails for want of memory, above all.
    raisePrinterError(error::outOfMemory, {PrinterCause::outOfMemory});
  } catch (const std::bad_alloc&) {
    raisePrinterError(error::outOfMemory, {PrinterCause::outOfMemory});
  }
  if (const SheetRefusal* refusal = std::get_if<SheetRefusal>(&made)) return *refusal;
  SheetDocument& document = std::get<SheetDocument>(made);
  // The bytes are moved, not copied, out of the local result, which is not used again.
  return PrintDocument{"application/pdf", std::move(document.bytes), document.orientation};
}

PrintDocument RequestPages::documentFor(const SheetDescription& sheet, const Paper& paper,
                                        std::optional<Orientation> orientation) {
  std::variant<PrintDocument, SheetRefusal> made = printerDocument(sheet, paper, orientation);
  if (const SheetRefusal* refusal = std::get_if<SheetRefusal>(&made)) {
    // writeSheet catches this and returns the text with exit status 2.
    throw SheetRefused(refusalText(*refusal, request_, "page of the printer's paper"));
  }
  return std::get<PrintDocument>(std::move(made));
}

PrintDocument ScreenPages::documentFor(const SheetDescription& sheet, const Paper& paper,
                                       std::optional<Orientation> orientation) {
  std::variant<PrintDocument, SheetRefusal> made = printerDocument(sheet, paper, orientation);
  // Only the fact of a refusal counts here; its reason and the number of boards that would fit are
  // dropped.
  if (std::holds_alternative<SheetRefusal>(made)) {
    raisePrinterError(error::deviceUnavailable,
                      {PrinterCause::unknown, "the sheet does not fit the printer's paper"});
  }
  return std::get<PrintDocument>(std::move(made));
}

}  // namespace boxdot
