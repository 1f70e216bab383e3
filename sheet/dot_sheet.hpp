#pragma once
// The playing sheet: rows of evenly spaced dots, its progress told as it
// prints.

#include "sheet/printer_sink.hpp"
#include "sheet/sheet_pattern.hpp"
#include "sheet/sheet_progress.hpp"

namespace boxdot {

// What the printer's loops make of the settings: whole dots a row and rows.
struct SheetExtent {
  int dotsAcross = 0;
  int rows = 0;
};
SheetExtent sheetExtent(float dotsAcross, float linesDown);

// Sends the sheet's items to `printer`, telling `progress` of each row and
// dot as it goes. Whoever starts the sheet tells the printer what it is and
// that it is over.
void printSheet(PrinterSink& printer, float dotsAcross, float linesDown, PenSize pens,
                SheetProgress& progress);
// The same with nobody to tell.
void printSheet(PrinterSink& printer, float dotsAcross, float linesDown, PenSize pens);

}  // namespace boxdot
