#pragma once
// The sixteen colours of the text palette by number. A background of 8 to 15
// shows as the first eight.

namespace boxdot::colour {

inline constexpr long black = 0;
inline constexpr long blue = 1;
inline constexpr long green = 2;
inline constexpr long cyan = 3;
inline constexpr long red = 4;
inline constexpr long magenta = 5;
inline constexpr long brown = 6;
inline constexpr long grey = 7;
inline constexpr long darkGrey = 8;
inline constexpr long lightBlue = 9;
inline constexpr long lightGreen = 10;
inline constexpr long lightCyan = 11;
inline constexpr long lightRed = 12;
inline constexpr long lightMagenta = 13;
inline constexpr long yellow = 14;
inline constexpr long brightWhite = 15;
// Added to a foreground: the cell blinks.
inline constexpr long blink = 16;

}  // namespace boxdot::colour
