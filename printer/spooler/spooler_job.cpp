#include "printer/spooler/spooler_job.hpp"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "platform/signals.hpp"
#include "platform/wait_loop.hpp"
#include "printer/spooler/lost_jobs.hpp"
#include "printer/spooler/spooler_connection.hpp"

namespace boxdot {

namespace {

// Milliseconds to reach the spooler.
constexpr std::chrono::milliseconds connectPatience{30000};

}  // namespace

Cause spoolerCauseFor(int ippStatus) {
  switch (static_cast<ipp_status_t>(ippStatus)) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
      return Cause::noSuchQueue;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      return Cause::spoolerUnreachable;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return Cause::notAccepting;
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
      return Cause::needsPassword;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
      return Cause::forbidden;
    default:
      return Cause::spoolerError;
  }
}

ErrorNumber spoolerErrorFor(int ippStatus) {
  switch (spoolerCauseFor(ippStatus)) {
    // A queue that takes no job cannot be opened, as a missing one: time
    // has not run out.
    case Cause::noSuchQueue:
    case Cause::spoolerUnreachable:
    case Cause::notAccepting:
      return error::deviceUnavailable;
    case Cause::needsPassword:
    case Cause::forbidden:
      return error::permissionDenied;
    default:
      return error::deviceIoError;
  }
}

namespace {

// A step's wait looks this often whether to give up.
constexpr std::chrono::milliseconds patienceSlice{250};

// The options sent with the job, freed with it.
class JobOptions {
 public:
  JobOptions() = default;
  ~JobOptions() { cupsFreeOptions(count_, options_); }
  JobOptions(const JobOptions&) = delete;
  JobOptions& operator=(const JobOptions&) = delete;

  void set(const char* name, const char* value) {
    count_ = cupsAddOption(name, value, count_, &options_);
  }
  const char* find(const char* name) const { return cupsGetOption(name, count_, options_); }
  int count() const { return count_; }
  cups_option_t* options() const { return options_; }

 private:
  cups_option_t* options_ = nullptr;
  int count_ = 0;
};

}  // namespace

struct SpoolerJob::Connection {
  cups_dest_t* dest = nullptr;
  cups_dinfo_t* info = nullptr;
  http_t* http = nullptr;
  int jobId = 0;
  Patience patience;
  // What the user's own options hold the job until once it is whole
  // (empty: nothing, it prints at once).
  std::string holdUntil;
  // The document's format and the options it is started with.
  const char* format = CUPS_FORMAT_RAW;
  JobOptions options;
  std::string title;
  // A page printer's: its finished document and the document's format,
  // which `format` points into.
  std::optional<PrintDocument> document;

  ~Connection() {
    if (http != nullptr) httpClose(http);
    if (info != nullptr) cupsFreeDestInfo(info);
    if (dest != nullptr) cupsFreeDests(1, dest);
  }

  // The queue as the spooler named it, once found.
  std::string queue() const { return dest != nullptr ? dest->name : ""; }

  // The spooler gave no answer in time.
  Failure silence() const {
    return {error::deviceTimeout, Cause::spoolerSilent,
            "no answer for " + secondsText(patience.timeout), queue()};
  }

  // A request that broke off, or whose answer did not come in time: libcups
  // may still report success for it (measured: a finish whose answer never
  // came returned OK).
  std::optional<Failure> failure() const {
    if (patience.ranOut || httpError(http) == ETIMEDOUT) return silence();
    if (httpError(http) != 0 || httpGetStatus(http) == HTTP_STATUS_ERROR) {
      const int broken = httpError(http);
      return Failure{error::deviceIoError, Cause::spoolerLost,
                     broken != 0 ? std::strerror(broken) : "the connection broke", queue()};
    }
    return std::nullopt;
  }

  // A request whose answer never came, whatever libcups says of it.
  Failure unanswered() const {
    return failure().value_or(
        Failure{error::deviceIoError, Cause::spoolerLost, "the connection broke", queue()});
  }

  // A request the spooler refused with `status`, in its own words
  // (libcups's record of them by default).
  Failure refusal(ipp_status_t status, std::string words = cupsLastErrorString()) const {
    return {spoolerErrorFor(static_cast<int>(status)), spoolerCauseFor(static_cast<int>(status)),
            std::move(words), queue()};
  }

  // What went wrong with the request that ended in `status`.
  Failure failureOr(ipp_status_t status) const {
    return failure().value_or(refusal(status));
  }
};

namespace {

using Connection = SpoolerJob::Connection;

// A connection of the job's own, so that every request of the job waits
// no longer than the timeout.
void connectToSpooler(Connection& c, std::chrono::milliseconds timeout) {
  c.patience.timeout = timeout;
  c.http = boxdot::connectToSpooler(connectPatience, c.patience, std::min(timeout, patienceSlice))
               .release();
  if (c.http == nullptr) {  // no spooler running
    raiseFailure(
        {error::deviceUnavailable, Cause::spoolerUnreachable, cupsLastErrorString(), cupsServer()});
  }
}

// No default where lp looks, or one that names no queue: LPDEST or PRINTER
// (libcups takes a PRINTER of "lp" for none).
Failure missingDefault(Failure failure) {
  for (const char* variable : {"LPDEST", "PRINTER"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    if (std::string_view(variable) == "PRINTER" && std::string_view(value) == "lp") continue;
    failure.where = value;
    return failure;
  }
  failure.cause = Cause::noDefaultQueue;
  return failure;
}

// The destination, every question on the job's own connection, so that
// each waits no longer than the timeout. The default is found as lp finds
// it, asking only there. A named queue is asked about first (the answer
// also says what the queue is, so it need not be asked again at once);
// the destination, with the user's lpoptions, then comes from the whole
// list: cupsGetNamedDest, where its question goes unanswered, looks again
// on libcups's own connection, which waits ten seconds an answer and more
// (measured: two minutes against a stopped spooler).
std::optional<QueueAnswer> findDestination(Connection& c, const SpoolerDestination& destination) {
  c.patience.restart();
  if (destination.name.empty()) {
    c.dest = cupsGetNamedDest(c.http, nullptr, nullptr);
    if (c.dest != nullptr) return std::nullopt;
    Failure failure = c.failureOr(cupsLastError());
    if (failure.cause == Cause::noSuchQueue) failure = missingDefault(std::move(failure));
    raiseFailure(std::move(failure));
  }
  const QueueAnswer asked = askQueueAt(c.http, queueUri(destination.name), c.patience);
  if (!asked.answered) raiseFailure(c.unanswered());
  cups_dest_t* dests = nullptr;
  c.patience.restart();
  const int count = cupsGetDests2(c.http, &dests);
  if (const auto failure = c.failure()) {
    cupsFreeDests(count, dests);
    raiseFailure(*failure);
  }
  const char* name = destination.name.c_str();
  const char* instance = destination.instance.empty() ? nullptr : destination.instance.c_str();
  // An instance the user never set up is the queue as it is, as lp -d
  // takes it: made here, with the queue's own options.
  int all = count;
  if (instance != nullptr && cupsGetDest(name, instance, all, dests) == nullptr &&
      cupsGetDest(name, nullptr, all, dests) != nullptr) {
    all = cupsAddDest(name, instance, all, &dests);
  }
  if (cups_dest_t* found = cupsGetDest(name, instance, all, dests)) {
    cupsCopyDest(found, 0, &c.dest);
  }
  cupsFreeDests(all, dests);
  if (c.dest != nullptr) return asked;
  // Neither a queue nor a printer on the network by that name (an
  // instance the user never made, too).
  const ipp_status_t status = asked.status > IPP_STATUS_OK_CONFLICTING
                                  ? static_cast<ipp_status_t>(asked.status)
                                  : IPP_STATUS_ERROR_NOT_FOUND;
  raiseFailure({spoolerErrorFor(status), spoolerCauseFor(status),
                asked.words.empty() ? "The printer or class does not exist." : asked.words});
}

SpoolerOptions optionsOf(const cups_dest_t& dest) {
  SpoolerOptions options;
  for (int i = 0; i < dest.num_options; ++i) {
    options.emplace_back(dest.options[i].name, dest.options[i].value);
  }
  return options;
}

// The document, from what the spooler says the queue is: a queue that takes
// bytes gets them unchanged, as a device would; a page printer gets the
// sheet's document made for its paper. False when the spooler said too
// little to tell.
bool chooseDocument(Connection& c, const QueueReport& report, const PageDocumentFor& pages) {
  const std::optional<QueueKind> kind = queueKindFor(report);
  if (!kind) return false;
  if (*kind == QueueKind::bytes) {
    c.format = CUPS_FORMAT_RAW;
    c.document.reset();
    return true;
  }
  const SpoolerOptions destOptions = optionsOf(*c.dest);
  const std::optional<Paper> paper =
      queuePaper(c.http, c.dest, c.info, c.patience, requestedPaperNames(destOptions));
  if (!paper) return false;
  if (!pages) raiseFailure({error::deviceUnavailable, Cause::unknown});
  // Landscape pages are drawn turned; the spooler's landscape option goes
  // with the job all the same, and the generic PDF driver did not turn
  // pages already landscape a second time (measured). Where the options
  // set none, the sheet's own choice goes with the job as an instance
  // would send it: without the option the filters turned the drawing onto
  // upright pages instead (measured).
  const bool set = setsOrientation(destOptions);
  c.document = pages(*paper,
                     set ? std::optional(requestedOrientation(destOptions)) : std::nullopt);
  if (!set && c.document->orientation == Orientation::landscape) {
    c.options.set("landscape", "true");
  }
  c.format = c.document->format.c_str();
  return true;
}

// A queue's attributes asked again after this while they say too little.
constexpr std::chrono::milliseconds askAgainPace{50};

// What the queue is, as the spooler says it. A reading that says too
// little (a queue just added may answer before it is whole), or a refusal
// that may pass, is asked again until the timeout has passed; then it is
// the error it is. Never a guess: a page printer given text prints it as
// text, or refuses it and blocks its queue.
void learnQueue(Connection& c, const PageDocumentFor& pages,
                std::optional<QueueAnswer> firstAnswer) {
  const auto giveUp = std::chrono::steady_clock::now() + c.patience.timeout;
  for (;;) {
    if (c.info != nullptr) cupsFreeDestInfo(std::exchange(c.info, nullptr));
    const QueueAnswer asked = firstAnswer ? *std::exchange(firstAnswer, std::nullopt)
                                          : askQueueAt(c.http, queueUri(*c.dest), c.patience);
    if (asked.report) {
      c.patience.restart();
      c.info = cupsCopyDestInfo(c.http, c.dest);
    }
    if (c.info != nullptr && chooseDocument(c, *asked.report, pages)) return;
    const Failure failure =
        !asked.answered  ? c.unanswered()
        : !asked.report  ? c.refusal(static_cast<ipp_status_t>(asked.status), asked.words)
        : c.info == nullptr ? c.failureOr(cupsLastError())
                            : c.failure().value_or(Failure{
                                error::deviceIoError, Cause::queueUnreadable,
                                "the queue's document formats or paper could not be read",
                                c.queue()});
    const Cause cause = failure.cause;
    const bool mayPass = cause == Cause::queueUnreadable || cause == Cause::spoolerError;
    if (!mayPass || std::chrono::steady_clock::now() + askAgainPace >= giveUp) {
      raiseFailure(failure);
    }
    sleepUnlessEnded(askAgainPace);
    endIfAsked();
  }
}

// The destination's own options (an instance's, the user's lpoptions, the
// queue's defaults) go with the job, as lp sends them; those already set
// take precedence. What libcups adds to describe the queue stays out: sent
// along, it made the spooler drop the job's options (measured).
void addDestinationOptions(const cups_dest_t& dest, JobOptions& options) {
  for (int i = 0; i < dest.num_options; ++i) {
    const cups_option_t& option = dest.options[i];
    const std::string_view name = option.name;
    if (name.starts_with("printer-") || name.starts_with("marker-") || name == "device-uri" ||
        name == "auth-info-required") {
      continue;
    }
    if (options.find(option.name) == nullptr) options.set(option.name, option.value);
  }
}

// The job is created held, and only let go once its document is whole: a
// document cut off (the program killed, the connection lost) never prints,
// and neither does one the program gave up on while the spooler was silent.
void createHeldJob(Connection& c, JobOptions& options) {
  if (const char* hold = options.find("job-hold-until");
      hold != nullptr && std::string_view(hold) != "no-hold") {
    c.holdUntil = hold;
  }
  options.set("job-hold-until", "indefinite");
  // A job the user holds for good is no leftover: it carries no mark.
  const std::string mark = c.holdUntil == "indefinite" ? "" : newJobMark();
  if (!mark.empty()) options.set(jobMarkAttribute, mark.c_str());
  c.patience.restart();
  const ipp_status_t created = cupsCreateDestJob(c.http, c.dest, c.info, &c.jobId,
                                                 c.title.c_str(), options.count(),
                                                 options.options());
  if (created > IPP_STATUS_OK_CONFLICTING || c.jobId == 0) {
    c.jobId = 0;
    // The answer lost, the job may be there all the same: found by its mark.
    if (c.failure() && !mark.empty()) cancelMarkedJobs(mark, cancelPatience, proofOf(c.http));
    raiseFailure(c.failureOr(created));
  }
}

void startDocument(Connection& c) {
  c.patience.restart();
  const http_status_t started =
      cupsStartDestDocument(c.http, c.dest, c.info, c.jobId, c.title.c_str(), c.format,
                            c.options.count(), c.options.options(), 1);
  if (started != HTTP_STATUS_CONTINUE) raiseFailure(c.failureOr(cupsLastError()));
}

// Hands bytes of the document to the spooler; the failure, if any. Each
// call has the whole timeout.
std::optional<Failure> handOver(Connection& c, std::string_view bytes) {
  c.patience.restart();
  // libcups flushes its 2 KB buffer itself when the next bytes do not fit,
  // but drops the buffer when that flush fails and calls the write a
  // success: flush it here, where a failure is seen.
  const std::size_t pending = httpGetPending(c.http);
  if ((pending > 0 && pending + bytes.size() > HTTP_MAX_BUFFER && httpFlushWrite(c.http) < 0) ||
      cupsWriteRequestData(c.http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    return c.failure().value_or(
        Failure{error::deviceIoError, Cause::spoolerLost, "", c.queue()});
  }
  return std::nullopt;
}

// The pages go in pieces, so that a slow spooler that keeps taking them is
// given the timeout for each piece, as a slow device is for each byte.
constexpr std::size_t pagePiece = 16 * 1024;

// Lets the whole job go: it prints now, or when the user's own hold says.
void releaseJob(Connection& c) {
  ipp_t* request = nullptr;
  if (c.holdUntil.empty()) {
    request = jobRequest(IPP_OP_RELEASE_JOB, c.jobId);
  } else {
    request = jobRequest(IPP_OP_SET_JOB_ATTRIBUTES, c.jobId);
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr,
                 c.holdUntil.c_str());
  }
  c.patience.restart();
  const IppMessage response = exchange(c.http, IppMessage(request), "/jobs/");
  if (!response) raiseFailure(c.unanswered());
  if (const ipp_status_t status = ippGetStatusCode(response.get());
      status > IPP_STATUS_OK_CONFLICTING) {
    ipp_attribute_t* words = ippFindAttribute(response.get(), "status-message", IPP_TAG_TEXT);
    const char* text = words != nullptr ? ippGetString(words, 0, nullptr) : nullptr;
    raiseFailure({spoolerErrorFor(static_cast<int>(status)),
                  spoolerCauseFor(static_cast<int>(status)),
                  text != nullptr ? text : ippErrorString(status), c.queue()});
  }
}

}  // namespace

SpoolerJob::SpoolerJob() = default;
SpoolerJob::~SpoolerJob() { close(); }

void SpoolerJob::open(const SpoolerDestination& destination, const std::string& title,
                      const PageDocumentFor& pages, std::chrono::milliseconds timeout) {
  close();
  // A job that needs a password is refused: "Permission denied".
  refusePasswords();
  connection_ = std::make_unique<Connection>();
  Connection& c = *connection_;
  c.title = title;
  try {
    connectToSpooler(c, timeout);
    std::optional<QueueAnswer> asked = findDestination(c, destination);
    c.patience.restart();
    cancelLeftOverJobs(c.http);
    learnQueue(c, pages, std::move(asked));
    if (destination.copies) c.options.set("copies", std::to_string(*destination.copies).c_str());
    addDestinationOptions(*c.dest, c.options);
    createHeldJob(c, c.options);
    // A page printer's document starts at the finish: none of its request
    // waits open while the sheet's items come.
    if (!c.document) startDocument(c);
  } catch (const Failure& failure) {
    cancel();
    if (!isRefusal(failure)) endIfAsked();
    throw;
  }
}

void SpoolerJob::writeBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!connection_) raiseFailure({error::deviceIoError, Cause::spoolerLost});
  if (connection_->document) return;  // it has its document
  if (const auto failure = handOver(*connection_, bytes)) fail(*failure);
}

void SpoolerJob::finish() {
  if (!connection_) return;
  Connection& c = *connection_;
  if (c.document) {
    try {
      const std::string& pages = c.document->bytes;
      startDocument(c);
      for (std::size_t at = 0; at < pages.size(); at += pagePiece) {
        const std::string_view piece = std::string_view(pages).substr(at, pagePiece);
        if (const auto failure = handOver(c, piece)) raiseFailure(*failure);
      }
    } catch (const Failure& failure) {
      fail(failure);
    }
  }
  c.patience.restart();
  const ipp_status_t finished = cupsFinishDestDocument(c.http, c.dest, c.info);
  if (const auto failure = c.failure()) fail(*failure);
  if (finished > IPP_STATUS_OK_CONFLICTING) fail(c.refusal(finished));
  try {
    releaseJob(c);
  } catch (const Failure& failure) {
    // A lost answer is no refusal: the spooler may have let the job go.
    // A hold of the user's own leaves it held either way, so there the
    // state tells nothing.
    if (!c.holdUntil.empty() || !releasedAfterAll({c.dest->name, c.jobId}, c.patience.timeout)) {
      fail(failure);
    }
  }
  // The job is the spooler's now.
  connection_.reset();
}

SpooledJob SpoolerJob::spooled() const {
  if (!connection_) return {};
  return {connection_->dest->name, connection_->jobId};
}

void SpoolerJob::close() noexcept { cancel(); }

void SpoolerJob::fail(const Failure& failure, const std::source_location& where) {
  cancel();
  endIfAsked();  // a wait cut short by an end is that end, not a failure
  raiseFailure(failure, where);
}

void SpoolerJob::cancel() noexcept {
  const std::unique_ptr<Connection> c = std::move(connection_);
  if (!c || c->jobId == 0) return;
  // The job's own connection may have broken off mid-request: the cancel
  // goes on a fresh one, after the document's end has reached the spooler.
  const std::string proof = proofOf(c->http);
  httpClose(std::exchange(c->http, nullptr));
  cancelJob(c->jobId, proof);
}

}  // namespace boxdot
