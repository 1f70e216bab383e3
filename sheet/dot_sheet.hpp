#pragma once
// The playing sheet: rows of evenly spaced dots, with progress on the screen.

#include <string>

#include "console/screen/console.hpp"
#include "sheet/printer_channel.hpp"
#include "sheet/printer_sink.hpp"

namespace boxdot {

// What the printer's loops make of the settings: whole dots a row and rows.
struct SheetExtent {
  int dotsAcross = 0;
  int rows = 0;
};
SheetExtent sheetExtent(float dotsAcross, float linesDown);

// The sheet's name, as a spooler job and a page carry it: "boxdot 20 x 10
// big pens".
std::string sheetTitle(float dotsAcross, float linesDown, float bigPens);

// Sends the sheet to `printer` item by item while the screen counts rows and
// dots.
void printSheet(Console& console, PrinterSink& printer, float dotsAcross, float linesDown,
                float bigPens);
// The same through the channel, which is told first what the sheet is (a
// spooler job is named and laid out by it) and then that it is over.
void printSheet(Console& console, PrinterChannel& printer, float dotsAcross, float linesDown,
                float bigPens);

}  // namespace boxdot
