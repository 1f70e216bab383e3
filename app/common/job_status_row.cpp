#include "app/common/job_status_row.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace boxdot {

namespace {

const char* stateWord(JobState state) {
  switch (state) {
    case JobState::pending:
      return "pending";
    case JobState::held:
      return "held";
    case JobState::printing:
      return "printing";
    case JobState::stopped:
      return "stopped";
    case JobState::cancelled:
      return "cancelled";
    case JobState::aborted:
      return "aborted";
    case JobState::completed:
      return "completed";
    case JobState::gone:
      return "no longer known to the spooler";
    case JobState::unknown:
      break;
  }
  return "unknown";
}

// The printer's own words, where it says anything.
std::string printerDetail(const JobStatus& status) {
  std::string reasons;
  for (const std::string& reason : status.printerReasons) {
    // A stopped printer's queue is paused: "printer stopped" says so.
    if (status.printerStopped && reason == "paused") continue;
    reasons += (reasons.empty() ? "" : ", ") + reason;
  }
  if (!status.printerStopped && status.printerMessage.empty() && reasons.empty()) return {};
  std::string detail = status.printerStopped ? " - printer stopped" : " - printer";
  if (!status.printerMessage.empty()) detail += ": " + status.printerMessage;
  if (!reasons.empty()) detail += " (" + reasons + ")";
  return detail;
}

// The queue's name in at most `room` characters, its end given up for "...".
std::string shortened(const std::string& name, std::size_t room) {
  constexpr std::string_view ellipsis = "...";
  if (name.size() <= room) return name;
  return name.substr(0, room - ellipsis.size()) + std::string(ellipsis);
}

// A name shortened to this still says which queue it is.
constexpr std::size_t shortestName = 12;

}  // namespace

Text jobStatusText(const SpooledJob& job, const JobStatus& status) {
  const std::string start = "Job " + std::to_string(job.id) + " on ";
  std::string state;
  if (!status.reached) {
    state = "cannot reach the spooler";
  } else {
    state = stateWord(status.state);
    if (!isFinal(status.state)) state += printerDetail(status);
  }
  // A long name gives way first, so that the state shows whole; what is
  // still too long is cut at the end of the printer's words.
  const std::size_t fixed = start.size() + 2 + state.size();
  const std::size_t room = fixed < static_cast<std::size_t>(screenColumns)
                               ? static_cast<std::size_t>(screenColumns) - fixed
                               : 0;
  std::string text =
      start + shortened(job.destination, std::max(room, shortestName)) + ": " + state;
  // Names and messages come from the spooler: controls and UTF-8 bytes
  // would not show as meant.
  for (char& c : text) {
    if (c < ' ' || c > '~') c = '?';
  }
  if (text.size() > static_cast<std::size_t>(screenColumns)) text.resize(screenColumns);
  return text;
}

void drawBottomRow(Console& console, const Text& text) {
  ConsoleState& screen = console.screen();
  const CellPosition cursor = screen.cursor();
  Text row = text.substr(0, screenColumns);
  row.resize(screenColumns, ' ');
  screen.moveCursor(screenRows, 1);
  // 80 characters from column 1: the row is full and nothing wraps.
  screen.printText(row, false);
  screen.placeCursor(cursor.row, cursor.column);
}

}  // namespace boxdot
