#pragma once
// What a sheet is, told to its printer before the first item: a spooler job
// is named by it, and a page printer's pages are drawn from it.

#include <string>

#include "sheet/sheet_pattern.hpp"

namespace boxdot {

struct SheetDescription {
  std::string title;      // e.g. "boxdot 20 x 10 big pens"
  int columns = 0;        // the longest row, in characters
  int lineEnds = 0;       // line ends in the whole sheet
  int columnsPerDot = 3;  // how far apart the dots are across ...
  int linesPerRow = 2;    // ... and down
  int dotsAcross = 0;     // whole dots a row ...
  int rows = 0;           // ... and rows, as the loops print them
  const SheetPattern* pens = &bigPenPattern;
};

// The sheet that printSheet prints for these settings: its rows counted as
// its loops count them.
SheetDescription describeSheet(const SheetPattern& pattern, float dotsAcross, float linesDown);

}  // namespace boxdot
