#pragma once
// The screens of the program and the data the screen flow keeps.

#include <cstddef>

#include "console/screen/key_value.hpp"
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

// Counts the states from Title on. The switch names every state, so a new one
// does not compile (-Wswitch) until it is named here and counted.
constexpr std::size_t countScreenStates() {
  std::size_t count = 0;
  for (;;) {
    switch (static_cast<ScreenState>(count)) {
      case ScreenState::Title:
      case ScreenState::Directions:
      case ScreenState::DotsAcrossPrompt:
      case ScreenState::LinesDownPrompt:
      case ScreenState::PenSizePrompt:
      case ScreenState::WidthConfirmation:
      case ScreenState::PrinterReadyPrompt:
      case ScreenState::PrintingSheet:
      case ScreenState::JobCompleted:
      case ScreenState::Closing:
        ++count;
        continue;
    }
    return count;
  }
}

inline constexpr std::size_t screenStateCount = countScreenStates();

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
