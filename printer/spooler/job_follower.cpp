#include "printer/spooler/job_follower.hpp"

#include <cups/cups.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string_view>

#include "platform/signals.hpp"
#include "platform/wait_loop.hpp"
#include "printer/spooler/spooler_connection.hpp"

namespace boxdot {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for an answer looks whether to give up: a follower that
// is told to stop stops within this.
constexpr std::chrono::milliseconds answerCheck{25};

std::string textOf(ipp_t* response, const char* name, ipp_tag_t tag) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, tag);
  const char* value = attribute != nullptr ? ippGetString(attribute, 0, nullptr) : nullptr;
  return value != nullptr ? value : "";
}

// One question on `http` about what `uriName` names; null when the
// spooler did not answer it.
IppMessage request(http_t* http, ipp_t* question, const char* uriName, const char* uri,
                   const char* const* wanted, int wantedCount) {
  ippAddString(question, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri);
  ippAddString(question, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddStrings(question, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                wantedCount, nullptr, wanted);
  return exchange(http, IppMessage(question), "/");
}

// The job's state, and the printer's while the job waits for it or prints.
JobStatus askSpooler(http_t* http, const SpooledJob& spooled) {
  JobStatus status;
  static const char* const jobWanted[] = {"job-state", "job-printer-uri"};
  const IppMessage job = request(http, ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES), "job-uri",
                                 jobUri(spooled.id).c_str(), jobWanted, 2);
  if (!job) return status;
  status.reached = true;
  if (ippGetStatusCode(job.get()) <= IPP_STATUS_OK_CONFLICTING) {
    status.state =
        jobStateFromIpp(ippGetInteger(ippFindAttribute(job.get(), "job-state", IPP_TAG_ENUM), 0));
  } else if (ippGetStatusCode(job.get()) == IPP_STATUS_ERROR_NOT_FOUND) {
    status.state = JobState::gone;
  }
  const std::string printerUri = textOf(job.get(), "job-printer-uri", IPP_TAG_URI);
  if (isFinal(status.state) || status.state == JobState::unknown || printerUri.empty()) {
    return status;
  }
  static const char* const printerWanted[] = {"printer-state", "printer-state-message",
                                              "printer-state-reasons"};
  const IppMessage answer = request(http, ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES),
                                    "printer-uri", printerUri.c_str(), printerWanted, 3);
  if (!answer) return JobStatus{};
  ipp_t* printer = answer.get();
  if (ippGetStatusCode(printer) <= IPP_STATUS_OK_CONFLICTING) {
    status.printerStopped =
        ippGetInteger(ippFindAttribute(printer, "printer-state", IPP_TAG_ENUM), 0) ==
        IPP_PSTATE_STOPPED;
    status.printerMessage = textOf(printer, "printer-state-message", IPP_TAG_TEXT);
    ipp_attribute_t* reasons = ippFindAttribute(printer, "printer-state-reasons", IPP_TAG_KEYWORD);
    for (int i = 0; i < ippGetCount(reasons); ++i) {
      const char* reason = ippGetString(reasons, i, nullptr);
      if (reason != nullptr && std::string_view(reason) != "none") {
        status.printerReasons.emplace_back(reason);
      }
    }
  }
  return status;
}

}  // namespace

JobState jobStateFromIpp(int jobState) {
  switch (jobState) {
    case IPP_JSTATE_PENDING:
      return JobState::pending;
    case IPP_JSTATE_HELD:
      return JobState::held;
    case IPP_JSTATE_PROCESSING:
      return JobState::printing;
    case IPP_JSTATE_STOPPED:
      return JobState::stopped;
    case IPP_JSTATE_CANCELED:
      return JobState::cancelled;
    case IPP_JSTATE_ABORTED:
      return JobState::aborted;
    case IPP_JSTATE_COMPLETED:
      return JobState::completed;
    default:
      return JobState::unknown;
  }
}

struct JobQuestions::Asking {
  SpooledJob job;
  Patience patience;
  int* cancelConnect = nullptr;
  SpoolerHttp connection;

  void connect() {
    connection = connectToSpooler(patience.timeout, patience, answerCheck, cancelConnect);
  }
  bool givingUp() const {
    return (patience.stop != nullptr && patience.stop->load()) ||
           (patience.heedEnds && endSignalAsked() != 0);
  }
};

JobQuestions::JobQuestions(SpooledJob job, std::chrono::milliseconds patience, Heeding heeding)
    : asking_(std::make_unique<Asking>()) {
  asking_->job = std::move(job);
  asking_->patience.timeout = patience;
  asking_->patience.stop = heeding.stop;
  asking_->patience.heedEnds = heeding.ends;
  asking_->cancelConnect = heeding.cancelConnect;
}

JobQuestions::~JobQuestions() = default;

JobStatus JobQuestions::ask() {
  Asking& a = *asking_;
  // The terminal is the screen's.
  refusePasswords();
  a.patience.restart();
  // The spooler may have closed a connection kept from the last time:
  // one more try on a new one.
  const bool kept = a.connection != nullptr;
  if (!kept) a.connect();
  JobStatus status = a.connection ? askSpooler(a.connection.get(), a.job) : JobStatus{};
  if (!status.reached && kept && !a.givingUp()) {
    a.connect();
    if (a.connection) status = askSpooler(a.connection.get(), a.job);
  }
  // A connection that missed an answer may still get it later: never again.
  if (!status.reached) a.connection.reset();
  return status;
}

JobFollower::JobFollower(SpooledJob job, Pace pace)
    : job_(std::move(job)),
      pace_(pace),
      stopFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      newsFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  const HandledSignalsBlocked signalsStayWithTheMainThread;
  thread_ = std::thread([this] { follow(); });
}

JobFollower::~JobFollower() {
  stop_.store(true);
  std::atomic_ref<int>(cancelConnect_).store(1);
  if (stopFd_ >= 0) eventfd_write(stopFd_, 1);
  thread_.join();
  if (stopFd_ >= 0) ::close(stopFd_);
  if (newsFd_ >= 0) ::close(newsFd_);
}

std::optional<JobStatus> JobFollower::latest() const {
  const std::lock_guard lock(mutex_);
  eventfd_t taken = 0;
  if (newsFd_ >= 0) eventfd_read(newsFd_, &taken);
  return latest_;
}

void JobFollower::follow() {
  // Ends are the main flow's to see to.
  JobQuestions questions(job_, pace_.patience, {&stop_, false, &cancelConnect_});
  while (!stopping()) {
    const JobStatus status = questions.ask();
    {
      const std::lock_guard lock(mutex_);
      if (stopping()) break;
      latest_ = status;
      if (newsFd_ >= 0) eventfd_write(newsFd_, 1);
    }
    // A job that changes no more is not asked about again: only the stop
    // ends the pause then (looked for every interval where the system gave
    // no descriptor for it).
    const bool done = status.reached && isFinal(status.state);
    for (auto until = std::chrono::steady_clock::now() + pace_.interval; !stopping();) {
      const int left = millisecondsUntil(until);
      if (left == 0) {
        if (!done) break;
        until = std::chrono::steady_clock::now() + pace_.interval;
        continue;
      }
      Watch stop{stopFd_, POLLIN};
      waitTurn({&stop, 1}, done && stopFd_ >= 0 ? -1 : left, Signals::leftToTheMainThread);
    }
  }
}

}  // namespace boxdot
