#include "sheet/board_sheet.hpp"

#include <algorithm>
#include <cstddef>

#include "sheet/dot_sheet.hpp"

namespace boxdot {

namespace {

// The labelled line needs name fields of at least this many columns.
constexpr int shortestLabelledName = 8;
constexpr std::string_view scoreField = "____";
constexpr std::string_view halvesGap = "   ";

// Where the character after the first `count` of UTF-8 `text` starts.
std::size_t characterEnd(const std::string& text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    // A byte 10xxxxxx continues a character.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (seen++ == count) break;
  }
  return at;
}

// `name` in a field of `columns` characters, cut to it (ending in an
// ellipsis where asked, so a cut name says so); blanks after it, or the
// line to write on when there is no name.
std::string nameField(const std::string& name, int columns, bool ellipsis = false) {
  const auto width = static_cast<std::size_t>(columns);
  if (name.empty()) return std::string(width, '_');
  if (characterEnd(name, width) < name.size()) {
    if (!ellipsis) return name.substr(0, characterEnd(name, width));
    return name.substr(0, characterEnd(name, width - 1)) + "\u2026";
  }
  std::size_t characters = 0;
  while (characterEnd(name, characters) < name.size()) ++characters;
  return name + std::string(width - characters, ' ');
}

void trimEnd(std::string& row) {
  // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  row.erase(row.find_last_not_of(' ') + 1);
}

// The boards' lines side by side, each board in a slot of `slot` columns.
std::string sideBySide(const std::vector<const std::string*>& parts, int slot) {
  std::string row;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) row.append(static_cast<std::size_t>(boardGapColumns), ' ');
    std::string padded = *parts[i];
    padded.resize(std::max(padded.size(), static_cast<std::size_t>(slot)), ' ');
    row += padded;
  }
  trimEnd(row);
  return row;
}

}  // namespace

bool printableAscii(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

int playerCount(const Players& players) {
  int count = 0;
  for (int i = 0; i < playersMost; ++i) {
    if (!players[static_cast<std::size_t>(i)].empty()) count = i + 1;
  }
  return std::max(count, 2);
}

namespace {

// A line of `count` (1 or 2) of the players from `first`, its fields as
// wide as on a line of two, so that the lines under a board line up.
std::string scoreLineFrom(int columns, const Players& players, std::size_t first, int count,
                          bool ellipsis) {
  columns = std::max(columns, scoreLineShortest);
  constexpr std::string_view nameLabel = "Name ";
  constexpr std::string_view scoreLabel = " Score ";
  const int labelled = 2 * static_cast<int>(nameLabel.size() + scoreLabel.size() + scoreField.size()) +
                       static_cast<int>(halvesGap.size());
  const int bare = 2 * static_cast<int>(1 + scoreField.size()) + static_cast<int>(halvesGap.size());
  const bool labels = columns - labelled >= 2 * shortestLabelledName;
  const int nameColumns = (columns - (labels ? labelled : bare)) / 2;
  std::string line;
  for (std::size_t i = first; i < first + static_cast<std::size_t>(count); ++i) {
    if (i > first) line += halvesGap;
    if (labels) line += nameLabel;
    line += nameField(players[i], nameColumns, ellipsis);
    line += labels ? scoreLabel : std::string_view(" ");
    line += scoreField;
  }
  // Padded by characters: a name may take more than a byte a character.
  std::size_t characters = 0;
  while (characterEnd(line, characters) < line.size()) ++characters;
  line.append(static_cast<std::size_t>(columns) - std::min(characters, static_cast<std::size_t>(columns)), ' ');
  return line;
}

// Columns before a board's dots: its row numbers, as wide as the last.
int numberColumns(const BoardSheet& sheet, const SheetExtent& extent) {
  return sheet.coordinates ? static_cast<int>(std::to_string(extent.rows).size()) : 0;
}

// The column letters over a board whose dots start after `indent` columns,
// each name ending in its dot's column. Where two letters would touch their
// neighbours (two columns a dot), the names stand upright instead, one
// letter a line, read downwards.
std::vector<std::string> headerLines(int dots, int columnsPerDot, int indent) {
  const std::size_t longest = columnName(dots).size();
  const bool level = static_cast<int>(longest) < columnsPerDot;
  std::vector<std::string> lines(level ? 1 : longest,
                                 std::string(static_cast<std::size_t>(indent + dots * columnsPerDot), ' '));
  for (int dot = 1; dot <= dots; ++dot) {
    const std::string name = columnName(dot);
    const auto at = static_cast<std::size_t>(indent + dot * columnsPerDot - 1);
    if (level) {
      lines.front().replace(at + 1 - name.size(), name.size(), name);
      continue;
    }
    for (std::size_t i = 0; i < name.size(); ++i) lines[lines.size() - name.size() + i][at] = name[i];
  }
  for (std::string& line : lines) trimEnd(line);
  return lines;
}

// A record beside a board: a gap, the move's number, and for each player
// a blank and a field as long as the longest move ("b10-c10").
constexpr int recordGapColumns = 3;
constexpr int recordNumberColumns = 3;
constexpr int recordFieldColumns = 7;

int recordColumns(const BoardSheet& sheet) {
  if (!sheet.record) return 0;
  return recordGapColumns + recordNumberColumns +
         playerCount(sheet.players) * (1 + recordFieldColumns);
}

// The record appended to a board's lines, whose dots take `dotsColumns`: a
// move a line, numbered, as many as the board has lines (a line of the
// sheet each); over them, where names are given, the names, on a line of
// their own above the board when it has no letters over it.
void addRecord(std::vector<std::string>& lines, const BoardSheet& sheet, int dotsColumns,
               const SheetExtent& extent) {
  const bool named = std::any_of(sheet.players.begin(), sheet.players.end(),
                                 [](const std::string& name) { return !name.empty(); });
  if (named && !sheet.coordinates) lines.insert(lines.begin(), std::string());
  const int moves = extent.dotsAcross * (extent.rows - 1) + extent.rows * (extent.dotsAcross - 1);
  const int players = playerCount(sheet.players);
  int move = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    if (!(named && i == 0) && move >= moves) break;
    line.resize(static_cast<std::size_t>(dotsColumns + recordGapColumns), ' ');
    if (named && i == 0) {
      line.append(static_cast<std::size_t>(recordNumberColumns), ' ');
      for (int p = 0; p < players; ++p) {
        line += ' ';
        line += nameField(sheet.players[static_cast<std::size_t>(p)], recordFieldColumns);
      }
    } else {
      const std::string number = std::to_string(++move);
      line.append(static_cast<std::size_t>(recordNumberColumns) - std::min(number.size(), std::size_t{3}), ' ');
      line += number;
      for (int p = 0; p < players; ++p) {
        line += ' ';
        line.append(static_cast<std::size_t>(recordFieldColumns), '_');
      }
    }
    trimEnd(line);
  }
}

// One board's lines, its header included and its score lines not, each as
// wide as it needs.
std::vector<std::string> boardLines(const BoardSheet& sheet) {
  const SheetPattern& pattern = sheetPatternFor(sheet.pens);
  const SheetExtent extent = sheetExtent(sheet.dotsAcross, sheet.linesDown);
  const int indent = numberColumns(sheet, extent);
  std::string dotRow;
  for (int dot = 0; dot < extent.dotsAcross; ++dot) {
    dotRow += pattern.gap;
    dotRow += SheetPattern::dot;
  }
  std::vector<std::string> lines;
  // After the header as after a row, so the grid keeps its spacing.
  const auto rowEnds = [&] {
    for (int end = 1; end < pattern.lineEndsPerRow; ++end) lines.emplace_back();
  };
  if (sheet.coordinates) {
    lines = headerLines(extent.dotsAcross, pattern.columnsPerDot(), indent);
    rowEnds();
  }
  for (int row = 1; row <= extent.rows; ++row) {
    std::string number = sheet.coordinates ? std::to_string(row) : "";
    number.insert(0, static_cast<std::size_t>(indent) - number.size(), ' ');
    lines.push_back(number + dotRow);
    rowEnds();
  }
  if (sheet.record) {
    addRecord(lines, sheet, indent + extent.dotsAcross * pattern.columnsPerDot(), extent);
  }
  return lines;
}

// The sheet's boards in turn, each of its own size.
std::vector<BoardSheet> boardsOf(const BoardSheet& sheet) {
  if (sheet.sizes.empty()) return {sheet};
  std::vector<BoardSheet> boards;
  for (const BoardSize& size : sheet.sizes) {
    BoardSheet board = sheet;
    board.sizes.clear();
    board.dotsAcross = static_cast<float>(size.dotsAcross);
    board.linesDown = static_cast<float>(size.rows);
    boards.push_back(std::move(board));
  }
  return boards;
}

// Columns a board of one size takes, its score line included.
int oneBoardColumns(const BoardSheet& sheet) {
  const SheetExtent extent = sheetExtent(sheet.dotsAcross, sheet.linesDown);
  const int dots = numberColumns(sheet, extent) +
                   extent.dotsAcross * sheetPatternFor(sheet.pens).columnsPerDot() +
                   recordColumns(sheet);
  return sheet.score ? std::max(dots, scoreLineShortest) : dots;
}

}  // namespace

std::string scoreLine(int columns, const Players& players) {
  return scoreLineFrom(columns, players, 0, 2, false);
}

std::vector<std::string> scoreLines(int columns, const Players& players, bool ellipsis) {
  const int count = playerCount(players);
  std::vector<std::string> lines;
  for (int first = 0; first < count; first += 2) {
    lines.push_back(
        scoreLineFrom(columns, players, static_cast<std::size_t>(first), std::min(2, count - first),
                      ellipsis));
  }
  return lines;
}

std::vector<std::string> labelledScoreLines(int columns, const Players& players) {
  constexpr int labelled = 2 * (5 + 7 + 4) + 3;  // "Name " " Score " "____", twice, and the gap
  constexpr int labelledOne = 5 + shortestLabelledName + 7 + 4;
  if (columns - labelled >= 2 * shortestLabelledName || columns < labelledOne) {
    return scoreLines(columns, players, true);
  }
  std::vector<std::string> lines;
  for (int i = 0; i < playerCount(players); ++i) {
    const std::string name = players[static_cast<std::size_t>(i)];
    std::string line = "Name " +
                       nameField(name, columns - (labelledOne - shortestLabelledName), true) +
                       " Score " + std::string(scoreField);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string columnName(int column) {
  std::string name;
  // Counted in letters with no zero: after z comes aa.
  for (; column > 0; column = (column - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('a' + (column - 1) % 26));
  }
  return name;
}

int boardColumns(const BoardSheet& sheet) {
  int widest = 0;
  for (const BoardSheet& board : boardsOf(sheet)) widest = std::max(widest, oneBoardColumns(board));
  return widest;
}

int boardsAcross(const BoardSheet& sheet) {
  const int slot = boardColumns(sheet);
  // k slots and k - 1 gaps within the width.
  const int fitting = (sheet.width + boardGapColumns) / (slot + boardGapColumns);
  // The inner maximum keeps the upper bound from falling below 0, which std::clamp does not allow.
  // A count of zero or less therefore gives 0.
  return std::clamp(fitting, 0, std::max(sheet.boards, 0));
}

std::vector<std::string> boardSheetRows(const BoardSheet& sheet) {
  const int slot = boardColumns(sheet);
  const int across = boardsAcross(sheet);
  if (across < 1) return {};
  std::vector<std::vector<std::string>> kinds;
  for (const BoardSheet& board : boardsOf(sheet)) kinds.push_back(boardLines(board));
  const std::vector<std::string> score =
      sheet.score ? scoreLines(slot, sheet.players) : std::vector<std::string>{};
  const std::string nothing;

  std::vector<std::string> rows;
  for (int first = 0; first < sheet.boards; first += across) {
    if (first > 0) {
      // Two empty lines between rows of boards, a big-pen row's own one
      // among them.
      const auto blank = std::find_if(rows.rbegin(), rows.rend(),
                                      [](const std::string& row) { return !row.empty(); });
      for (auto empty = blank - rows.rbegin(); empty < 2; ++empty) rows.emplace_back();
    }
    const int count = std::min(across, sheet.boards - first);
    std::vector<const std::vector<std::string>*> row;
    std::size_t height = 0;
    for (int i = first; i < first + count; ++i) {
      row.push_back(&kinds[static_cast<std::size_t>(i) % kinds.size()]);
      height = std::max(height, row.back()->size());
    }
    // A smaller board's score line stands in line with its neighbours'.
    for (std::size_t line = 0; line < height + score.size(); ++line) {
      std::vector<const std::string*> parts;
      for (const std::vector<std::string>* board : row) {
        parts.push_back(line >= height           ? &score[line - height]
                        : line < board->size() ? &(*board)[line]
                                               : &nothing);
      }
      rows.push_back(sideBySide(parts, slot));
    }
  }
  return rows;
}

SheetDescription describeBoardSheet(const BoardSheet& sheet) {
  const SheetPattern& pattern = sheetPatternFor(sheet.pens);
  SheetDescription description = describeSheet(pattern, sheet.dotsAcross, sheet.linesDown);
  if (!sheet.sizes.empty()) {
    // The largest of each, so that what holds it holds every board.
    description.dotsAcross = 0;
    description.rows = 0;
    for (const BoardSize& size : sheet.sizes) {
      description.dotsAcross = std::max(description.dotsAcross, size.dotsAcross);
      description.rows = std::max(description.rows, size.rows);
    }
    description.sizes = sheet.sizes;
  }
  description.boards = sheet.boards;
  description.score = sheet.score;
  description.players = sheet.players;
  description.coordinates = sheet.coordinates;
  const std::vector<std::string> rows = boardSheetRows(sheet);
  description.lineEnds = static_cast<int>(rows.size());
  description.columns = 0;
  for (const std::string& row : rows) {
    description.columns = std::max(description.columns, static_cast<int>(row.size()));
  }
  return description;
}

void printBoardSheet(PrinterSink& printer, const BoardSheet& sheet) {
  for (const std::string& row : boardSheetRows(sheet)) {
    if (!row.empty()) printer.printerWrite(row);
    printer.printerEndLine();
  }
}

}  // namespace boxdot
