#pragma once
// A helper process of a test (a spooler, a printer, a message bus) that ends
// with the test, even when the test is killed and runs no destructor.

#include <sys/types.h>

#include <string>
#include <vector>

namespace boxdot::testing {

// Starts `arguments` (a path, then its arguments) with standard input from
// /dev/null and standard output and error appended to `log`.
pid_t startTiedChild(const std::vector<std::string>& arguments, const std::string& log);

// Waits for `pid` to end; its exit status, or -1 when a signal ended it.
int waitForChild(pid_t pid);

}  // namespace boxdot::testing
