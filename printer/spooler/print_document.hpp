#pragma once
// What a printer that makes pages is handed: a sheet's document finished,
// with its format, made by whoever owns the sheet's pages (the app, with
// page/). The printer carries it and draws nothing.

#include <functional>
#include <optional>
#include <string>

#include "sheet/sheet_description.hpp"
#include "units/paper.hpp"

namespace boxdot {

struct PrintDocument {
  std::string format;  // a MIME type: "application/pdf"
  std::string bytes;
  // How its pages lie on the paper.
  Orientation orientation = Orientation::portrait;
};

// Makes a sheet's document for a page printer's paper, which goes through
// it as `orientation` says, or as suits the sheet where that is not given.
// Refuses a sheet that cannot go on that paper whole (Cause::sheetRefused:
// nothing is sent, and no job made); raises the run-time error of any other
// failure.
class PageDocuments {
 public:
  virtual ~PageDocuments() = default;
  virtual PrintDocument documentFor(const SheetDescription& sheet, const Paper& paper,
                                    std::optional<Orientation> orientation) = 0;
};

// One sheet's document for a paper, as the spooler asks for it once it
// knows the queue's paper.
using PageDocumentFor =
    std::function<PrintDocument(const Paper& paper, std::optional<Orientation> orientation)>;

}  // namespace boxdot
