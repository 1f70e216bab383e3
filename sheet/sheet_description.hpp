#pragma once
// What a sheet is, told to its printer before the first item: a spooler job
// is named by its title, and a page printer's pages are drawn from it.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/sheet_pattern.hpp"

namespace boxdot {

// The names printed in the score lines' name fields, the players in turn;
// an empty name leaves its field to be written in. Two players at least: as
// many as the names given, else two fields to write in.
inline constexpr int playersMost = 4;
using Players = std::array<std::string, playersMost>;
int playerCount(const Players& players);
// A name as a printer of characters takes it: printable ASCII alone, so
// that no printer is sent a control byte from outside, nor bytes it would
// print as other characters.
bool printableAscii(std::string_view name);

// How dark a page's dots are: black, or mid grey to save ink and to stand
// back under pencil lines. A character printer prints its own full stops.
enum class DotInk { black, grey };

// One board's size in whole dots across and rows down.
struct BoardSize {
  int dotsAcross = 1;
  int rows = 1;
  bool operator==(const BoardSize&) const = default;
};

struct SheetDescription {
  std::string title;      // e.g. "boxdot 20 x 10 big pens"
  int columns = 0;        // the longest row, in characters
  int lineEnds = 0;       // line ends in the whole sheet
  int columnsPerDot = 3;  // how far apart the dots are across ...
  int linesPerRow = 2;    // ... and down
  int dotsAcross = 0;     // whole dots a row ...
  int rows = 0;           // ... and rows, as the loops print them
  const SheetPattern* pens = &bigPenPattern;
  // Boards on the sheet, and a score line under each. Of the sizes in
  // turn, over and over, where there are several; then dotsAcross and rows
  // are the largest of them.
  int boards = 1;
  std::vector<BoardSize> sizes;
  bool score = false;
  Players players;
  // Column letters above and row numbers beside each board.
  bool coordinates = false;
  // The dots of its pages; their words stay black.
  DotInk ink = DotInk::black;
  // A heading of the user's own over it (on every page), and the rules of
  // the game under it (on the first); none when empty or not asked.
  std::string heading;
  bool rules = false;
  // Beside each board a numbered table of its moves.
  bool record = false;
};

// The sheet that printSheet prints for these settings: its rows counted as
// its loops count them; no title.
SheetDescription describeSheet(const SheetPattern& pattern, float dotsAcross, float linesDown);

}  // namespace boxdot
