#pragma once
// The playing sheet: rows of evenly spaced dots, with progress on the screen.

#include "console/screen/console.hpp"
#include "sheet/printer_channel.hpp"

namespace boxdot {

void printSheet(Console& console, PrinterChannel& printer, float dotsAcross, float linesDown,
                float bigPens);

}  // namespace boxdot
