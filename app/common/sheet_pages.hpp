#pragma once
// A sheet's pages as the program asks for them: how a file's and a page
// printer's are fitted, and the one line that says why a sheet is refused.

#include <string>
#include <string_view>

#include "sheet/sheet_request.hpp"
#include "page/sheet_document.hpp"
#include "printer/spooler/print_document.hpp"

namespace boxdot {

// "5.0 mm", as a pitch is written.
std::string pitchText(Points pitch);

// Why `sheet` cannot go on its paper, one line; `page` names the page:
// "a4 page".
std::string refusalText(const SheetRefusal& refusal, const PlannedSheet& sheet,
                        std::string_view page);

// A page printer's document: the sheet on the printer's paper as
// printerFitting lays it, as a PDF, with its pages' words or without;
// or why it cannot go there.
std::variant<PrintDocument, SheetRefusal> printerDocument(const SheetDescription& sheet,
                                                          const Paper& paper,
                                                          std::optional<Orientation> orientation,
                                                          bool words = true);

// The page printers' documents of the command line's sheet: a sheet refused
// is refused with the request's one line.
class RequestPages : public PageDocuments {
 public:
  explicit RequestPages(const PlannedSheet& sheet) : sheet_(sheet) {}
  PrintDocument documentFor(const SheetDescription& sheet, const Paper& paper,
                            std::optional<Orientation> orientation) override;

 private:
  const PlannedSheet& sheet_;
};

// The page printers' documents of the screens' sheets: one that cannot go
// on the printer's paper is "Device unavailable", as a printer that cannot
// take bytes is.
class ScreenPages : public PageDocuments {
 public:
  PrintDocument documentFor(const SheetDescription& sheet, const Paper& paper,
                            std::optional<Orientation> orientation) override;
};

}  // namespace boxdot
