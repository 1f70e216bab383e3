#include "printer/spooler/spooler_job.hpp"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace boxdot {

namespace {

constexpr double pointsPerInch = 72;
constexpr double largestCharactersPerInch = 10;  // never larger than a 10-pitch printer
// The text filter counts whole lines and columns per page: a page that fits
// the sheet exactly may lose the last one to rounding (measured: 264 lines
// at exactly 264 lines a page took two pages).
constexpr double fitSlack = 1.005;
// Milliseconds to reach the spooler.
constexpr int connectPatience = 30000;

double pointsFromHundredthsOfMillimetres(int value) { return value * pointsPerInch / 2540.0; }

// Whatever the locale: the filters read a full stop.
std::string decimal(double value) {
  char text[32];
  const auto [end, failure] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
  return failure == std::errc() ? std::string(text, end) : "0";
}

// Never asks anyone for a password: the program owns the terminal. A job
// that needs one is refused, and that is reported as "Permission denied".
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

ErrorNumber lastSpoolerError() { return spoolerErrorFor(static_cast<int>(cupsLastError())); }

// Gives up the wait for an answer once the timeout has passed.
int giveUp(http_t*, void*) { return 0; }

// A request that broke off on the connection: libcups may still report
// success for it (measured: a finish whose answer never came returned OK).
std::optional<ErrorNumber> connectionFailure(http_t* http) {
  if (httpError(http) == ETIMEDOUT) return error::deviceTimeout;
  if (httpError(http) != 0 || httpGetStatus(http) == HTTP_STATUS_ERROR) {
    return error::deviceIoError;
  }
  return std::nullopt;
}

}  // namespace

SpoolerOptions pageLayoutOptions(const PageArea& page, const SheetDescription& sheet) {
  // Lines an inch for each character an inch, so that the dots are as far
  // apart down as across.
  const double linesPerCharacter =
      static_cast<double>(sheet.linesPerRow) / static_cast<double>(sheet.columnsPerDot);
  const double usableWidth = page.width - page.left - page.right;
  const double usableLength = page.length - page.top - page.bottom;
  double charactersPerInch = largestCharactersPerInch;
  if (usableWidth > 0 && sheet.columns > 0) {
    charactersPerInch =
        std::max(charactersPerInch, fitSlack * pointsPerInch * sheet.columns / usableWidth);
  }
  if (usableLength > 0 && sheet.lineEnds > 0) {
    charactersPerInch =
        std::max(charactersPerInch, fitSlack * pointsPerInch * sheet.lineEnds /
                                        (linesPerCharacter * usableLength));
  }
  return {
      {"cpi", decimal(charactersPerInch)},
      {"lpi", decimal(charactersPerInch * linesPerCharacter)},
      {"page-left", decimal(page.left)},
      {"page-right", decimal(page.right)},
      {"page-top", decimal(page.top)},
      {"page-bottom", decimal(page.bottom)},
  };
}

ErrorNumber spoolerErrorFor(int ippStatus) {
  switch (static_cast<ipp_status_t>(ippStatus)) {
    case IPP_STATUS_ERROR_NOT_FOUND:            // no such queue, or no spooler at all
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:  // the spooler cannot be reached
    case IPP_STATUS_ERROR_GONE:
      return error::deviceUnavailable;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return error::deviceTimeout;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
      return error::permissionDenied;
    default:
      return error::deviceIoError;
  }
}

struct SpoolerJob::Connection {
  cups_dest_t* dest = nullptr;
  cups_dinfo_t* info = nullptr;
  http_t* http = nullptr;
  int jobId = 0;

  ~Connection() {
    if (http != nullptr) httpClose(http);
    if (info != nullptr) cupsFreeDestInfo(info);
    if (dest != nullptr) cupsFreeDests(1, dest);
  }
};

SpoolerJob::SpoolerJob() = default;
SpoolerJob::~SpoolerJob() { close(); }

void SpoolerJob::open(const SpoolerDestination& destination, const SheetDescription& sheet,
                      std::chrono::milliseconds timeout) {
  close();
  cupsSetPasswordCB2(noPassword, nullptr);
  auto connection = std::make_unique<Connection>();
  Connection& c = *connection;
  // A connection of the job's own, so that every request of the job waits
  // no longer than the timeout.
  c.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                        connectPatience, nullptr);
  if (c.http == nullptr) raiseFatalError(error::deviceUnavailable);  // no spooler running
  httpSetTimeout(c.http, std::chrono::duration<double>(timeout).count(), giveUp, nullptr);
  // cupsGetNamedDest also asks on libcups's own connection, which waits a
  // minute for each answer (measured: two minutes in all against a stopped
  // spooler): one question on ours first finds a silent spooler in time.
  ippDelete(cupsDoRequest(c.http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
  if (httpError(c.http) == ETIMEDOUT) raiseFatalError(error::deviceTimeout);
  c.dest = cupsGetNamedDest(c.http,
                            destination.name.empty() ? nullptr : destination.name.c_str(),
                            destination.instance.empty() ? nullptr : destination.instance.c_str());
  if (c.dest == nullptr) {
    if (httpError(c.http) == ETIMEDOUT) raiseFatalError(error::deviceTimeout);
    raiseFatalError(error::deviceUnavailable);  // no such queue, or no default
  }
  c.info = cupsCopyDestInfo(c.http, c.dest);
  if (c.info == nullptr) raiseFatalError(connectionFailure(c.http).value_or(lastSpoolerError()));

  // A queue that makes pages gets plain text laid out to fit one page; any
  // other queue (raw, or a driver for a character printer) gets the bytes
  // unchanged, as a device would.
  const char* format = CUPS_FORMAT_RAW;
  cups_option_t* options = nullptr;
  int optionCount = 0;
  cups_size_t media{};
  if (cupsGetDestMediaDefault(c.http, c.dest, c.info, CUPS_MEDIA_FLAGS_DEFAULT, &media) != 0 &&
      cupsCheckDestSupported(c.http, c.dest, c.info, "document-format", CUPS_FORMAT_PDF) != 0) {
    format = CUPS_FORMAT_TEXT;
    const PageArea page{pointsFromHundredthsOfMillimetres(media.width),
                        pointsFromHundredthsOfMillimetres(media.length),
                        pointsFromHundredthsOfMillimetres(media.left),
                        pointsFromHundredthsOfMillimetres(media.right),
                        pointsFromHundredthsOfMillimetres(media.top),
                        pointsFromHundredthsOfMillimetres(media.bottom)};
    for (const auto& [name, value] : pageLayoutOptions(page, sheet)) {
      optionCount = cupsAddOption(name.c_str(), value.c_str(), optionCount, &options);
    }
  }

  // The destination's own options (an instance's, the user's lpoptions,
  // the queue's defaults) go with the job, as lp sends them; the layout's
  // take precedence. What libcups adds to describe the queue stays out:
  // sent along, it made the spooler drop the job's options (measured).
  for (int i = 0; i < c.dest->num_options; ++i) {
    const cups_option_t& option = c.dest->options[i];
    const std::string_view name = option.name;
    if (name.starts_with("printer-") || name.starts_with("marker-") || name == "device-uri" ||
        name == "auth-info-required") {
      continue;
    }
    if (cupsGetOption(option.name, optionCount, options) == nullptr) {
      optionCount = cupsAddOption(option.name, option.value, optionCount, &options);
    }
  }

  const ipp_status_t created = cupsCreateDestJob(c.http, c.dest, c.info, &c.jobId,
                                                 sheet.title.c_str(), optionCount, options);
  if (created > IPP_STATUS_OK_CONFLICTING || c.jobId == 0) {
    cupsFreeOptions(optionCount, options);
    raiseFatalError(
        connectionFailure(c.http).value_or(spoolerErrorFor(static_cast<int>(created))));
  }
  const http_status_t started = cupsStartDestDocument(c.http, c.dest, c.info, c.jobId,
                                                      sheet.title.c_str(), format, optionCount,
                                                      options, 1);
  cupsFreeOptions(optionCount, options);
  if (started != HTTP_STATUS_CONTINUE) {
    const ErrorNumber failure = connectionFailure(c.http).value_or(lastSpoolerError());
    // An empty job would wait in the queue for ever.
    cupsCancelDestJob(c.http, c.dest, c.jobId);
    raiseFatalError(failure);
  }
  connection_ = std::move(connection);
}

void SpoolerJob::writeBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  if (cupsWriteRequestData(connection_->http, bytes.data(), bytes.size()) !=
      HTTP_STATUS_CONTINUE) {
    // The connection broke or the spooler stopped answering: libcups may
    // still report success as its last status.
    raiseFatalError(connectionFailure(connection_->http).value_or(error::deviceIoError));
  }
}

void SpoolerJob::finish() {
  if (!connection_) return;
  std::unique_ptr<Connection> connection = std::move(connection_);
  const ipp_status_t finished =
      cupsFinishDestDocument(connection->http, connection->dest, connection->info);
  if (finished > IPP_STATUS_OK_CONFLICTING) {
    raiseFatalError(spoolerErrorFor(static_cast<int>(finished)));
  }
  if (const auto failure = connectionFailure(connection->http)) raiseFatalError(*failure);
}

SpooledJob SpoolerJob::spooled() const {
  if (!connection_) return {};
  return {connection_->dest->name, connection_->jobId};
}

void SpoolerJob::close() noexcept {
  try {
    finish();
  } catch (const FatalError&) {
    // Closing reports nothing; the bytes handed over stay in the job.
  }
}

}  // namespace boxdot
