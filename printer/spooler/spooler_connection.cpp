#include "printer/spooler/spooler_connection.hpp"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <utility>

#include "platform/signals.hpp"
#include "platform/wait_loop.hpp"

namespace boxdot {

namespace {

const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

int keepWaitingFor(http_t* http, void* data) {
  return static_cast<Patience*>(data)->keepWaiting(http) ? 1 : 0;
}

// What the connection's peer has not taken yet of what was sent (SIOCOUTQ:
// unsent and, on TCP, unacknowledged bytes); -1 when it cannot be told.
int unsentBytes(http_t* http) {
  int unsent = 0;
  if (http == nullptr || ::ioctl(httpGetFd(http), SIOCOUTQ, &unsent) != 0) return -1;
  return unsent;
}

double secondsOf(std::chrono::milliseconds time) {
  return std::chrono::duration<double>(time).count();
}

// How often a cancel's wait looks whether to give up.
constexpr std::chrono::milliseconds cancelSlice{100};

}  // namespace

void refusePasswords() { cupsSetPasswordCB2(noPassword, nullptr); }

void Patience::restart() {
  deadline = std::chrono::steady_clock::now() + timeout;
  ranOut = false;
  unsentAtLastLook = -1;
}

bool Patience::keepWaiting(http_t* http) {
  sliceTurn();  // the terminal's frames go on while libcups waits
  const int unsent = unsentBytes(http);
  // Fewer bytes waiting than at the last look: the link carries them.
  if (unsent >= 0 && unsentAtLastLook >= 0 && unsent < unsentAtLastLook) {
    deadline = std::chrono::steady_clock::now() + timeout;
  }
  unsentAtLastLook = unsent;
  if (std::chrono::steady_clock::now() < deadline && (stop == nullptr || !stop->load()) &&
      (!heedEnds || endSignalAsked() == 0)) {
    return true;
  }
  ranOut = true;
  return false;
}

void waitPatiently(http_t* http, Patience& patience, std::chrono::milliseconds slice) {
  httpSetTimeout(http, secondsOf(slice), keepWaitingFor, &patience);
}

SpoolerHttp connectToSpooler(std::chrono::milliseconds connectTimeout, Patience& patience,
                             std::chrono::milliseconds slice, int* cancel) {
  SpoolerHttp http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                static_cast<int>(connectTimeout.count()), cancel));
  if (http) waitPatiently(http.get(), patience, slice);
  return http;
}

std::string jobUri(int jobId) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/jobs/%d", jobId);
  return uri;
}

ipp_t* jobRequest(ipp_op_t operation, int jobId) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
               jobUri(jobId).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

namespace {

// An answer that is no IPP answer: the request refused with `status`.
IppMessage refusalOf(ipp_status_t status, const char* words) {
  IppMessage refusal(ippNew());
  ippSetStatusCode(refusal.get(), status);
  ippAddString(refusal.get(), IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr, words);
  return refusal;
}

// What an HTTP refusal means for the request.
ipp_status_t refusalStatus(http_status_t status) {
  switch (status) {
    case HTTP_STATUS_UNAUTHORIZED:
      return IPP_STATUS_ERROR_NOT_AUTHENTICATED;
    case HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED:
      return IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED;
    case HTTP_STATUS_NOT_FOUND:
      return IPP_STATUS_ERROR_NOT_FOUND;
    case HTTP_STATUS_UPGRADE_REQUIRED:
      return IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED;
    case HTTP_STATUS_SERVICE_UNAVAILABLE:
      return IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    default:
      return IPP_STATUS_ERROR_FORBIDDEN;
  }
}

// Tries of one request: a refusal that asks for proof of the user, for
// encryption or for no Expect is answered and the request sent again, as
// libcups does; its proofs are tried three times before it gives up.
constexpr int exchangeTries = 5;

}  // namespace

IppMessage exchange(http_t* http, IppMessage request, const char* resource,
                    std::chrono::milliseconds reconnectPatience) {
  // A proof kept from before goes with the request (a stale one is
  // refused, and asked for afresh).
  const int reconnectMs = static_cast<int>(reconnectPatience.count());
  for (int tries = 0; tries < exchangeTries; ++tries) {
    httpClearFields(http);
    httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
    if (const char* proof = httpGetAuthString(http); proof != nullptr && *proof != '\0') {
      httpSetField(http, HTTP_FIELD_AUTHORIZATION, proof);
    }
    httpSetLength(http, ippLength(request.get()));
    if (httpPost(http, resource) != 0) return nullptr;
    ippSetState(request.get(), IPP_STATE_IDLE);
    for (ipp_state_t state; (state = ippWrite(http, request.get())) != IPP_STATE_DATA;) {
      if (state == IPP_STATE_ERROR) return nullptr;
    }
    http_status_t status = HTTP_STATUS_CONTINUE;
    while (status == HTTP_STATUS_CONTINUE) status = httpUpdate(http);
    if (status == HTTP_STATUS_ERROR || httpError(http) != 0) return nullptr;
    if (status == HTTP_STATUS_OK) {
      IppMessage answer(ippNew());
      for (ipp_state_t state; (state = ippRead(http, answer.get())) != IPP_STATE_DATA;) {
        if (state == IPP_STATE_ERROR) return nullptr;
      }
      if (httpGetState(http) != HTTP_STATE_WAITING) httpFlush(http);
      return answer;
    }
    httpFlush(http);
    switch (status) {
      case HTTP_STATUS_UNAUTHORIZED:
        // Over the local socket the proof is the peer's credentials (or
        // the spooler's certificate for root): no password, which the
        // callback refuses.
        if (cupsDoAuthentication(http, "POST", resource) != 0) {
          return refusalOf(IPP_STATUS_ERROR_NOT_AUTHENTICATED, httpStatus(status));
        }
        break;
      case HTTP_STATUS_UPGRADE_REQUIRED:
        if (httpReconnect2(http, reconnectMs, nullptr) != 0) return nullptr;
        if (httpEncryption(http, HTTP_ENCRYPTION_REQUIRED) != 0) {
          return refusalOf(refusalStatus(status), httpStatus(status));
        }
        continue;
      case HTTP_STATUS_EXPECTATION_FAILED:
        // No Expect is sent; one a proxy on the way added goes with the
        // new connection.
        break;
      default:
        return refusalOf(refusalStatus(status), httpStatus(status));
    }
    if (httpReconnect2(http, reconnectMs, nullptr) != 0) return nullptr;
  }
  return refusalOf(IPP_STATUS_ERROR_NOT_AUTHENTICATED, httpStatus(HTTP_STATUS_UNAUTHORIZED));
}

std::string proofOf(http_t* http) {
  const char* proof = http != nullptr ? httpGetAuthString(http) : nullptr;
  return proof != nullptr ? proof : "";
}

void cancelJob(int jobId, const std::string& proof) noexcept {
  try {
    Patience patience{cancelPatience};
    patience.restart();
    const SpoolerHttp http = connectToSpooler(cancelPatience, patience, cancelSlice);
    if (!http) return;
    if (const std::size_t blank = proof.find(' '); blank != std::string::npos) {
      httpSetAuthString(http.get(), proof.substr(0, blank).c_str(),
                        proof.substr(blank + 1).c_str());
    }
    patience.restart();
    exchange(http.get(), IppMessage(jobRequest(IPP_OP_CANCEL_JOB, jobId)), "/jobs/",
             cancelPatience);
  } catch (...) {
    // Out of memory: the next run's clean-up sees to the job.
  }
}

}  // namespace boxdot
