// The child as the kernel sees it: its state, its children and the system
// call it sleeps in, read from /proc.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <csignal>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "tests/e2e/harness.hpp"
#include "tests/e2e/harness_internal.hpp"

extern char** environ;

namespace boxdot::e2e {

using namespace std::chrono_literals;

namespace {

// The child's environment: the test's own, with the defaults and the
// options' settings in place of what it says of the terminal.
std::vector<std::string> environmentFor(const Options& options) {
  std::vector<std::string> envStrings;
  auto overridden = [&](std::string_view name) {
    for (const auto& [key, value] : options.env) {
      if (key == name) return true;
    }
    return name == "TERM" || name == "LANG" || name == "LC_ALL" || name == "COLORTERM" ||
           name == "LC_CTYPE" || name == "NO_COLOR" || name == "KONSOLE_VERSION" ||
           name == "VTE_VERSION" || name == "XTERM_VERSION";
  };
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (!overridden(entry.substr(0, entry.find('=')))) envStrings.emplace_back(entry);
  }
  std::vector<std::pair<std::string, std::string>> settings{
      {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
  for (const auto& setting : options.env) {
    std::erase_if(settings, [&](const auto& s) { return s.first == setting.first; });
    settings.push_back(setting);
  }
  for (const auto& [key, value] : settings) {
    if (!value.empty()) envStrings.push_back(key + "=" + value);
  }
  return envStrings;
}

}  // namespace

pid_t spawnChild(const Options& options, int slave) {
  // Everything the child needs is made before fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> envStrings = environmentFor(options);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{options.program};
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  int outputFile = -1;
  if (!options.stdoutFile.empty()) {
    outputFile = ::open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                        0644);
    if (outputFile < 0) failSetup("opening " + options.stdoutFile);
  }
  int errorFile = -1;
  if (!options.stderrFile.empty()) {
    errorFile = ::open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                       0644);
    if (errorFile < 0) failSetup("opening " + options.stderrFile);
  }

  const pid_t pid = fork();
  if (pid < 0) failSetup("fork");
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGHUP, SIGTERM,
                  SIGCHLD, SIGWINCH}) {
      ::signal(s, SIG_DFL);
    }
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (outputFile >= 0) dup2(outputFile, STDOUT_FILENO);
    if (errorFile >= 0) dup2(errorFile, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (outputFile >= 0) ::close(outputFile);
  if (errorFile >= 0) ::close(errorFile);
  return pid;
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

pid_t childOf(pid_t parent) {
  const std::string path =
      "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
  std::ifstream children(path);
  pid_t child = 0;
  children >> child;
  return child;
}

char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // pid (command) state ...: the command may hold blanks and parentheses.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

namespace {

// How a system call waits. The numbers come from the target's own
// <sys/syscall.h>; an architecture lacks some calls (arm64 has no poll or
// select, 32-bit ones add the time64 forms), so each is taken only where
// it exists.
enum class CallKind {
  other,         // a sleep of its own (nanosleep), a lock, a page
  childWait,     // wait4, waitid: the shell waits for its job
  pollMs,        // poll: the limit in milliseconds, the third argument
  limitThird,    // ppoll: a pointer to the limit, the third argument
  limitFifth,    // select, pselect6: a pointer to the limit, the fifth
  input,         // read, write, epoll: waits for the outside world only
};

CallKind callKind(long number) {
  switch (number) {
#ifdef SYS_wait4
    case SYS_wait4:
#endif
#ifdef SYS_waitid
    case SYS_waitid:
#endif
      return CallKind::childWait;
#ifdef SYS_poll
    case SYS_poll:
      return CallKind::pollMs;
#endif
#ifdef SYS_ppoll
    case SYS_ppoll:
#endif
#ifdef SYS_ppoll_time64
    case SYS_ppoll_time64:
#endif
      return CallKind::limitThird;
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS__newselect
    case SYS__newselect:
#endif
#ifdef SYS_pselect6
    case SYS_pselect6:
#endif
#ifdef SYS_pselect6_time64
    case SYS_pselect6_time64:
#endif
      return CallKind::limitFifth;
#ifdef SYS_read
    case SYS_read:
#endif
#ifdef SYS_write
    case SYS_write:
#endif
#ifdef SYS_writev
    case SYS_writev:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
#ifdef SYS_epoll_pwait
    case SYS_epoll_pwait:
#endif
#ifdef SYS_epoll_pwait2
    case SYS_epoll_pwait2:
#endif
      return CallKind::input;
    default:
      return CallKind::other;
  }
}

// Where a limit is not known (a pointer to it), it is taken as this.
constexpr std::chrono::milliseconds unknownLimit{100};
// A longer limit is a wait on the outside world, not a pause of its own.
constexpr std::chrono::milliseconds shortLimitAtMost{100};

struct SystemCall {
  long number = -1;  // -1: running, or asleep outside a system call
  std::array<unsigned long, 6> arguments{};
};

// "NR arg1 ... arg6 sp pc" while in a call, "running", or "-1 sp pc".
SystemCall systemCallOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  SystemCall call;
  if (!(file >> first) || first == "running") return call;
  call.number = std::strtol(first.c_str(), nullptr, 10);
  for (unsigned long& argument : call.arguments) {
    std::string word;
    if (!(file >> word)) break;
    argument = std::strtoul(word.c_str(), nullptr, 16);
  }
  return call;
}

}  // namespace

std::optional<std::chrono::milliseconds> pollLimitOf(pid_t pid) {
  const SystemCall call = systemCallOf(pid);
  switch (callKind(call.number)) {
    case CallKind::pollMs: {
      const auto limit = static_cast<int>(static_cast<std::uint32_t>(call.arguments[2]));
      if (limit < 0) return std::nullopt;
      return std::chrono::milliseconds(limit);
    }
    case CallKind::limitThird: {
      // Where poll() is ppoll (arm64, riscv64), the limit is a timespec in
      // the child's memory; a parent may read its child's.
      if (call.arguments[2] == 0) return std::nullopt;
      timespec limit{};
      iovec local{&limit, sizeof limit};
      iovec remote{reinterpret_cast<void*>(call.arguments[2]), sizeof limit};
      if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(sizeof limit)) {
        return std::nullopt;
      }
      return std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::seconds(limit.tv_sec) + std::chrono::nanoseconds(limit.tv_nsec));
    }
    default:
      return std::nullopt;
  }
}

SleepInfo sleepOf(pid_t pid) {
  for (int depth = 0; depth < 4; ++depth) {
    const char state = processState(pid);
    if (state == '?' || state == 'T' || state == 't' || state == 'Z') return {true, 0ms};
    const SystemCall call = systemCallOf(pid);
    if (state != 'S' && !(state == 'D' && call.number == SYS_write)) return {};
    switch (callKind(call.number)) {
      case CallKind::childWait: {
        const pid_t child = childOf(pid);
        if (child == 0) return {};
        pid = child;
        continue;
      }
      case CallKind::pollMs: {
        const auto limit = static_cast<int>(static_cast<std::uint32_t>(call.arguments[2]));
        if (limit < 0 || std::chrono::milliseconds(limit) > shortLimitAtMost) return {true, 0ms};
        return {true, std::chrono::milliseconds(limit)};
      }
      case CallKind::limitThird:
        return {true, call.arguments[2] == 0 ? 0ms : unknownLimit};
      case CallKind::limitFifth:
        return {true, call.arguments[4] == 0 ? 0ms : unknownLimit};
      case CallKind::input:
        return {true, 0ms};
      case CallKind::other:
        return {};  // busy still
    }
  }
  return {};
}

}  // namespace boxdot::e2e
