#include "printer/spooler/job_follower.hpp"

#include <cups/cups.h>

#include <atomic>
#include <memory>
#include <string_view>

namespace boxdot {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for an answer looks whether to give up: a follower that
// is told to stop stops within this.
constexpr double answerCheckSeconds = 0.025;

// A follower asks nobody for a password: the terminal is the screen's.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

struct Asking {
  const std::atomic<bool>* stop = nullptr;
  Clock::time_point deadline;
};

// Waits on for the answer unless told to stop or out of patience.
int keepWaiting(http_t*, void* data) {
  const auto* asking = static_cast<const Asking*>(data);
  return !asking->stop->load() && Clock::now() < asking->deadline ? 1 : 0;
}

std::string textOf(ipp_t* response, const char* name, ipp_tag_t tag) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, tag);
  const char* value = attribute != nullptr ? ippGetString(attribute, 0, nullptr) : nullptr;
  return value != nullptr ? value : "";
}

// The question sent and its answer read on `http`, every wait cut short as
// its timeout says (cupsDoRequest first waits a second for a go-ahead, and
// nothing can cut that short). Null when the spooler did not answer.
ipp_t* exchange(http_t* http, ipp_t* question) {
  const std::unique_ptr<ipp_t, void (*)(ipp_t*)> sent(question, ippDelete);
  httpClearFields(http);
  httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
  httpSetLength(http, ippLength(question));
  if (httpPost(http, "/") != 0) return nullptr;
  for (ipp_state_t state; (state = ippWrite(http, question)) != IPP_STATE_DATA;) {
    if (state == IPP_STATE_ERROR) return nullptr;
  }
  http_status_t status = HTTP_STATUS_CONTINUE;
  while (status == HTTP_STATUS_CONTINUE) status = httpUpdate(http);
  if (status == HTTP_STATUS_ERROR || httpError(http) != 0) return nullptr;
  if (status != HTTP_STATUS_OK) {
    // An answer all the same, refusing the question (a password wanted).
    httpFlush(http);
    ipp_t* refusal = ippNew();
    ippSetStatusCode(refusal, IPP_STATUS_ERROR_FORBIDDEN);
    return refusal;
  }
  ipp_t* answer = ippNew();
  for (ipp_state_t state; (state = ippRead(http, answer)) != IPP_STATE_DATA;) {
    if (state == IPP_STATE_ERROR) {
      ippDelete(answer);
      return nullptr;
    }
  }
  if (httpGetState(http) != HTTP_STATE_WAITING) httpFlush(http);
  return answer;
}

// One request on `http`; null when the spooler did not answer it.
ipp_t* request(http_t* http, ipp_t* question, const char* uriName, const char* uri,
               const char* const* wanted, int wantedCount) {
  ippAddString(question, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri);
  ippAddString(question, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddStrings(question, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                wantedCount, nullptr, wanted);
  return exchange(http, question);
}

// The job's state, and the printer's while the job waits for it or prints.
JobStatus ask(http_t* http, const SpooledJob& spooled) {
  JobStatus status;
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/jobs/%d", spooled.id);
  static const char* const jobWanted[] = {"job-state", "job-printer-uri"};
  ipp_t* job = request(http, ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES), "job-uri", uri, jobWanted,
                       2);
  if (job == nullptr) return status;
  status.reached = true;
  if (ippGetStatusCode(job) <= IPP_STATUS_OK_CONFLICTING) {
    status.state =
        jobStateFromIpp(ippGetInteger(ippFindAttribute(job, "job-state", IPP_TAG_ENUM), 0));
  }
  const std::string printerUri = textOf(job, "job-printer-uri", IPP_TAG_URI);
  ippDelete(job);
  if (isFinal(status.state) || status.state == JobState::unknown || printerUri.empty()) {
    return status;
  }
  static const char* const printerWanted[] = {"printer-state", "printer-state-message",
                                              "printer-state-reasons"};
  ipp_t* printer = request(http, ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES), "printer-uri",
                           printerUri.c_str(), printerWanted, 3);
  if (printer == nullptr) return JobStatus{};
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
  ippDelete(printer);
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

bool isFinal(JobState state) {
  return state == JobState::cancelled || state == JobState::aborted ||
         state == JobState::completed;
}

JobFollower::JobFollower(SpooledJob job, Pace pace)
    : job_(std::move(job)), pace_(pace), thread_([this] { follow(); }) {}

JobFollower::~JobFollower() {
  {
    const std::lock_guard lock(mutex_);
    stop_.store(true);
    std::atomic_ref<int>(cancelConnect_).store(1);
  }
  wake_.notify_all();
  thread_.join();
}

std::optional<JobStatus> JobFollower::latest() const {
  const std::lock_guard lock(mutex_);
  return latest_;
}

void JobFollower::follow() {
  cupsSetPasswordCB2(noPassword, nullptr);
  Asking asking{&stop_, {}};
  http_t* http = nullptr;
  const auto connect = [&] {
    http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                        static_cast<int>(pace_.patience.count()), &cancelConnect_);
    if (http != nullptr) httpSetTimeout(http, answerCheckSeconds, keepWaiting, &asking);
  };
  const auto disconnect = [&] {
    if (http != nullptr) httpClose(http);
    http = nullptr;
  };
  while (!stopping()) {
    asking.deadline = Clock::now() + pace_.patience;
    // The spooler may have closed a connection kept from the last time:
    // one more try on a new one.
    const bool kept = http != nullptr;
    if (!kept) connect();
    JobStatus status = http != nullptr ? ask(http, job_) : JobStatus{};
    if (!status.reached && kept && !stopping()) {
      disconnect();
      connect();
      if (http != nullptr) status = ask(http, job_);
    }
    // A connection that missed an answer may still get it later: never again.
    if (!status.reached) disconnect();
    std::unique_lock lock(mutex_);
    if (stopping()) break;
    latest_ = status;
    const auto stop = [this] { return stopping(); };
    if (status.reached && isFinal(status.state)) {
      wake_.wait(lock, stop);
    } else {
      wake_.wait_for(lock, pace_.interval, stop);
    }
  }
  disconnect();
}

}  // namespace boxdot
