#include "printer/testing/private_spooler.hpp"

#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "printer/testing/tied_child.hpp"

// Handed to posix_spawnp below, so programs started after the constructor's setenv calls see the
// redirected values.
extern char** environ;

namespace boxdot::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Keeps each job in a file of its own: DEVICE_URI is capture:PATH, the
// job goes to PATH.JOBID (renamed into place once whole), its name to
// PATH.JOBID.title, its options to PATH.JOBID.options and the copies asked
// of the backend to PATH.JOBID.copies.
constexpr const char* captureBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Capture to file"'; exit 0; fi
out=${DEVICE_URI#capture:}
if [ $# -ge 6 ]; then cat "$6" > "$out.$1.part" || exit 1; else cat > "$out.$1.part" || exit 1; fi
printf '%s\n' "$3" > "$out.$1.title" || exit 1
printf '%s\n' "$5" > "$out.$1.options" || exit 1
printf '%s\n' "$4" > "$out.$1.copies" || exit 1
mv "$out.$1.part" "$out.$1" || exit 1
exit 0
)";

// A printer that never prints: it says it is out of paper and fails, as a
// printer's backend does when the printer has no paper.
constexpr const char* failingBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct failing "Unknown" "Always fails"'; exit 0; fi
if [ $# -lt 6 ]; then cat > /dev/null; fi
echo 'STATE: +media-empty-error' >&2
echo 'ERROR: Out of paper' >&2
exit 1
)";

// Debian's own two policies, as its /etc/cups/cupsd.conf has them: job
// operations only for the job's owner, and under `authenticated` only
// once the user is proven (over the local socket by the peer's
// credentials, no password).
constexpr const char* debianPolicies = R"(<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit Create-Job Print-Job Print-URI Validate-Job>
    Order deny,allow
  </Limit>
  <Limit Send-Document Send-URI Hold-Job Release-Job Restart-Job Purge-Jobs Set-Job-Attributes Create-Job-Subscription Renew-Subscription Cancel-Subscription Get-Notifications Reprocess-Job Cancel-Current-Job Suspend-Current-Job Resume-Job Cancel-My-Jobs Close-Job CUPS-Move-Job>
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit CUPS-Get-Document>
    AuthType Default
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default CUPS-Get-Devices>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit Pause-Printer Resume-Printer Enable-Printer Disable-Printer Pause-Printer-After-Current-Job Hold-New-Jobs Release-Held-New-Jobs Deactivate-Printer Activate-Printer Restart-Printer Shutdown-Printer Startup-Printer Promote-Job Schedule-Job-After Cancel-Jobs CUPS-Accept-Jobs CUPS-Reject-Jobs>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit Cancel-Job CUPS-Authenticate-Job>
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
<Policy authenticated>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit Create-Job Print-Job Print-URI Validate-Job>
    AuthType Default
    Order deny,allow
  </Limit>
  <Limit Send-Document Send-URI Hold-Job Release-Job Restart-Job Purge-Jobs Set-Job-Attributes Create-Job-Subscription Renew-Subscription Cancel-Subscription Get-Notifications Reprocess-Job Cancel-Current-Job Suspend-Current-Job Resume-Job Cancel-My-Jobs Close-Job CUPS-Move-Job CUPS-Get-Document>
    AuthType Default
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit Pause-Printer Resume-Printer Enable-Printer Disable-Printer Pause-Printer-After-Current-Job Hold-New-Jobs Release-Held-New-Jobs Deactivate-Printer Activate-Printer Restart-Printer Shutdown-Printer Startup-Printer Promote-Job Schedule-Job-After Cancel-Jobs CUPS-Accept-Jobs CUPS-Reject-Jobs>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit Cancel-Job CUPS-Authenticate-Job>
    AuthType Default
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
)";

// The test's own policies, in either spooler. For a queue that wants a
// password for every job (lpadmin -o printer-op-policy=password).
// Addresses cannot refuse: a local client is always let in by address. A
// queue that refuses the user outright: lpadmin -u allow:boxdot-nobody.
// For a queue whose attributes cannot be read: printer-op-policy=secret.
constexpr const char* testPolicies = R"(<Policy password>
  <Limit Create-Job Print-Job Send-Document>
    AuthType Basic
    Require user boxdot-nobody
  </Limit>
  <Limit All>
    Order allow,deny
  </Limit>
</Policy>
<Policy secret>
  <Limit Get-Printer-Attributes>
    AuthType Basic
    Require user boxdot-nobody
  </Limit>
  <Limit All>
    Order allow,deny
  </Limit>
</Policy>
)";

// The spooler's administrators: root, or the unprivileged user's own group,
// so that its lpadmin is let in where Debian's policies want @SYSTEM.
std::string systemGroup() {
  if (::geteuid() == 0) return "root";
  const group* own = ::getgrgid(::getegid());
  return own != nullptr ? own->gr_name : "root";
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  // The flush pushes buffered text out, so a failed write shows here. A failed open shows here
  // too, since the stream stays in its failed state.
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Starts `arguments` with standard output and error appended to `log`.
pid_t spawn(const std::vector<std::string>& arguments, const std::string& log) {
  std::vector<char*> argv;
  // The pointers borrow from `arguments`, which outlives the call. The cast is there because the
  // argv type wants char*.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Actions run in the order added: descriptor 1 must already be the log when 2 is made a copy of
  // it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawnp searches PATH when the name has no slash, and returns the error number instead of
  // setting errno.
  const int failure = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) throw std::runtime_error("cannot start " + arguments[0]);
  return pid;
}

}  // namespace

PrivateSpooler::Policy PrivateSpooler::defaultPolicy() {
  const char* named = ::getenv("BOXDOT_TEST_SPOOLER");
  const std::string name = named != nullptr ? named : "";
  if (name == "debian-default") return Policy::debianDefault;
  if (name == "debian-authenticated") return Policy::debianAuthenticated;
  return Policy::open;
}

PrivateSpooler::PrivateSpooler(Policy policy) : policy_(policy) {
  char pattern[] = "/tmp/boxdot-spooler-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  folder_ = pattern;
  socket_ = folder_ + "/cups.sock";
  // The filters run as user lp when cupsd runs as root: they must reach
  // the folder, and the backend must write its captures.
  fs::permissions(folder_, fs::perms(0755));
  for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log", "bin/backend", "out",
                          "ppd"}) {
    fs::create_directories(folder_ + "/" + sub);
  }
  fs::permissions(folder_ + "/tmp", fs::perms(01777));
  fs::permissions(folder_ + "/out", fs::perms(01777));

  for (const std::string name : {"filter", "daemon", "notifier"}) {
    fs::create_directory_symlink("/usr/lib/cups/" + name, folder_ + "/bin/" + name);
  }
  const std::string backend = folder_ + "/bin/backend/capture";
  writeFile(backend, captureBackend);
  // Driverless printers are reached as the system's spooler reaches them.
  fs::create_symlink("/usr/lib/cups/backend/ipp", folder_ + "/bin/backend/ipp");
  const std::string failing = folder_ + "/bin/backend/failing";
  writeFile(failing, failingBackend);
  // cupsd runs a backend that only root may run as root, any other as lp.
  for (const std::string& path : {backend, failing}) {
    fs::permissions(path, fs::perms(::geteuid() == 0 ? 0700 : 0755));
  }

  const std::string& d = folder_;
  writeFile(d + "/etc/cups-files.conf",
            "ServerRoot " + d + "/etc\nServerBin " + d + "/bin\nDataDir /usr/share/cups\n"
            "RequestRoot " + d + "/spool\nTempDir " + d + "/tmp\nCacheDir " + d + "/cache\n"
            "StateDir " + d + "/state\nAccessLog " + d + "/log/access_log\n"
            "ErrorLog " + d + "/log/error_log\nPageLog " + d + "/log/page_log\n"
            "Printcap " + d + "/etc/printcap\nSystemGroup " + systemGroup() +
            "\nSandboxing relaxed\n" +
            // Over the socket libcups would otherwise prove who the user is
            // unasked, and no queue could want a password.
            std::string(policy == Policy::open ? "PeerCred off\n" : ""));
  const std::string listen = "Listen " + socket_ +
                             "\nBrowsing No\nBrowseLocalProtocols none\nWebInterface No\n"
                             "ErrorPolicy abort-job\nLogLevel info\nAccessLogLevel all\n";
  if (policy == Policy::open) {
    writeFile(d + "/etc/cupsd.conf",
              listen + "DefaultAuthType None\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                       "  </Limit>\n</Policy>\n" +
                       testPolicies);
  } else {
    writeFile(d + "/etc/cupsd.conf",
              listen + "DefaultAuthType Basic\n" +
                  (policy == Policy::debianAuthenticated ? "DefaultPolicy authenticated\n" : "") +
                  "<Location />\n  Order allow,deny\n</Location>\n" + debianPolicies +
                  testPolicies);
  }

  home_ = "/tmp/boxdot-spooler-home-" + std::to_string(::getpid());
  fs::remove_all(home_);
  fs::create_directories(home_);

  for (const char* name :
       {"CUPS_SERVER", "CUPS_SERVERROOT", "CUPS_STATEDIR", "HOME", "PRINTER", "LPDEST"}) {
    const char* old = ::getenv(name);
    savedEnvironment_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  ::setenv("CUPS_SERVER", socket_.c_str(), 1);
  ::setenv("HOME", home().c_str(), 1);
  // The clients' own files (lpoptions as root writes there) stay here too.
  ::setenv("CUPS_SERVERROOT", (folder_ + "/etc").c_str(), 1);
  // Where root finds the spooler's certificate, its proof of this machine.
  ::setenv("CUPS_STATEDIR", (folder_ + "/state").c_str(), 1);
  ::unsetenv("PRINTER");
  ::unsetenv("LPDEST");
  // libcups keeps the server it found; let it look again.
  cupsSetServer(nullptr);
  start();
}

void PrivateSpooler::start() {
  const std::string log = folder_ + "/log/commands";
  // A copy of its own: the system's AppArmor profile for /usr/sbin/cupsd
  // (where it is enforced) would forbid running the capture backend from
  // a temporary folder.
  const std::string cupsd = folder_ + "/bin/cupsd";
  fs::copy_file("/usr/sbin/cupsd", cupsd);
  fs::permissions(cupsd, fs::perms(0755));
  cupsd_ = startTiedChild({cupsd, "-f", "-c", folder_ + "/etc/cupsd.conf", "-s",
                       folder_ + "/etc/cups-files.conf"},
                      log);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!fs::exists(socket_)) {
    int status = 0;
    if (::waitpid(cupsd_, &status, WNOHANG) == cupsd_) {
      cupsd_ = -1;
      throw std::runtime_error("cupsd ended at once; see " + log);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("cupsd did not start");
    }
    std::this_thread::sleep_for(2ms);
  }
  if (waitForChild(spawn({"ppdc", "-d", folder_ + "/ppd", "/usr/share/cups/drv/cupsfilters.drv"},
                    log)) != 0) {
    throw std::runtime_error("ppdc failed; see " + log);
  }
  const bool queues =
      command({"lpadmin", "-p", "raw", "-E", "-v", "capture:" + folder_ + "/out/raw"}) &&
      command({"lpadmin", "-p", "text", "-E", "-v", "capture:" + folder_ + "/out/text", "-P",
               folder_ + "/ppd/textonly.ppd"}) &&
      command({"lpadmin", "-p", "pages", "-E", "-v", "capture:" + folder_ + "/out/pages", "-P",
               "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"});
  if (!queues) throw std::runtime_error("lpadmin failed; see " + log);
}

PrivateSpooler::~PrivateSpooler() {
  stop();
  for (const auto& [name, value] : savedEnvironment_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  cupsSetServer(nullptr);
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
  fs::remove_all(home_, ignored);
}

std::string PrivateSpooler::errorLog() const {
  const std::string log = readFile(folder_ + "/log/error_log");
  constexpr std::size_t tail = 4000;
  return log.size() > tail ? log.substr(log.size() - tail) : log;
}

void PrivateSpooler::kill() {
  if (cupsd_ < 0) return;
  ::kill(cupsd_, SIGKILL);
  waitForChild(cupsd_);
  cupsd_ = -1;
}

// Asked to end, cupsd stops its jobs' filters and backends first; killed,
// it leaves them orphaned, and a network backend retries for good.
void PrivateSpooler::stop() {
  if (cupsd_ < 0) return;
  ::kill(cupsd_, SIGCONT);
  ::kill(cupsd_, SIGTERM);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (::waitpid(cupsd_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > giveUp) {
      kill();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  cupsd_ = -1;
}

void PrivateSpooler::pause() {
  // The check matters: the system call takes -1 to mean every process the caller may signal.
  if (cupsd_ >= 0) ::kill(cupsd_, SIGSTOP);
}

void PrivateSpooler::resume() {
  if (cupsd_ >= 0) ::kill(cupsd_, SIGCONT);
}

bool PrivateSpooler::command(const std::vector<std::string>& arguments) const {
  std::vector<std::string> full = arguments;
  // The tools live in /usr/sbin, which an unprivileged PATH may lack.
  if (full[0].find('/') == std::string::npos && fs::exists("/usr/sbin/" + full[0])) {
    full[0] = "/usr/sbin/" + full[0];
  }
  return waitForChild(spawn(full, folder_ + "/log/commands")) == 0;
}

// The backend renames the data into place last, so once this file exists it is whole and the title
// and options files are there too.
std::optional<std::string> PrivateSpooler::waitForJob(const std::string& queue, int jobId,
                                                      std::chrono::milliseconds patience) const {
  const std::string path = folder_ + "/out/" + queue + "." + std::to_string(jobId);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!fs::exists(path)) {
    // Checked after looking for the file, so even zero patience finds a job that has already
    // arrived.
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(2ms);
  }
  return readFile(path);
}

std::vector<int> PrivateSpooler::jobsPrinted(const std::string& queue) const {
  std::vector<int> jobs;
  const std::string prefix = queue + ".";
  for (const auto& entry : fs::directory_iterator(folder_ + "/out")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    // Only names that are all digits after the prefix count: raw.12 gives 12, while raw.12.part,
    // raw.12.title and raw.12.options are passed over.
    if (!rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos) {
      jobs.push_back(std::stoi(rest));
    }
  }
  // Directory order is unspecified. Sorting numbers rather than names puts 9 before 10.
  std::sort(jobs.begin(), jobs.end());
  return jobs;
}

// The result can hold more than `count` jobs, or fewer after a timeout, so callers need to check
// its size.
std::vector<int> PrivateSpooler::waitForJobs(const std::string& queue, std::size_t count,
                                             std::chrono::milliseconds patience) const {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::vector<int> jobs = jobsPrinted(queue);
  while (jobs.size() < count && std::chrono::steady_clock::now() <= deadline) {
    std::this_thread::sleep_for(2ms);
    jobs = jobsPrinted(queue);
  }
  return jobs;
}

std::vector<int> PrivateSpooler::jobsNotCompleted(const std::string& queue) const {
  cups_job_t* jobs = nullptr;
  // The 0 asks for the jobs of all users, not just the caller's. A count of zero or less leaves
  // the list empty.
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(jobs[i].id);
  cupsFreeJobs(count, jobs);
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<int> PrivateSpooler::jobsPending(const std::string& queue) const {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) {
    if (jobs[i].state == IPP_JSTATE_PENDING) ids.push_back(jobs[i].id);
  }
  cupsFreeJobs(count, jobs);
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::string PrivateSpooler::jobTitle(const std::string& queue, int jobId) const {
  std::string title = readFile(folder_ + "/out/" + queue + "." + std::to_string(jobId) + ".title");
  // Takes off the one newline the backend's printf added. A missing title file gives an empty
  // string, so wait for the job first.
  if (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

std::vector<int> PrivateSpooler::waitUntilNoJobPending(const std::string& queue,
                                                       std::chrono::milliseconds patience) const {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::vector<int> waiting = jobsNotCompleted(queue);
  while (!waiting.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    waiting = jobsNotCompleted(queue);
  }
  return waiting;
}

int PrivateSpooler::jobCopies(const std::string& queue, int jobId) const {
  const std::string copies =
      readFile(folder_ + "/out/" + queue + "." + std::to_string(jobId) + ".copies");
  return copies.empty() ? 0 : std::atoi(copies.c_str());
}

std::string PrivateSpooler::jobOptions(const std::string& queue, int jobId) const {
  std::string options =
      readFile(folder_ + "/out/" + queue + "." + std::to_string(jobId) + ".options");
  // As with the title, only the backend's own newline is removed.
  if (!options.empty() && options.back() == '\n') options.pop_back();
  return options;
}

}  // namespace boxdot::testing
