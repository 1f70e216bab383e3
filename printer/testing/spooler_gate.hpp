#pragma once
// A socket in front of a private spooler that passes every byte on both
// ways, and runs an action at a known point of what the clients send: just
// before the n-th time `marker` comes through. A test stops the spooler or
// the program there, without racing it. The action may also cut the
// client's connection there, so the spooler gets exactly the bytes before
// the point and then the end, as if the client had died; or mute it there:
// the client's bytes still pass, the spooler's answers on that connection
// are dropped from then on, as if lost on the way. An action that sleeps
// stalls the client's side for as long. The gate may also be slow: the
// client's bytes pass at a rate of bytes a second. Clients find the gate
// with CUPS_SERVER=socketPath().

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace boxdot::testing {

class PrivateSpooler;

// libcups hands a document over in chunks of up to 2 KB; a sheet's items
// (one to three bytes) fill most of them to 2,047 bytes, and each of those
// opens with this header. Just before it is a boundary between chunks.
inline constexpr const char* sheetChunk = "7ff\r\n";

class SpoolerGate {
 public:
  enum class Then { passOn, cut, mute };
  SpoolerGate(const PrivateSpooler& spooler, std::string marker, int occurrence,
              std::function<Then()> action);
  ~SpoolerGate();
  SpoolerGate(const SpoolerGate&) = delete;
  SpoolerGate& operator=(const SpoolerGate&) = delete;

  // The client's bytes at most this many a second from now on; 0: at once.
  void slowTo(std::size_t bytesPerSecond) { rate_.store(bytesPerSecond); }

  const std::string& socketPath() const { return socket_; }
  // Whether the action has run.
  bool reached() const;

 private:
  void acceptClients();
  void pass(int from, int to, bool fromClient, std::shared_ptr<std::atomic<bool>> muted);
  bool passPaced(int to, const std::string& bytes);
  std::string socket_;
  std::string spoolerSocket_;
  std::string marker_;
  int occurrence_;
  std::function<Then()> action_;
  std::atomic<std::size_t> rate_{0};
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  mutable std::mutex mutex_;  // guards seen_, reached_, sockets_, passers_
  int seen_ = 0;
  bool reached_ = false;
  std::vector<int> sockets_;
  std::vector<std::thread> passers_;
  std::thread acceptor_;
};

}  // namespace boxdot::testing
