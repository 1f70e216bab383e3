#pragma once
// A print spooler of the test's own: cupsd in the foreground on a Unix
// socket in a temporary folder, never the system's. Its three queues print
// through a capture backend that keeps each job in a file of its own:
//   raw    no driver
//   text   the generic text-only driver (a character printer)
//   pages  the generic PDF printer (a page printer: the job becomes a PDF)
// A second backend, for queues a test adds (lpadmin -v failing:/), fails
// every job the way a printer out of paper does: "STATE: +media-empty-error"
// and "ERROR: Out of paper".
// While it lives, this process's CUPS_SERVER, CUPS_SERVERROOT,
// CUPS_STATEDIR and HOME point at it and PRINTER and LPDEST are unset, so
// the user's own settings never leak in.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace boxdot::testing {

class PrivateSpooler {
 public:
  // open: anyone may do anything, no one is asked who they are. The
  // others are Debian's own, as /etc/cups/cupsd.conf has them, the user
  // proven over the socket by the peer's credentials: debianDefault lets
  // only a job's owner touch it, debianAuthenticated also wants the owner
  // proven for it.
  enum class Policy { open, debianDefault, debianAuthenticated };
  // The policy of a spooler made without one: open, or what
  // BOXDOT_TEST_SPOOLER names ("debian-default", "debian-authenticated"),
  // so that a whole test program runs against Debian's policies too.
  static Policy defaultPolicy();
  explicit PrivateSpooler(Policy policy = defaultPolicy());
  ~PrivateSpooler();
  PrivateSpooler(const PrivateSpooler&) = delete;
  PrivateSpooler& operator=(const PrivateSpooler&) = delete;

  const std::string& folder() const { return folder_; }
  const std::string& socketPath() const { return socket_; }
  // A folder of its own for HOME (holds .cups/lpoptions). The same path
  // for every fixture of the process, emptied each time: libcups reads HOME
  // once per thread.
  const std::string& home() const { return home_; }

  // Runs a spooler command (lpadmin, cupsreject, cupsdisable, ...) against
  // this spooler; true when it succeeded.
  bool command(const std::vector<std::string>& arguments) const;
  // The bytes the printer of `queue` got for job `jobId`, once they have all
  // arrived; nullopt when they do not arrive within `patience`.
  std::optional<std::string> waitForJob(
      const std::string& queue, int jobId,
      std::chrono::milliseconds patience = std::chrono::seconds(20)) const;
  // The job numbers whose bytes the printer of `queue` has got so far.
  std::vector<int> jobsPrinted(const std::string& queue) const;
  // jobsPrinted(queue) once it holds at least `count` jobs, or as it is when
  // `patience` runs out first.
  std::vector<int> waitForJobs(
      const std::string& queue, std::size_t count,
      std::chrono::milliseconds patience = std::chrono::seconds(20)) const;
  // The job's name as the backend got it.
  std::string jobTitle(const std::string& queue, int jobId) const;
  // The copies the backend was asked to make; 0 when unknown.
  int jobCopies(const std::string& queue, int jobId) const;
  // The job's options as the backend got them ("name=value ...").
  std::string jobOptions(const std::string& queue, int jobId) const;
  // The jobs of `queue` the spooler still holds: pending, held, processing
  // or stopped (none of them done, cancelled or aborted).
  std::vector<int> jobsNotCompleted(const std::string& queue) const;
  // jobsNotCompleted(queue) once it is empty, or as it is when `patience`
  // runs out first: what the spooler left undone of what it was asked.
  std::vector<int> waitUntilNoJobPending(
      const std::string& queue, std::chrono::milliseconds patience = std::chrono::seconds(5)) const;
  // Those of them pending: let go, waiting for the printer (none held).
  std::vector<int> jobsPending(const std::string& queue) const;
  // The end of cupsd's error log, for a failure's message.
  std::string errorLog() const;
  // Kills cupsd at once (a spooler that goes away mid-job).
  void kill();
  // Ends cupsd as its own stop does, its jobs' backends with it; a kill
  // after a few seconds.
  void stop();
  // Stops cupsd (SIGSTOP): it takes connections and answers nothing. The
  // next resume(), or the end of the fixture, lets it go on.
  void pause();
  void resume();
  pid_t pid() const { return cupsd_; }
  Policy policy() const { return policy_; }
  // Whether the socket proves who the user is (PeerCred): a policy that
  // wants a password then refuses the user it knows instead of asking.
  bool provesTheUser() const { return policy_ != Policy::open; }

 private:
  void start();
  Policy policy_;
  std::string folder_;
  std::string socket_;
  std::string home_;
  pid_t cupsd_ = -1;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

}  // namespace boxdot::testing
