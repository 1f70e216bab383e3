#pragma once
// Turns the bytes a terminal sends for key presses into key values: one
// character code, or 0 and a PC scan code. Pure: bytes and time come in,
// keys go out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/key_value.hpp"
#include "console/screen/text.hpp"

namespace boxdot {

// How long after a byte more of the same key may still come: a lone ESC is
// the Esc key only once this has passed.
inline constexpr std::chrono::milliseconds escapeWait{50};

// What the terminal type's description (terminfo) says its keys send,
// handed in by the caller: these sequences win over the built-in forms.
struct TerminalKeys {
  struct Sequence {
    std::string bytes;  // starts with ESC
    KeyValue key;
  };
  std::vector<Sequence> sequences;
  // ESC [ P is the Pause key, as the Linux console sends it; elsewhere it is
  // no key (st sends it for Delete outside keypad-transmit mode).
  bool pauseAsCsiP = false;
};

struct DecodedKey {
  enum class Status { complete, needMore, invalid };
  Status status;
  KeyValue key;          // the key value, when complete
  std::size_t consumed;  // bytes used, when complete or invalid
};

// Decodes the first key at the start of `pending`. `moreMayCome` is false
// once escapeWait has passed since the last byte: a lone ESC is then Esc,
// and an incomplete sequence is dropped whole (invalid). `eraseChar` is the
// terminal's erase character (Backspace); `utf8` whether bytes from 0x80 on
// form UTF-8 characters or are codes as they stand; `terminal` what the
// terminal type adds to the built-in forms.
DecodedKey decodeKey(std::string_view pending, bool moreMayCome, std::uint8_t eraseChar,
                     bool utf8, const TerminalKeys& terminal = {});

// Assembles keys from bytes as they arrive, with time injected.
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  KeyDecoder(std::uint8_t eraseChar, bool utf8, TerminalKeys terminal = {});

  // One byte received.
  void feed(char byte, Clock::time_point now);
  // The next complete key, if any; invalid sequences are dropped silently.
  std::optional<KeyValue> take(Clock::time_point now);
  // When take() could complete a key without more bytes (ESC timing);
  // nullopt if nothing is pending.
  std::optional<Clock::time_point> deadline() const;
  bool hasPendingBytes() const { return !pending_.empty(); }
  // Drops what is held.
  void clear();

 private:
  std::uint8_t eraseChar_;
  bool utf8_;
  TerminalKeys terminal_;
  std::string pending_;
  std::vector<Clock::time_point> arrivals_;  // one for each pending byte
};

}  // namespace boxdot
