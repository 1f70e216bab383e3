// Key decoder: bytes arrive at fuzzed times and are taken at fuzzed moments.
// The keys must be those of each burst decoded on its own (bytes that came
// escapeWait or more apart never join), whenever take() is called; every key
// is a well-formed key value; once the deadline has passed nothing is held.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/vt/key_decoder.hpp"
#include "fuzz/fuzz_check.hpp"

namespace boxdot {
namespace {

using namespace std::chrono_literals;
using Time = KeyDecoder::Clock::time_point;

struct Arrival {
  char byte;
  Time at;
};

void checkKey(const KeyValue& key) {
  fuzz::check(key.isExtended() || (key.isCharacter() && key.code() != 0),
              "a key value is one non-zero code, or 0 and a scan code");
}

// Takes every key that is ready at `now`.
void takeAll(KeyDecoder& decoder, Time now, std::vector<KeyValue>& keys) {
  while (std::optional<KeyValue> key = decoder.take(now)) {
    checkKey(*key);
    keys.push_back(std::move(*key));
  }
}

// The keys of one burst, all its bytes there at once and the wait over.
std::vector<KeyValue> keysOfBurst(std::string_view bytes, std::uint8_t erase, bool utf8) {
  KeyDecoder decoder(erase, utf8);
  const Time t{};
  for (char b : bytes) decoder.feed(b, t);
  std::vector<KeyValue> keys;
  takeAll(decoder, t + escapeWait, keys);
  fuzz::check(!decoder.hasPendingBytes(), "a burst leaves nothing once the wait is over");
  return keys;
}

// Plain typing, no escape and no byte a terminal sends for another key: each
// byte must come out as itself.
bool isPlainTyping(std::string_view bytes, bool utf8) {
  for (char b : bytes) {
    const auto code = static_cast<unsigned char>(b);
    if (code == 0 || code == 8 || code == 27 || code == 127 || (utf8 && code >= 0x80)) return false;
  }
  return true;
}

}  // namespace
}  // namespace boxdot

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace boxdot;
  fuzz::Choices in(data, size);
  const std::uint8_t flags = in.byte();
  const bool utf8 = (flags & 1) != 0;
  constexpr std::uint8_t erases[] = {127, 8, 0, 'h'};
  const std::uint8_t erase = erases[(flags >> 1) & 3];

  KeyDecoder decoder(erase, utf8);
  std::vector<KeyValue> keys;
  std::vector<Arrival> arrivals;
  Time now{};
  while (!in.empty()) {
    // Per byte: the gap before it (0-62 ms, or 0.7 s), whether the reader
    // wakes at the deadline before it comes, and whether it reads right after.
    const std::uint8_t timing = in.byte();
    const char byte = static_cast<char>(in.byte());
    const auto gap = (timing & 63) == 63 ? std::chrono::milliseconds(700)
                                         : std::chrono::milliseconds(timing & 63);
    const Time at = now + gap;
    if ((timing & 64) != 0) {
      if (const std::optional<Time> deadline = decoder.deadline(); deadline && *deadline <= at) {
        takeAll(decoder, *deadline, keys);
        fuzz::check(!decoder.hasPendingBytes(), "nothing is held once its deadline has passed");
      }
    }
    decoder.feed(byte, at);
    arrivals.push_back({byte, at});
    now = at;
    fuzz::check(decoder.deadline() == now + escapeWait, "the deadline follows the last byte");
    if ((timing & 128) != 0) takeAll(decoder, now, keys);
  }
  takeAll(decoder, now + escapeWait, keys);
  fuzz::check(!decoder.hasPendingBytes() && !decoder.deadline(),
              "nothing is held once the wait after the last byte is over");

  std::vector<KeyValue> expected;
  std::size_t start = 0;
  for (std::size_t i = 1; i <= arrivals.size(); ++i) {
    if (i < arrivals.size() && arrivals[i].at - arrivals[i - 1].at < escapeWait) continue;
    std::string burst;
    for (std::size_t j = start; j < i; ++j) burst += arrivals[j].byte;
    std::vector<KeyValue> burstKeys = keysOfBurst(burst, erase, utf8);
    if (isPlainTyping(burst, utf8)) {
      std::vector<KeyValue> typed;
      for (char b : burst) typed.push_back(KeyValue::character(static_cast<std::uint8_t>(b)));
      fuzz::check(burstKeys == typed, "every typed character comes out as itself");
    }
    expected.insert(expected.end(), burstKeys.begin(), burstKeys.end());
    start = i;
  }
  fuzz::check(keys == expected, "the keys do not depend on when they are taken");
  return 0;
}
