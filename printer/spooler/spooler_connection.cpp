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

IppMessage exchange(http_t* http, IppMessage request, const char* resource) {
  httpClearFields(http);
  httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
  httpSetLength(http, ippLength(request.get()));
  if (httpPost(http, resource) != 0) return nullptr;
  for (ipp_state_t state; (state = ippWrite(http, request.get())) != IPP_STATE_DATA;) {
    if (state == IPP_STATE_ERROR) return nullptr;
  }
  http_status_t status = HTTP_STATUS_CONTINUE;
  while (status == HTTP_STATUS_CONTINUE) status = httpUpdate(http);
  if (status == HTTP_STATUS_ERROR || httpError(http) != 0) return nullptr;
  if (status != HTTP_STATUS_OK) {
    // An answer all the same, refusing the request (a password wanted).
    httpFlush(http);
    IppMessage refusal(ippNew());
    ippSetStatusCode(refusal.get(), IPP_STATUS_ERROR_FORBIDDEN);
    return refusal;
  }
  IppMessage answer(ippNew());
  for (ipp_state_t state; (state = ippRead(http, answer.get())) != IPP_STATE_DATA;) {
    if (state == IPP_STATE_ERROR) return nullptr;
  }
  if (httpGetState(http) != HTTP_STATE_WAITING) httpFlush(http);
  return answer;
}

void cancelJob(int jobId) noexcept {
  Patience patience{cancelPatience};
  patience.restart();
  const SpoolerHttp http = connectToSpooler(cancelPatience, patience, cancelSlice);
  if (!http) return;
  patience.restart();
  exchange(http.get(), IppMessage(jobRequest(IPP_OP_CANCEL_JOB, jobId)), "/jobs/");
}

}  // namespace boxdot
