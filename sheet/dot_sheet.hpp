#pragma once
// The playing sheet: rows of evenly spaced dots, with progress on the screen.

#include <string>

#include "console/screen/console.hpp"
#include "sheet/printer_sink.hpp"
#include "sheet/sheet_pattern.hpp"

namespace boxdot {

// What the printer's loops make of the settings: whole dots a row and rows.
struct SheetExtent {
  int dotsAcross = 0;
  int rows = 0;
};
SheetExtent sheetExtent(float dotsAcross, float linesDown);

// The sheet's name, as a spooler job and a page carry it: "boxdot 20 x 10
// big pens".
std::string sheetTitle(float dotsAcross, float linesDown, PenSize pens);

// Sends the sheet to `printer` item by item while the screen counts rows and
// dots; the printer is told first what the sheet is and last that it is over.
void printSheet(Console& console, PrinterSink& printer, float dotsAcross, float linesDown,
                PenSize pens);

}  // namespace boxdot
