/*
 * Lays equal dot boards out as text rows and sends them to a printer sink. One board's dot row and
 * score line are built once and repeated side by side; the pattern and the score line set the slot
 * width, which sets how many boards fit across. Description and printing both work from
 * boardSheetRows, so the announced width and line ends agree with the rows sent.
 */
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

// `name` in a field of `columns`, cut to it; blanks after it, or the line
// to write on when there is no name.
std::string nameField(const std::string& name, int columns) {
  const auto width = static_cast<std::size_t>(columns);
  if (name.empty()) return std::string(width, '_');
  std::string field = name.substr(0, width);
  field.resize(width, ' ');
  return field;
}

void trimEnd(std::string& row) {
  // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  row.erase(row.find_last_not_of(' ') + 1);
}

// The boards' rows side by side, each board in a slot of `slot` columns.
std::string sideBySide(const std::string& part, int count, int slot) {
  std::string row;
  for (int i = 0; i < count; ++i) {
    if (i > 0) row.append(static_cast<std::size_t>(boardGapColumns), ' ');
    std::string padded = part;
    // The maximum keeps resize from cutting a part that is wider than its slot.
    padded.resize(std::max(padded.size(), static_cast<std::size_t>(slot)), ' ');
    row += padded;
  }
  trimEnd(row);
  return row;
}

}  // namespace

std::string scoreLine(int columns, const Players& players) {
  columns = std::max(columns, scoreLineShortest);
  constexpr std::string_view nameLabel = "Name ";
  constexpr std::string_view scoreLabel = " Score ";
  const int labelled = 2 * static_cast<int>(nameLabel.size() + scoreLabel.size() + scoreField.size()) +
                       static_cast<int>(halvesGap.size());
  const int bare = 2 * static_cast<int>(1 + scoreField.size()) + static_cast<int>(halvesGap.size());
  // The labelled form has 35 fixed columns: 2 * (5 + 7 + 4) + 3. At 51 columns 16 remain, just
  // enough for two names of 8; at 50 the bare form, with 13 fixed columns, gives names of (50 -
  // 13) / 2 = 18.
  const bool labels = columns - labelled >= 2 * shortestLabelledName;
  const int nameColumns = (columns - (labels ? labelled : bare)) / 2;
  std::string line;
  for (std::size_t i = 0; i < players.size(); ++i) {
    if (i > 0) line += halvesGap;
    if (labels) line += nameLabel;
    line += nameField(players[i], nameColumns);
    line += labels ? scoreLabel : std::string_view(" ");
    line += scoreField;
  }
  // Halving the name space can leave one column over, as at 50 or 52 columns; it becomes a blank
  // at the end.
  line.resize(static_cast<std::size_t>(columns), ' ');
  return line;
}

int boardColumns(const BoardSheet& sheet) {
  const int dots = sheetExtent(sheet.dotsAcross, sheet.linesDown).dotsAcross *
                   sheetPatternFor(sheet.pens).columnsPerDot();
  return sheet.score ? std::max(dots, scoreLineShortest) : dots;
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
  const SheetPattern& pattern = sheetPatternFor(sheet.pens);
  const SheetExtent extent = sheetExtent(sheet.dotsAcross, sheet.linesDown);
  const int slot = boardColumns(sheet);
  const int across = boardsAcross(sheet);
  // The loop over boards steps by `across`, so 0 would never get past the first board.
  if (across < 1) return {};
  std::string dotRow;
  for (int dot = 0; dot < extent.dotsAcross; ++dot) {
    dotRow += pattern.gap;
    dotRow += SheetPattern::dot;
  }
  const std::string underBoard = sheet.score ? scoreLine(slot, sheet.players) : "";

  std::vector<std::string> rows;
  for (int first = 0; first < sheet.boards; first += across) {
    if (first > 0) {
      // Two empty lines between rows of boards, a big-pen row's own one
      // among them.
      const auto blank = std::find_if(rows.rbegin(), rows.rend(),
                                      [](const std::string& row) { return !row.empty(); });
      // Counts the empty rows already at the end and adds what is missing. A big-pen row without a
      // score line leaves one, so one is added; after a score line both are.
      for (auto empty = blank - rows.rbegin(); empty < 2; ++empty) rows.emplace_back();
    }
    const int count = std::min(across, sheet.boards - first);
    for (int row = 0; row < extent.rows; ++row) {
      rows.push_back(sideBySide(dotRow, count, slot));
      // Starts at 1 because the dot row just added brings a line end of its own.
      for (int end = 1; end < pattern.lineEndsPerRow; ++end) rows.emplace_back();
    }
    if (sheet.score) rows.push_back(sideBySide(underBoard, count, slot));
  }
  return rows;
}

SheetDescription describeBoardSheet(const BoardSheet& sheet) {
  const SheetPattern& pattern = sheetPatternFor(sheet.pens);
  SheetDescription description = describeSheet(pattern, sheet.dotsAcross, sheet.linesDown);
  description.title += ", " + std::to_string(sheet.boards) + (sheet.boards == 1 ? " board" : " boards");
  description.boards = sheet.boards;
  description.score = sheet.score;
  description.players = sheet.players;
  const std::vector<std::string> rows = boardSheetRows(sheet);
  // describeSheet counted a single board; line ends and columns are replaced by those of the whole
  // layout, while dots and rows stay those of one board.
  description.lineEnds = static_cast<int>(rows.size());
  description.columns = 0;
  for (const std::string& row : rows) {
    description.columns = std::max(description.columns, static_cast<int>(row.size()));
  }
  return description;
}

void printBoardSheet(PrinterSink& printer, const BoardSheet& sheet) {
  printer.beginSheet(describeBoardSheet(sheet));
  for (const std::string& row : boardSheetRows(sheet)) {
    // An empty row is sent as a bare line end, so the sink gets no empty item.
    if (!row.empty()) printer.printerWrite(row);
    printer.printerEndLine();
  }
  printer.endSheet();
}

}  // namespace boxdot
