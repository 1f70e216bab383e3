#include "app/job_status_row.hpp"

#include <cstddef>
#include <string>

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

}  // namespace

Text jobStatusText(const SpooledJob& job, const JobStatus& status) {
  std::string text = "Job " + std::to_string(job.id) + " on " + job.destination + ": ";
  if (!status.reached) {
    text += "cannot reach the spooler";
  } else {
    text += stateWord(status.state);
    if (!isFinal(status.state)) text += printerDetail(status);
  }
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
