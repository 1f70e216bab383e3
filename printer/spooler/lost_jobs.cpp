/*
 * Marks print jobs and later finds them again at the spooler by that mark, to cancel the ones
 * nobody will finish. A new mark joins the run's identity with a random serial. Both cancelling
 * functions read the same job list: one picks a single job by its whole mark over a connection of
 * its own, the other uses the caller's connection and picks held jobs whose run is judged gone. A
 * separate question tells whether a job got past its hold.
 */
#include "printer/spooler/lost_jobs.hpp"

#include <cups/cups.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "printer/spooler/job_follower.hpp"
#include "printer/spooler/job_owner.hpp"
#include "printer/spooler/spooler_connection.hpp"

namespace boxdot {

// Asks once. False also covers a spooler not reached and a job held, cancelled, aborted or
// unknown, so it does not prove that the job is still held.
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

namespace {

struct MarkedJob {
  int id = 0;
  std::string mark;
  bool heldAsCreated = false;  // held, job-hold-until still indefinite
  std::time_t created = 0;
};

std::string textOf(ipp_attribute_t* attribute) {
  const char* value = attribute != nullptr ? ippGetString(attribute, 0, nullptr) : nullptr;
  return value != nullptr ? value : "";
}

// This user's unfinished jobs that carry a mark, every queue's; none when
// the spooler does not answer.
std::vector<MarkedJob> markedJobs(http_t* http) {
  ipp_t* question = ippNewRequest(IPP_OP_GET_JOBS);
  ippAddString(question, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               "ipp://localhost/");
  ippAddString(question, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddBoolean(question, IPP_TAG_OPERATION, "my-jobs", 1);
  static const char* const wanted[] = {"job-id", "job-state", "job-hold-until",
                                       "time-at-creation", jobMarkAttribute};
  // The count 5 must match the entries of `wanted`.
  ippAddStrings(question, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr,
                wanted);
  const IppMessage answer = exchange(http, IppMessage(question), "/");
  std::vector<MarkedJob> jobs;
  if (!answer || ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING) return jobs;
  MarkedJob job;
  int state = 0;
  std::string holdUntil;
  // One group of attributes a job, each group ended by a separator.
  const auto endOfJob = [&] {
    // Decided only here because the attributes of a group may come in any order.
    job.heldAsCreated = state == IPP_JSTATE_HELD && holdUntil == "indefinite";
    if (job.id > 0 && !job.mark.empty()) jobs.push_back(job);
    job = {};
    // These two live outside `job`; left as they are, a job lacking the attribute would take over
    // the previous job's value.
    state = 0;
    holdUntil.clear();
  };
  for (ipp_attribute_t* a = ippFirstAttribute(answer.get()); a != nullptr;
       a = ippNextAttribute(answer.get())) {
    // Separators and the operation attributes ahead of the first job both land here; with id still
    // 0, endOfJob adds nothing.
    if (ippGetGroupTag(a) != IPP_TAG_JOB) {
      endOfJob();
      continue;
    }
    const std::string_view name = ippGetName(a) != nullptr ? ippGetName(a) : "";
    if (name == "job-id") job.id = ippGetInteger(a, 0);
    if (name == "job-state") state = ippGetInteger(a, 0);
    if (name == "job-hold-until") holdUntil = textOf(a);
    if (name == "time-at-creation") job.created = ippGetInteger(a, 0);
    if (name == jobMarkAttribute) job.mark = textOf(a);
  }
  // The last group may have no separator after it; if it had one, the id is 0 again and nothing is
  // added twice.
  endOfJob();
  return jobs;
}

}  // namespace

std::string newJobMark() {
  std::random_device random;
  char serial[32];
  // Two numbers of eight hex digits each: 16 characters and the end mark, well within 32.
  std::snprintf(serial, sizeof serial, "%08x%08x", random(), random());
  return jobMark(thisRun(), serial);
}

void cancelMarkedJobs(const std::string& mark, std::chrono::milliseconds patience,
                      const std::string& proof) noexcept {
  try {
    Patience asking{patience};
    asking.restart();
    const SpoolerHttp http = connectToSpooler(patience, asking, std::chrono::milliseconds(100));
    if (!http) return;
    for (const MarkedJob& job : markedJobs(http.get())) {
      if (job.mark == mark) cancelJob(job.id, proof);
    }
  } catch (...) {
    // Out of memory: the next run's clean-up sees to the job.
  }
}

void cancelLeftOverJobs(http_t* http) noexcept {
  try {
    const std::optional<JobOwner> here = thisRun();
    const std::time_t now = std::time(nullptr);
    for (const MarkedJob& job : markedJobs(http)) {
      // A job no longer held indefinitely is left alone, whatever its mark says.
      if (job.heldAsCreated &&
          leftOver(job.mark, std::chrono::seconds(now - job.created), here, processStart)) {
        cancelJob(job.id, proofOf(http));
      }
    }
  } catch (...) {
    // Out of memory: nothing cleaned this time.
  }
}

}  // namespace boxdot
