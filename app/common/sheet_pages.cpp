/*
 * Has a sheet laid out as a PDF for a page printer, and puts a layout's refusal into words.
 * printerDocument does the shared work and hands back either the document or the refusal; the two
 * documentFor overrides differ in how a refusal ends, one with the request's full sentence, the
 * other with a run-time error.
 */
#include "app/common/sheet_pages.hpp"

#include <cmath>
#include <new>

#include "page/page_access.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

// Works in whole tenths, so the digits come from an integer: 5 mm gives "50", then "5.0 mm". One
// digit is padded first, so 0.4 mm goes from "4" to "04" to "0.4 mm".
std::string pitchText(Points pitch) {
  const double tenths = std::round(toMillimetres(pitch).value * 10.0);
  std::string text = std::to_string(static_cast<long>(tenths));
  if (text.size() < 2) text.insert(0, "0");
  return text.insert(text.size() - 1, ".") + " mm";
}

// The two reasons tested first return early; whatever is left is worded as too many boards for one
// page. The hint about a PDF is held back when not even one board fits, since more pages would not
// help.
std::string refusalText(const SheetRefusal& refusal, const PlannedSheet& sheet,
                        std::string_view page) {
  if (refusal.reason == SheetRefusal::Reason::noGlyph) {
    return std::string(refusal.title ? "the title" : "the name") + " \"" + refusal.name +
           "\" cannot be drawn: " + refusal.missing;
  }
  if (refusal.reason == SheetRefusal::Reason::paperTooSmall) {
    return "one " + std::string(page) + " does not hold two dots " + pitchText(refusal.pitch) +
           " apart inside margins of " + pitchText(refusal.leastMargin);
  }
  const SheetRequest& request = sheet.request;
  const int most = refusal.boardsFitting;
  return boardsText(boardCount(request)) + " of " + sheetSizeText(sheet.description) +
         (request.score ? " with score lines" : "") + " do not fit one " + std::string(page) +
         " at " + pitchText(refusal.pitch) +
         (most == 0 ? ": not even one fits" : ": at most " + std::to_string(most) + " fit") +
         // A drawing holds one page, where a PDF would take several.
         (request.format == SheetFormat::svg && most > 0 ? "; an SVG holds one page, a PDF all"
                                                          : "");
}

std::variant<PrintDocument, SheetRefusal> printerDocument(const SheetDescription& sheet,
                                                          const Paper& paper,
                                                          std::optional<Orientation> orientation,
                                                          bool words) {
  // A copy, so the orientation and words set for this sheet leave the shared printerFitting as it
  // is.
  PageFitting fitting = printerFitting;
  fitting.orientation = orientation;
  fitting.words = words;
  // Holds a refusal only until the assignment in the try block replaces it.
  std::variant<SheetDocument, SheetRefusal> made{SheetRefusal{}};
  try {
    made = pageAccess().makeSheetDocument(sheet, paper, fitting, DocumentFormat::pdf);
  } catch (const std::bad_alloc&) {
    // Running out of memory during layout is reported as the program's own error; other exceptions
    // pass through.
    raiseFailure({error::outOfMemory, Cause::outOfMemory});
  }
  if (const SheetRefusal* refusal = std::get_if<SheetRefusal>(&made)) return *refusal;
  SheetDocument& document = std::get<SheetDocument>(made);
  // The orientation is the one the layout settled on, as the caller's may be empty.
  return PrintDocument{"application/pdf", std::move(document.bytes), document.orientation};
}

PrintDocument RequestPages::documentFor(const SheetDescription& sheet, const Paper& paper,
                                        std::optional<Orientation> orientation) {
  std::variant<PrintDocument, SheetRefusal> made =
      printerDocument(sheet, paper, orientation, sheet_.request.words);
  if (const SheetRefusal* refusal = std::get_if<SheetRefusal>(&made)) {
    // Must not return: the std::get below would throw std::bad_variant_access on a refusal.
    refuse(Cause::sheetRefused, refusalText(*refusal, sheet_, "page of the printer's paper"));
  }
  return std::get<PrintDocument>(std::move(made));
}

PrintDocument ScreenPages::documentFor(const SheetDescription& sheet, const Paper& paper,
                                       std::optional<Orientation> orientation) {
  // Leaves `words` at its default, true, as there is no request here to ask.
  std::variant<PrintDocument, SheetRefusal> made = printerDocument(sheet, paper, orientation);
  if (std::holds_alternative<SheetRefusal>(made)) {
    // The refusal's own reason is dropped for one fixed line.
    raiseFailure(
        {error::deviceUnavailable, Cause::unknown, "the sheet does not fit the printer's paper"});
  }
  return std::get<PrintDocument>(std::move(made));
}

}  // namespace boxdot
