#pragma once
// The PC scan codes of the keys that have no character: such a key's value
// is code 0 followed by its scan code.

#include <cstdint>

#include "console/screen/key_value.hpp"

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
// Ctrl+@ (Ctrl+Space).
inline constexpr std::uint8_t ctrlAt = 3;
// Alt with the letters, row by row from the keyboard's first letter key;
// with the digits 1 to 9 in a run, then 0.
inline constexpr std::uint8_t altQ = 16, altO = 24, altA = 30, altZ = 44;
inline constexpr std::uint8_t alt1 = 120, alt0 = 129, altMinus = 130, altEquals = 131;
inline constexpr std::uint8_t altRightBracket = 27, altEnter = 28, altSemicolon = 39,
                              altQuote = 40, altBackquote = 41, altBackslash = 43,
                              altComma = 51, altFullStop = 52, altSlash = 53, altTab = 165;
// The cursor keys with Ctrl and with Alt.
inline constexpr std::uint8_t ctrlUp = 141, ctrlCentre = 143, ctrlDown = 145, ctrlInsert = 146,
                              ctrlDel = 147;
inline constexpr std::uint8_t altHome = 151, altUp = 152, altPageUp = 153, altLeft = 155,
                              altRight = 157, altEnd = 159, altDown = 160, altPageDown = 161,
                              altInsert = 162, altDel = 163;
// The function keys with Shift, Ctrl and Alt: F1 to F10 in a run, then F11
// and F12.
inline constexpr std::uint8_t shiftF1 = 84, ctrlF1 = 94, altF1 = 104;
inline constexpr std::uint8_t shiftF11 = 135, shiftF12 = 136, ctrlF11 = 137, ctrlF12 = 138,
                              altF11 = 139, altF12 = 140;
}  // namespace scan

// The key value of the key with `scanCode`.
constexpr KeyValue extendedKey(std::uint8_t scanCode) { return KeyValue::extended(scanCode); }

}  // namespace boxdot
