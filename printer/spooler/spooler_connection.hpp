#pragma once
// What every talk with the print spooler (CUPS) shares: a connection of its
// own, the patience of its waits, a request posted by hand and its answer,
// and a job's address.

#include <cups/cups.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace boxdot {

// Never asks anyone for a password: the program owns the terminal. A
// request that needs one is refused. libcups keeps this for each thread.
void refusePasswords();

// How long a wait for the spooler may last. libcups gives up on a wait once
// the connection's timeout slice passes and keepWaiting says so; it is
// asked every slice, so a wait ends within a slice of its deadline,
// whichever call inside libcups it is in.
struct Patience {
  std::chrono::milliseconds timeout{0};
  std::chrono::steady_clock::time_point deadline{};
  bool ranOut = false;
  // Gives up at once once this is set (a follower told to stop).
  const std::atomic<bool>* stop = nullptr;
  // An end a signal asked for gives up the wait, so that the main flow can
  // still see to its job before the immediate end comes.
  bool heedEnds = true;

  void restart();
  // Also restarts the timeout while bytes still move out on `http`: the
  // timeout measures silence, not how long a slow link takes.
  bool keepWaiting(http_t* http = nullptr);

  // Bytes the peer had not taken at the last look; -1 before it.
  int unsentAtLastLook = -1;
};

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
using SpoolerHttp = std::unique_ptr<http_t, HttpClose>;

// A connection of its own to the spooler, or null when none is running (or
// `cancel` was set meanwhile, or it took longer than `connectTimeout`).
// Every wait on it asks `patience` each `slice`.
SpoolerHttp connectToSpooler(std::chrono::milliseconds connectTimeout, Patience& patience,
                             std::chrono::milliseconds slice, int* cancel = nullptr);
// The same patience for a connection already made.
void waitPatiently(http_t* http, Patience& patience, std::chrono::milliseconds slice);

// "ipp://localhost:631/jobs/7": how the spooler names a job.
std::string jobUri(int jobId);
// A request about job `jobId`, as this user.
ipp_t* jobRequest(ipp_op_t operation, int jobId);

struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDelete>;

// Posts `request` to `resource` and reads the answer, every wait cut short
// as the connection's patience says. Every request of a job goes through
// here. Posted by hand: cupsDoRequest would first wait a fixed second for a
// 100-continue that a silent spooler never sends, and nothing can cut that
// short. What libcups does on a refusal is done here too: a request that
// wants the user proven (401; over the local socket the peer's
// credentials, no password), encryption (426) or no Expect (417) is sent
// again on the connection made anew within `reconnectPatience`. Null when
// the spooler did not answer; a refusal that stands (a password wanted) is
// an answer of the IPP status it means, in its HTTP words.
inline constexpr std::chrono::milliseconds defaultReconnectPatience{30000};
IppMessage exchange(http_t* http, IppMessage request, const char* resource,
                    std::chrono::milliseconds reconnectPatience = defaultReconnectPatience);

// The proof of the user a connection has given the spooler ("PeerCred
// root", "Local ..."); empty when none was asked for.
std::string proofOf(http_t* http);

// Cancels job `jobId` on a fresh connection, waiting at most cancelPatience
// for the answer: a spooler that answers nothing has the request all the
// same and carries it out when it wakes. `proof` (from proofOf) goes with
// the request, so that a spooler that wants the user proven need not ask
// first, which a silent one could not. Raises nothing.
inline constexpr std::chrono::milliseconds cancelPatience{500};
void cancelJob(int jobId, const std::string& proof = {}) noexcept;

}  // namespace boxdot
