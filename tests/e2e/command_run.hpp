#pragma once
// The built program run as a command, without a terminal: its exit status
// and its standard output and error, read back whole.

#include <string>
#include <vector>

namespace boxdot::e2e {

struct Finished {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs the program with `arguments`, standard input /dev/null; `stdoutPath`
// sends standard output to that file instead of a pipe.
Finished run(const std::vector<std::string>& arguments, const std::string& stdoutPath = "");
// The same for the program at `program`.
Finished runProgram(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& stdoutPath = "");

// The id of the job that `out` names as lp names it, or -1.
int jobIdIn(const std::string& out, const std::string& queue);

}  // namespace boxdot::e2e
