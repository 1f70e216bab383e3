#pragma once
// The PC scan codes of the keys that have no character: such a key's value
// is code 0 followed by its scan code.

#include <cstdint>

#include "console/screen/text.hpp"

namespace boxdot {

namespace scan {
inline constexpr std::uint8_t ctrlBreak = 0;
inline constexpr std::uint8_t altBackspace = 14;
inline constexpr std::uint8_t shiftTab = 15;
inline constexpr std::uint8_t f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65,
                              f8 = 66, f9 = 67, f10 = 68, f11 = 133, f12 = 134;
inline constexpr std::uint8_t home = 71, up = 72, pageUp = 73, left = 75, centre = 76, right = 77,
                              end = 79, down = 80, pageDown = 81, insert = 82, del = 83;
inline constexpr std::uint8_t ctrlLeft = 115, ctrlRight = 116, ctrlEnd = 117, ctrlPageDown = 118,
                              ctrlHome = 119, ctrlPageUp = 132;
}  // namespace scan

// The key value of the key with `scanCode`.
inline KeyValue extendedKey(std::uint8_t scanCode) {
  return KeyValue{'\0', static_cast<char>(scanCode)};
}

}  // namespace boxdot
