#pragma once
// A sheet fed to a printer as the program feeds it: described (titled as the
// program titles a sheet of whole dots), its items, its end; and the
// generator's progress as a test keeps it.

#include <string>

#include "sheet/dot_sheet.hpp"
#include "sheet/printer_sink.hpp"
#include "sheet/sheet_progress.hpp"

namespace boxdot::testing {

// The last row and dot the generator told of.
struct LastProgress : SheetProgress {
  bool started = false;
  float row = 0.0f;
  float dot = 0.0f;
  void sheetStarted(const SheetPattern&) override { started = true; }
  void rowStarted(float counter) override { row = counter; }
  void dotStarted(float counter) override { dot = counter; }
};

inline SheetDescription describeWholeSheet(int dotsAcross, int linesDown, PenSize pens) {
  const SheetPattern& pattern = sheetPatternFor(pens);
  SheetDescription sheet =
      describeSheet(pattern, static_cast<float>(dotsAcross), static_cast<float>(linesDown));
  sheet.title = "boxdot " + std::to_string(dotsAcross) + " x " + std::to_string(linesDown) + " " +
                std::string(pattern.penName);
  return sheet;
}

inline void feedSheet(PrinterSink& printer, int dotsAcross, int linesDown, PenSize pens,
                      SheetProgress& progress) {
  printer.beginSheet(describeWholeSheet(dotsAcross, linesDown, pens));
  printSheet(printer, static_cast<float>(dotsAcross), static_cast<float>(linesDown), pens,
             progress);
  printer.endSheet();
}

inline void feedSheet(PrinterSink& printer, int dotsAcross, int linesDown, PenSize pens) {
  LastProgress ignored;
  feedSheet(printer, dotsAcross, linesDown, pens, ignored);
}

}  // namespace boxdot::testing
