#include "printer/spooler/lost_jobs.hpp"

#include "printer/spooler/job_follower.hpp"

namespace boxdot {

bool releasedAfterAll(const SpooledJob& job, std::chrono::milliseconds patience) {
  JobQuestions questions(job, patience, {});
  const JobStatus status = questions.ask();
  if (!status.reached) return false;
  switch (status.state) {
    case JobState::pending:
    case JobState::printing:
    case JobState::stopped:
    case JobState::completed:
      return true;
    default:
      return false;
  }
}

}  // namespace boxdot
