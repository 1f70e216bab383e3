/*
 * Relays each client connection to the spooler's socket with two threads, one for each direction,
 * and searches the client's bytes for the marker. The constructor starts an acceptor thread, which
 * connects to the spooler for each client, records both sockets and starts the two threads.
 * Markers are counted under the mutex for the gate as a whole, so an occurrence may fall on any
 * connection. A connection's two threads share one flag, which the client's side sets to silence
 * the other.
 */
#include "printer/testing/spooler_gate.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "printer/testing/private_spooler.hpp"

namespace boxdot::testing {

namespace {

sockaddr_un addressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating null needs a byte too: with Linux's 108-byte sun_path, a path of 107
  // characters fits and one of 108 throws.
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    // Without MSG_NOSIGNAL, a peer that has closed would raise SIGPIPE and end the test program;
    // here it gives false.
    const ssize_t written = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

SpoolerGate::SpoolerGate(const PrivateSpooler& spooler, std::string marker, int occurrence,
                         std::function<Then()> action)
    : socket_(spooler.folder() + "/gate.sock"),
      spoolerSocket_(spooler.socketPath()),
      marker_(std::move(marker)),
      occurrence_(occurrence),
      action_(std::move(action)) {
  const sockaddr_un address = addressOf(socket_);
  ::unlink(socket_.c_str());
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0 ||
      ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0) {
    throw std::runtime_error("no gate socket");
  }
  acceptor_ = std::thread([this] { acceptClients(); });
}

SpoolerGate::~SpoolerGate() {
  // Nothing reads this byte, so the pipe stays readable until the acceptor sees it. If the write
  // failed, the join below would wait forever.
  if (::write(wake_[1], "x", 1) < 0) std::terminate();
  acceptor_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The shutdown wakes passers blocked in recv. Closing waits until they are joined, so no
    // thread uses a descriptor number that has been reused.
    for (const int fd : sockets_) ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& passer : passers_) passer.join();
  for (const int fd : sockets_) ::close(fd);
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
  ::unlink(socket_.c_str());
}

void SpoolerGate::acceptClients() {
  const sockaddr_un spooler = addressOf(spoolerSocket_);
  for (;;) {
    pollfd fds[] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0 ||
        ::connect(server, reinterpret_cast<const sockaddr*>(&spooler), sizeof spooler) != 0) {
      ::close(client);
      if (server >= 0) ::close(server);
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    sockets_.push_back(client);
    sockets_.push_back(server);
    const auto muted = std::make_shared<std::atomic<bool>>(false);
    passers_.emplace_back([this, client, server, muted] { pass(client, server, true, muted); });
    passers_.emplace_back([this, client, server, muted] { pass(server, client, false, muted); });
  }
}

bool SpoolerGate::reached() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reached_;
}

// Copies one way until the end, then passes the end on. From a client,
// bytes that may open the marker wait until it is clear whether they do.
// The bytes written on at the gate's rate, in slices of a tenth of a second.
bool SpoolerGate::passPaced(int to, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t rate = rate_.load();
    if (rate == 0) return writeAll(to, bytes.data() + at, bytes.size() - at);
    // A rate of 5 gives 5 / 10 = 0, raised to one byte and a sleep of 200 ms; 4000 gives 400 bytes
    // and 100 ms.
    const std::size_t slice = std::min(bytes.size() - at, std::max<std::size_t>(1, rate / 10));
    if (!writeAll(to, bytes.data() + at, slice)) return false;
    at += slice;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000) * slice / rate);
  }
  return true;
}

void SpoolerGate::pass(int from, int to, bool fromClient,
                       std::shared_ptr<std::atomic<bool>> muted) {
  char buffer[4096];
  std::string held;
  bool cut = false;
  while (!cut) {
    const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (!fromClient) {
      // Reading goes on while muted, so the spooler does not stall on a full socket buffer.
      if (muted->load()) continue;  // lost on the way
      if (!writeAll(to, buffer, static_cast<std::size_t>(got))) break;
      continue;
    }
    std::string out;
    for (ssize_t i = 0; i < got && !cut; ++i) {
      held += buffer[i];
      // Keeps `held` a prefix of the marker, releasing bytes from its front until it is one again.
      // With "7ff\r\n", the input "77" sends the first 7 on and holds the second.
      while (!held.empty() && marker_.compare(0, held.size(), held) != 0) {
        out += held.front();
        held.erase(0, 1);
      }
      if (held.size() < marker_.size()) continue;
      bool act = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        act = ++seen_ == occurrence_;
      }
      if (act) {
        // What precedes the marker is written before the action runs, and the mutex is free
        // meanwhile, so the action may itself call reached().
        if (!passPaced(to, out)) return;
        out.clear();
        const Then then = action_();
        cut = then == Then::cut;
        if (then == Then::mute) muted->store(true);
        std::lock_guard<std::mutex> lock(mutex_);
        reached_ = true;
      }
      if (!cut) out += held;
      held.clear();
    }
    if (!passPaced(to, out)) break;
  }
  // A marker begun but unfinished when the stream ends is ordinary data and still goes through.
  if (!cut) passPaced(to, held);
  // A cut ends both ways at once: the client finds its connection broken.
  ::shutdown(to, SHUT_WR);
  if (cut) ::shutdown(from, SHUT_RDWR);
}

}  // namespace boxdot::testing
