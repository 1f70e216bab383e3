/*
 * Checks how a spooled job's state is worded and how that line is drawn on row 25. The text cases
 * pass hand-built jobs and statuses to jobStatusText and compare whole strings, or a prefix and a
 * length where the 80 columns cut them. The drawing case runs a Console on a scripted device,
 * copies the screen state first, then overwrites the row three times, so its later checks build on
 * what the earlier calls left.
 */
#include "app/common/job_status_row.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/screens/screens.hpp"
#include "console/testing/grid_text.hpp"
#include "console/testing/scripted_device.hpp"

namespace boxdot {
namespace {

using testing::rowText;

// Sets the leading flag, reached, to true, so the text is built from the state and not from the
// "cannot reach" wording. The cases that need it false spell the status out.
JobStatus answered(JobState state, bool printerStopped = false, std::string message = "",
                   std::vector<std::string> reasons = {}) {
  return {true, state, printerStopped, std::move(message), std::move(reasons)};
}

// "paused" is dropped only when the printer is stopped, since "printer stopped" already says it;
// with the flag false it stays in the brackets. In the last case the pending state and the message
// are ignored because reached is false.
TEST(JobStatusTextTest, EachStateAndWhatThePrinterSays) {
  const SpooledJob job{"raw", 7};
  const struct {
    JobStatus status;
    const char* text;
  } cases[] = {
      {answered(JobState::pending), "Job 7 on raw: pending"},
      {answered(JobState::held), "Job 7 on raw: held"},
      {answered(JobState::printing), "Job 7 on raw: printing"},
      {answered(JobState::completed), "Job 7 on raw: completed"},
      {answered(JobState::cancelled), "Job 7 on raw: cancelled"},
      {answered(JobState::aborted), "Job 7 on raw: aborted"},
      {answered(JobState::gone), "Job 7 on raw: no longer known to the spooler"},
      {answered(JobState::unknown), "Job 7 on raw: unknown"},
      {{true, JobState::pending, true, "Paused", {"paused"}},
       "Job 7 on raw: pending - printer stopped: Paused"},
      {{true, JobState::stopped, true, "Out of paper", {"media-empty-error", "paused"}},
       "Job 7 on raw: stopped - printer stopped: Out of paper (media-empty-error)"},
      {answered(JobState::pending, false, "", {"paused", "offline-report"}),
       "Job 7 on raw: pending - printer (paused, offline-report)"},
      {{true, JobState::printing, false, "", {"offline-report"}},
       "Job 7 on raw: printing - printer (offline-report)"},
      {{true, JobState::printing, false, "Warming up", {}},
       "Job 7 on raw: printing - printer: Warming up"},
      {{true, JobState::pending, true, "", {}}, "Job 7 on raw: pending - printer stopped"},
      // A finished job says nothing of the printer.
      {{true, JobState::completed, true, "Paused", {"paused"}}, "Job 7 on raw: completed"},
      {JobStatus{false, JobState::pending, true, "Paused", {}}, "Job 7 on raw: cannot reach the spooler"},
  };
  for (const auto& c : cases) EXPECT_EQ(jobStatusText(job, c.status), c.text);
}

TEST(JobStatusTextTest, ClippedToTheRowAndShownOnlyAsPlainCharacters) {
  // The words before the x's take 41 characters, so 39 of the 100 x's survive the cut at 80.
  const JobStatus status{true, JobState::pending, true, std::string(100, 'x'), {}};
  const Text long_ = jobStatusText({"raw", 7}, status);
  EXPECT_EQ(long_.size(), 80u);
  EXPECT_EQ(long_.substr(0, 44), "Job 7 on raw: pending - printer stopped: xxx");
  // The replacement works byte by byte: a two-byte UTF-8 letter gives two question marks, and the
  // escape byte gives one while the printable "[2J" after it stays.
  const JobStatus odd{true, JobState::pending, false, "Bac\xC3\xA0 \x1b[2J", {}};
  EXPECT_EQ(jobStatusText({"caf\xC3\xA9", 3}, odd),
            "Job 3 on caf??: pending - printer: Bac?? ?[2J");
}

// A long queue name gives way before the state: shortened with "..." so
// the state shows whole, down to a name that still says which queue.
TEST(JobStatusTextTest, ALongQueueNameIsShortenedBeforeTheStateIsCut) {
  const std::string name = "office_printer_on_the_third_floor_next_to_the_coffee_machine_room_b";
  // "Job 12 on ", ": " and "pending" take 19 of 80 columns, which leaves 61 for the 67-character
  // name: 58 of its own and the three dots.
  EXPECT_EQ(jobStatusText({name, 12}, answered(JobState::pending)),
            "Job 12 on office_printer_on_the_third_floor_next_to_the_coffee_machi...: pending");
  // The longer state of 39 characters leaves 29 columns, so 26 characters of the name remain
  // before the dots.
  EXPECT_EQ(jobStatusText({name, 12}, {true, JobState::pending, true, "Out of paper", {}}),
            "Job 12 on office_printer_on_the_thir...: pending - printer stopped: Out of paper");
  // Here the state alone is over 80, so the name falls to its floor of 12, nine characters and the
  // dots, and the end of the message is cut instead.
  const Text cut = jobStatusText({name, 12}, {true, JobState::pending, true, std::string(70, 'x'), {}});
  EXPECT_EQ(cut.substr(0, 52), "Job 12 on office_pr...: pending - printer stopped: x");
  EXPECT_EQ(cut.size(), 80u);
  const std::string fits(59, 'q');  // "Job 12 on " + 59 + ": pending" is 80
  EXPECT_EQ(jobStatusText({fits, 12}, answered(JobState::pending)), "Job 12 on " + fits + ": pending");
}

// The row goes over the blank bottom row of the question's screen in its
// colours; the question and the cursor stay as they were.
TEST(JobStatusRowTest, BottomRowOverTheQuestionLeavesTheRestAndTheCursor) {
  testing::ScriptedDevice device;
  Console console(device);
  ConsoleState& screen = console.screen();
  screen.setColours(7, 1);
  drawJobCompleted(console);
  // A copy, not a reference: `screen` goes on changing while this keeps the rows and cursor to
  // compare with.
  const ConsoleState before = screen;
  drawBottomRow(console, "Job 7 on raw: completed");
  EXPECT_EQ(screen.cursor(), before.cursor());
  EXPECT_EQ(screen.cursor(), (CellPosition{16, 1}));
  EXPECT_EQ(rowText(screen, 25), "Job 7 on raw: completed" + std::string(57, ' '));
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(rowText(screen, row), rowText(before, row)) << row;
  }
  for (int column = 1; column <= 80; ++column) {
    // 23 is foreground 7 plus 16 times background 1. The blanks after the text must carry it too,
    // as the row is padded before it is printed.
    EXPECT_EQ(screen.cell(25, column).attribute, 23) << column;
  }
  // A shorter text later leaves nothing of the longer one.
  drawBottomRow(console, "Job 7");
  EXPECT_EQ(rowText(screen, 25), "Job 7" + std::string(75, ' '));
  drawBottomRow(console, std::string(90, 'y'));
  EXPECT_EQ(rowText(screen, 25), std::string(80, 'y'));
  // Filling the last column of the last row must not wrap, or the rows would move up and row 24
  // would differ.
  EXPECT_EQ(rowText(screen, 24), rowText(before, 24)) << "nothing scrolled";
  EXPECT_EQ(screen.cursor(), before.cursor());
}

}  // namespace
}  // namespace boxdot
