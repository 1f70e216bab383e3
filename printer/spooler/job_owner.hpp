#pragma once
// Which run made a job: its mark names the machine (host name, boot and
// process namespace) and the process (its id and start time), so that a
// later run can tell a job whose run is gone from one still being sent.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace boxdot {

struct JobOwner {
  std::string host;     // the host name, only [A-Za-z0-9.-] kept
  std::string boot;     // the kernel's boot id
  std::string pidSpace; // the process namespace
  std::int64_t pid = 0;
  std::uint64_t started = 0;  // clock ticks since the boot
  friend bool operator==(const JobOwner&, const JobOwner&) = default;
};

// This run; none where the system does not say (no /proc).
std::optional<JobOwner> thisRun();
// When process `pid` started, in clock ticks since the boot; none when no
// such process exists.
std::optional<std::uint64_t> processStart(std::int64_t pid);

// A mark for a job of `owner` (none: a run that cannot name itself), told
// apart from its other jobs by `serial`. Fits an IPP name (at most 255
// bytes) and holds no comma, which libcups would split.
std::string jobMark(const std::optional<JobOwner>& owner, std::string_view serial);
// The run a mark names; none for a mark that names none (an earlier
// version's, or a run that could not name itself).
std::optional<JobOwner> ownerOfMark(std::string_view mark);

// Jobs of runs that cannot be checked (another machine, or a mark naming
// no run) are taken for left over once this old: no sheet takes a day to
// reach the spooler while its run still lives.
inline constexpr std::chrono::seconds uncheckedRunPatience{24 * 60 * 60};

// Whether a held job marked `mark`, made `age` ago, is left over: its run,
// on this machine (`here`), no longer exists, or is another process by the
// same number; else, where the run cannot be checked, it is at least
// uncheckedRunPatience old. A run that still lives keeps its job.
bool leftOver(std::string_view mark, std::chrono::seconds age,
              const std::optional<JobOwner>& here,
              const std::function<std::optional<std::uint64_t>(std::int64_t)>& startOf);

}  // namespace boxdot
