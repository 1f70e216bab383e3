#pragma once
// The playing sheet: rows of evenly spaced dots, with progress on the screen.

#include "console/screen/console.hpp"
#include "sheet/printer_sink.hpp"
#include "sheet/sheet_pattern.hpp"

namespace boxdot {

// Sends the sheet to `printer` item by item while the screen counts rows and
// dots; the printer is told first what the sheet is and last that it is over.
void printSheet(Console& console, PrinterSink& printer, float dotsAcross, float linesDown,
                PenSize pens);

}  // namespace boxdot
