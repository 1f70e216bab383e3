#pragma once
// The directions screen's words, as the screen shows them: the screen draws
// them and the tests read them from here.

#include <array>
#include <string_view>

namespace boxdot {

// Row 1, from column 17.
inline constexpr std::string_view directionsNote =
    "NOTE:  You MUST have a printer to run this program!";

// Rows 2 to 22, each ended by a line end; the leading blanks are part of the text.
inline constexpr std::array<std::string_view, 21> directionRows{
    "",
    "      This program will create a pattern of dots that is used for the game",
    " called `Squarefence.'",
    "",
    " The dots may be spaced on a small or big pattern.",
    "",
    "      The largest size that you may print will be determined by your printer.",
    " We suggest you start with 24 dots across on your first printout when",
    " making <B>ig pig pens.",
    "",
    "     When making <S>mall pig pens and your printer can print 132 spaces across",
    " the page, when not in compressed format, you should be able to enter up to 65",
    " dots across the page. 80 column wide printers should use 39 dots. ",
    "",
    "     The game is played with each person, two or more, taking one turn at a",
    " time, connecting two dots with a line. When only one line will complete a",
    " box the player should draw in the line and put his/her initial inside the box.",
    " That player continues until a box can not be closed.",
    "",
    "     The winner is the person that makes the largest number of squares when",
    " no other squares can be make.",
};

// Row 25, from column 30.
inline constexpr std::string_view directionsPrompt = "Press <ENTER> to continue.........";

}  // namespace boxdot
