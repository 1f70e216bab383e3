#pragma once
// Drawing the screens of the flow. Each draws in full on entry; the key loop
// that follows belongs to the driver.

#include "app/screens/screen_state.hpp"
#include "console/screen/console.hpp"

namespace boxdot {

// The framed, shadowed title, its question and the maker's notice; makes
// titleBandText. Leaves grey on blue in force for the later screens.
void drawTitleScreen(Console& console, ProgramData& data);
// How to print a sheet and how the game is played.
void drawDirectionsScreen(Console& console);

// Ask for a typed number, store it in data, and return where the flow goes:
// the same prompt again (above the limit), Title (0), or the next prompt.
ScreenState askDotsAcross(Console& console, ProgramData& data);
ScreenState askLinesDown(Console& console, ProgramData& data);

void drawPenSizePrompt(Console& console);
// The sheet width for the chosen pens; a width too large for single
// precision raises error 6 once the message has begun.
void drawWidthConfirmation(Console& console, const ProgramData& data);
void drawPrinterReadyPrompt(Console& console);

void drawJobCompleted(Console& console);

}  // namespace boxdot
