/*
 * Runs dbus-daemon and ippeveprinter as two child processes around one temporary folder, which
 * holds the bus socket, its configuration, the shared log and the spool. The constructor makes the
 * folder, then start() brings up the bus first, because the printer needs its address at launch.
 * The printer counts as up once its port accepts a connection, and uri_ is filled in after that.
 * documents() reads the spool folder anew at each call, and stopAll() serves both the destructor
 * and a failed constructor.
 */
#include "printer/testing/driverless_printer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "printer/testing/tied_child.hpp"

namespace boxdot::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// ippeveprinter wants a system bus even with DNS-SD off.
constexpr const char* busConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
)";

// A port of 127.0.0.1 that nothing listens on now.
int freePort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The braces leave the port 0, so bind lets the kernel choose a free one and getsockname tells
  // which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  // Released before the caller gets the number, since the printer has to bind the port itself.
  if (probe >= 0) ::close(probe);
  if (port < 0) throw std::runtime_error("no free port");
  return port;
}

// True once something accepts a TCP connection on the port; the connection is closed again without
// sending anything.
bool answers(int port) {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected =
      probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (probe >= 0) ::close(probe);
  return connected;
}

// Waits until `done` holds; false when `pid` ended first or time ran out.
template <typename Done>
bool waitUntilUp(pid_t pid, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // The condition is tested before the child and the clock, so one that already holds succeeds
  // without a sleep.
  while (!done()) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// At once: a printer that still has a client would wait for it.
void stop(pid_t& pid) {
  if (pid < 0) return;
  ::kill(pid, SIGKILL);
  waitForChild(pid);
  // Clears the caller's own field through the reference, so a second call returns at once.
  pid = -1;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

DriverlessPrinter::DriverlessPrinter(const std::string& formats) {
  // A writable array, because mkdtemp puts the chosen name over the X's.
  char pattern[] = "/tmp/boxdot-driverless-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  folder_ = pattern;
  try {
    start(formats);
  } catch (...) {
    // The destructor does not run when the constructor throws, so children and folder are cleared
    // here.
    stopAll();
    throw;
  }
}

void DriverlessPrinter::start(const std::string& formats) {
  fs::create_directories(folder_ + "/spool");
  const std::string socket = folder_ + "/bus.sock";
  std::string config = busConfig;
  // 8 is the length of "@SOCKET@".
  config.replace(config.find("@SOCKET@"), 8, socket);
  // The unnamed stream closes at the end of this statement, so the configuration is on disk before
  // the daemon starts.
  std::ofstream(folder_ + "/bus.conf") << config;
  const std::string log = folder_ + "/log";
  // With --nofork the daemon stays in the process whose id is kept here, the one later watched and
  // killed.
  bus_ = startTiedChild({"/usr/bin/dbus-daemon", "--config-file=" + folder_ + "/bus.conf",
                         "--nofork", "--nopidfile"},
                        log);
  if (!waitUntilUp(bus_, [&] { return fs::exists(socket); })) {
    throw std::runtime_error("dbus-daemon did not start; see " + log);
  }
  // The printer finds the bus in its environment, which it takes from ours.
  const char* old = ::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  // Copied, as the setenv below may invalidate the pointer from getenv.
  const std::string oldBus = old != nullptr ? old : "";
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
  const int port = freePort();
  // -k keeps the job files and -d puts them in the spool folder, where documents() looks.
  printer_ = startTiedChild({"/usr/sbin/ippeveprinter", "-p", std::to_string(port), "-n",
                             "localhost", "-r", "off", "-f", formats, "-k", "-d",
                             folder_ + "/spool", "boxdot test printer"},
                            log);
  // A null `old` tells a variable that was unset from one that was set but empty.
  if (old == nullptr) {
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  } else {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", oldBus.c_str(), 1);
  }
  if (!waitUntilUp(printer_, [&] { return answers(port); })) {
    throw std::runtime_error("ippeveprinter did not start; see " + log);
  }
  uri_ = "ipp://localhost:" + std::to_string(port) + "/ipp/print";
}

DriverlessPrinter::~DriverlessPrinter() { stopAll(); }

void DriverlessPrinter::stopAll() {
  // The printer goes before the bus it uses, and both before the folder they work in.
  stop(printer_);
  stop(bus_);
  // With an error code remove_all reports failure without throwing a filesystem error, which
  // matters in the destructor.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::vector<std::string> DriverlessPrinter::documents() const {
  // Kept as JOBID-NAME.EXT, job numbers counted from 1.
  std::vector<std::pair<int, fs::path>> kept;
  for (const auto& entry : fs::directory_iterator(folder_ + "/spool")) {
    const std::string name = entry.path().filename().string();
    const std::size_t dash = name.find('-');
    // The first non-digit must be the dash: "12-a.pwg" gives 2 for both and passes, while "a1-b"
    // gives 0 against 2 and is skipped.
    if (dash == 0 || dash == std::string::npos ||
        name.find_first_not_of("0123456789") != dash) {
      continue;
    }
    // Numbers, not text, so job 10 sorts after job 9.
    kept.emplace_back(std::stoi(name.substr(0, dash)), entry.path());
  }
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> documents;
  for (const auto& [job, path] : kept) documents.push_back(readFile(path));
  return documents;
}

}  // namespace boxdot::testing
