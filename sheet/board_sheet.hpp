#pragma once
// Several boards of one size on one character sheet, side by side within a
// width, each with a line under it for the players' names and scores when
// asked, and with column letters and row numbers when asked. Every printed
// row is one item and a line end; nothing is shown on a screen.

#include <array>
#include <string>
#include <vector>

#include "sheet/printer_sink.hpp"
#include "sheet/sheet_pattern.hpp"

namespace boxdot {

// Blank columns between two boards side by side.
inline constexpr int boardGapColumns = 3;
// The narrowest score line: its four fields without their labels.
inline constexpr int scoreLineShortest = 21;

// The line under a board for two players, exactly `columns` wide (at least
// scoreLineShortest): "Name ________ Score ____   Name ________ Score ____"
// with the name fields stretched to fill, or the four fields alone where
// the labels do not fit. A name longer than its field is cut to it; a
// third and fourth name are left out.
std::string scoreLine(int columns, const Players& players);
// The lines under a board, two players to a line as scoreLine sets them;
// a name cut ends in an ellipsis where asked.
std::vector<std::string> scoreLines(int columns, const Players& players, bool ellipsis = false);
// The same, but where two players a line leave no room for the labels and
// one a line does, one player a line, labelled: the words that say what to
// write are kept where they fit, the shorter line before they go. For
// pages: any UTF-8 name, cut at a character and ending in an ellipsis.
std::vector<std::string> labelledScoreLines(int columns, const Players& players);

// A column's name, counted from 1: "a" to "z", then "aa", "ab", ...
std::string columnName(int column);

struct BoardSheet {
  float dotsAcross = 1.0f;
  float linesDown = 1.0f;
  PenSize pens = PenSize::small;
  int boards = 1;
  int width = 80;  // printer columns the boards share
  bool score = false;
  Players players;
  bool coordinates = false;
  // Instead of dotsAcross x linesDown, a board of each size in turn.
  std::vector<BoardSize> sizes = {};
  // Beside each board a numbered table of its moves, a field a player.
  bool record = false;
};

// Columns one board takes, its score line included: the widest of them.
int boardColumns(const BoardSheet& sheet);
// Boards side by side within the width, at most all of them; 0 when not
// even one fits.
int boardsAcross(const BoardSheet& sheet);

// The printed rows, each without its line end; an empty one is an empty
// line. Needs boardsAcross(sheet) of at least 1.
std::vector<std::string> boardSheetRows(const BoardSheet& sheet);

// What the sheet is: its boards, its widest row and its line ends; its
// title is its starter's.
SheetDescription describeBoardSheet(const BoardSheet& sheet);

// Sends the rows to `printer`, each whole.
void printBoardSheet(PrinterSink& printer, const BoardSheet& sheet);

}  // namespace boxdot
