/*
 * Forks a helper program that gets SIGTERM when its parent dies, and collects its exit status.
 */
#include "printer/testing/tied_child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace boxdot::testing {

pid_t startTiedChild(const std::vector<std::string>& arguments, const std::string& log) {
  std::vector<char*> argv;
  // The pointers borrow from `arguments`; building the array before the fork spares the child any
  // allocation.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (output < 0 || input < 0) throw std::runtime_error("cannot open " + log);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before prctl took effect sends no signal; a changed parent id reveals
    // that.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(output, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(output);
  ::close(input);
  if (pid < 0) throw std::runtime_error("cannot start " + arguments[0]);
  return pid;
}

// A wait interrupted by a signal is retried; any other waitpid failure, such as a child already
// reaped, also gives -1.
int waitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace boxdot::testing
