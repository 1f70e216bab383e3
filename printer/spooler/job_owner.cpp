#include "printer/spooler/job_owner.hpp"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <system_error>
#include <vector>

namespace boxdot {

namespace {

// What makes a mark of this version: the rest are the owner's pieces and
// the serial, each after a '/'.
constexpr std::string_view markVersion = "1";

std::string firstLine(const char* path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// Keeps what a host name may hold; the separator and a comma never.
std::string plainHost(std::string_view name) {
  std::string host;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '.' || c == '-';
    host += plain ? c : '_';
  }
  return host.substr(0, 64);
}

template <typename Number>
std::optional<Number> numberOf(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

std::vector<std::string_view> piecesOf(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0;;) {
    const std::size_t slash = text.find('/', at);
    pieces.push_back(text.substr(at, slash == std::string_view::npos ? slash : slash - at));
    if (slash == std::string_view::npos) return pieces;
    at = slash + 1;
  }
}

}  // namespace

std::optional<std::uint64_t> processStart(std::int64_t pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The name, in parentheses, may hold blanks and parentheses itself: the
  // fields count from the last ')'. The start time is the 22nd field, the
  // 20th after it.
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::size_t at = nameEnd + 1;
  for (int field = 2; field < 22; ++field) {
    at = stat.find(' ', at);
    if (at == std::string::npos) return std::nullopt;
    ++at;
  }
  return numberOf<std::uint64_t>(std::string_view(stat).substr(at, stat.find(' ', at) - at));
}

std::optional<JobOwner> thisRun() {
  JobOwner owner;
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return std::nullopt;
  // Kept as a mark keeps them, so that this run knows its own.
  owner.host = plainHost(host);
  owner.boot = plainHost(firstLine("/proc/sys/kernel/random/boot_id"));
  char space[64] = {};
  const ssize_t length = ::readlink("/proc/self/ns/pid", space, sizeof space - 1);
  if (length <= 0) return std::nullopt;
  // "pid:[4026531836]"
  const std::string_view link(space, static_cast<std::size_t>(length));
  owner.pidSpace = plainHost(link.substr(link.find('[') + 1, link.find(']') - link.find('[') - 1));
  owner.pid = ::getpid();
  const std::optional<std::uint64_t> started = processStart(owner.pid);
  if (owner.boot.empty() || owner.pidSpace.empty() || !started) return std::nullopt;
  owner.started = *started;
  return owner;
}

std::string jobMark(const std::optional<JobOwner>& owner, std::string_view serial) {
  std::string mark(markVersion);
  if (owner) {
    for (const std::string& piece :
         {owner->host, owner->boot, owner->pidSpace, std::to_string(owner->pid),
          std::to_string(owner->started)}) {
      mark += '/' + plainHost(piece);
    }
  } else {
    mark += "/////";
  }
  return mark + '/' + plainHost(serial);
}

std::optional<JobOwner> ownerOfMark(std::string_view mark) {
  const std::vector<std::string_view> pieces = piecesOf(mark);
  if (pieces.size() != 7 || pieces[0] != markVersion) return std::nullopt;
  JobOwner owner{std::string(pieces[1]), std::string(pieces[2]), std::string(pieces[3])};
  const std::optional<std::int64_t> pid = numberOf<std::int64_t>(pieces[4]);
  const std::optional<std::uint64_t> started = numberOf<std::uint64_t>(pieces[5]);
  if (owner.host.empty() || owner.boot.empty() || owner.pidSpace.empty() || !pid || *pid <= 0 ||
      !started) {
    return std::nullopt;
  }
  owner.pid = *pid;
  owner.started = *started;
  return owner;
}

bool leftOver(std::string_view mark, std::chrono::seconds age,
              const std::optional<JobOwner>& here,
              const std::function<std::optional<std::uint64_t>(std::int64_t)>& startOf) {
  const std::optional<JobOwner> owner = ownerOfMark(mark);
  // The same machine, as it has run since its boot: its processes can be
  // asked. A machine of the same name booted again, or a container with
  // processes of its own, cannot.
  if (owner && here && owner->host == here->host && owner->boot == here->boot &&
      owner->pidSpace == here->pidSpace) {
    if (*owner == *here) return false;  // this run's own
    return startOf(owner->pid) != owner->started;
  }
  return age >= uncheckedRunPatience;
}

}  // namespace boxdot
