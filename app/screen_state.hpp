#pragma once
// The screens of the program and the data the screen flow keeps.

#include <cstddef>

#include "console/screen/text.hpp"

namespace boxdot {

// One state per screen; the driver's table has one row for each, in this order.
enum class ScreenState {
  Title,
  Directions,
  DotsAcrossPrompt,
  LinesDownPrompt,
  PenSizePrompt,
  WidthConfirmation,
  PrinterReadyPrompt,
  PrintingSheet,
  JobCompleted,
  Closing,
};

inline constexpr std::size_t screenStateCount = 10;

// The program's whole data. Every entry to the title puts it back to these
// start values.
struct ProgramData {
  float dotsAcross = 0.0f;
  float linesDown = 0.0f;
  float bigPens = 0.0f;  // 1.0 big pens, 0.0 small pens
  Text titleBandText;    // the red band behind the title box and its shadow
  KeyValue lastKey;      // the key the latest key loop read
};

}  // namespace boxdot
