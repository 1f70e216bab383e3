#pragma once
// The sizes a sheet may have, for the prompts and the command line alike.

#include <string>

#include "sheet/sheet_pattern.hpp"

namespace boxdot {

// Compared as singles; a value equal to its limit is accepted.
inline constexpr float dotsAcrossLimit = 65.0f;
inline constexpr float linesDownLimit = 132.0f;

// The width the width message announces: the printed row's columns plus
// one. Worked out in double and rounded once, so a width beyond single
// precision raises error 6 instead of becoming infinity.
float announcedWidth(float dotsAcross, PenSize pens);

// A limit as the prompts, the messages and the help write it: "65", "0.4".
std::string limitText(float limit);

}  // namespace boxdot
