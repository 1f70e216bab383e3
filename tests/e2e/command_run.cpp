/*
 * Forks and execs a program, collects both of its output streams through pipes until they end, and
 * only then reaps it for its status. A separate parser takes a job number out of such collected
 * output.
 */
#include "tests/e2e/command_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace boxdot::e2e {

// sends standard output to that file instead of a pipe.
Finished run(const std::vector<std::string>& arguments, const std::string& stdoutPath) {
  return runProgram(BOXDOT_EXE, arguments, stdoutPath);
}

Finished runProgram(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& stdoutPath) {
  int out[2];
  int err[2];
  // The dup2 copies lose the close-on-exec flag, so just descriptors 0, 1 and 2 survive the exec.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    // Opened without O_CREAT, so the file must already exist; finished.out then stays empty.
    const int target = stdoutPath.empty() ? out[1] : ::open(stdoutPath.c_str(), O_WRONLY);
    if (in < 0 || target < 0 || ::dup2(in, 0) < 0 || ::dup2(target, 1) < 0 ||
        ::dup2(err[1], 2) < 0) {
      ::_exit(127);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Finished finished;
  pollfd watch[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&finished.out, &finished.err};
  int open = 2;
  // Both pipes are drained together: a child blocked on a full one would never close the other.
  while (open > 0) {
    if (::poll(watch, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (watch[i].fd < 0 || watch[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(watch[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(watch[i].fd);
        // poll skips negative descriptors, so the ended stream is no longer watched.
        watch[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return finished;
}

int jobIdIn(const std::string& out, const std::string& queue) {
  const std::string before = "request id is " + queue + "-";
  const std::string after = " (1 file(s))\n";
  // The size test demands at least one character between the two texts: for queue "q", "request id
  // is q-42 (1 file(s))\n" gives 42.
  if (out.size() <= before.size() + after.size() || !out.starts_with(before) ||
      !out.ends_with(after)) {
    return -1;
  }
  const std::string id = out.substr(before.size(), out.size() - before.size() - after.size());
  // Nine digits always fit an int, so stoi cannot throw.
  if (id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(id);
}

}  // namespace boxdot::e2e
