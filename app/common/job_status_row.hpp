#pragma once
// The job-completed screen's bottom row for a sheet sent to a spooler: the
// job and what the spooler says of it.

#include "console/screen/console.hpp"
#include "console/screen/text.hpp"
#include "printer/spooler/spooler_access.hpp"
#include "printer/spooler/spooled_job.hpp"

namespace boxdot {

// "Job 7 on raw: pending - printer stopped: Paused", at most 80
// characters: a long queue name is shortened with "..." before the state
// is cut; bytes the screen cannot show as they are become '?'.
Text jobStatusText(const SpooledJob& job, const JobStatus& status);

// Writes `text` over the whole bottom row in the colours in force, the rest
// of the row blank; the cursor stays where it was.
void drawBottomRow(Console& console, const Text& text);

}  // namespace boxdot
