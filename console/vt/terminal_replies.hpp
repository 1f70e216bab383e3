#pragma once
// Separates a terminal's answers to the start-up queries from typed keys.
// The queries are DECRQSS for the cursor shape (answered by DECRPSS,
// DCS Ps $ r Pn SP q ST) and DA1 as a sentinel (answered by CSI ? ... c):
// every terminal answers DA1, and answers come in the order asked, so once
// DA1 is back nothing more is coming. Pure: no I/O.

#include <optional>
#include <string>

namespace boxdot {

class TerminalReplyScanner {
 public:
  // Takes one byte from the terminal. Returns the bytes now known to be
  // typed keys, in order; empty while a possible answer is still open.
  std::string feed(char byte);
  // Gives up on an open answer: its bytes were typed keys after all.
  std::string flush();

  bool holding() const { return !held_.empty(); }
  // The DA1 answer has arrived: no more answers will follow.
  bool sentinelSeen() const { return sentinelSeen_; }
  // The DECSCUSR code the terminal reported, when it did.
  std::optional<int> cursorShape() const { return cursorShape_; }

 private:
  enum class Stage {
    idle,
    escape,       // ESC
    dcsStatus,    // ESC P: the status digit
    dcsDollar,    // ESC P Ps: '$'
    dcsR,         // ESC P Ps $: 'r'
    dcsBody,      // the setting, up to ST
    dcsEnd,       // ESC inside the body: '\' ends it
    csi,          // ESC [: '?'
    daParameters  // ESC [ ?: digits and ';' up to 'c'
  };

  std::string reject(char byte);
  void finishStatusReport();

  Stage stage_ = Stage::idle;
  std::string held_;
  std::string body_;
  bool sentinelSeen_ = false;
  std::optional<int> cursorShape_;
};

}  // namespace boxdot
