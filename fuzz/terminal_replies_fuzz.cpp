// Terminal-reply scanner: typed bytes with the terminal's answers (DECRPSS,
// DA1) spliced in at fuzzed places, and give-ups (flush) at others. What
// comes out must be the input with nothing but whole answers taken out: no
// byte added, lost or moved. An answer that arrives while nothing is held
// must be recognised: taken out whole, its shape or the sentinel recorded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "console/vt/terminal_replies.hpp"

namespace boxdot {
namespace {

constexpr char esc = '\x1b';

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the answer at the start of `s`, if one is there: DECRPSS,
// ESC P 0|1 $ r, printable bytes, ESC \; or DA1, ESC [ ?, digits and ';', c.
std::vector<std::size_t> answerLengthsAt(std::string_view s) {
  std::vector<std::size_t> lengths;
  if (s.size() >= 7 && s[0] == esc && s[1] == 'P' && (s[2] == '0' || s[2] == '1') && s[3] == '$' &&
      s[4] == 'r') {
    for (std::size_t i = 5; i + 1 < s.size(); ++i) {
      if (s[i] == esc && s[i + 1] == '\\') {
        lengths.push_back(i + 2);
        break;
      }
      if (s[i] < 0x20 || s[i] > 0x7e) break;
    }
  }
  if (s.size() >= 4 && s[0] == esc && s[1] == '[' && s[2] == '?') {
    for (std::size_t i = 3; i < s.size(); ++i) {
      if (s[i] == 'c') {
        lengths.push_back(i + 1);
        break;
      }
      if (!isDigit(s[i]) && s[i] != ';') break;
    }
  }
  return lengths;
}

// Whether `out` is `in` with some whole answers taken out (and nothing else
// changed): a search over pairs of places in both.
bool isInputLessAnswers(std::string_view in, std::string_view out) {
  std::unordered_set<std::uint64_t> tried;
  std::vector<std::pair<std::size_t, std::size_t>> todo{{0, 0}};
  while (!todo.empty()) {
    const auto [i, j] = todo.back();
    todo.pop_back();
    if (!tried.insert(std::uint64_t{i} << 32 | j).second) continue;
    if (i == in.size() && j == out.size()) return true;
    if (i == in.size()) continue;
    if (j < out.size() && in[i] == out[j]) todo.emplace_back(i + 1, j + 1);
    for (std::size_t length : answerLengthsAt(in.substr(i))) todo.emplace_back(i + length, j);
  }
  return false;
}

struct Answer {
  std::string bytes;
  std::optional<int> shape;  // what a DECRPSS reports, when valid
  bool sentinel;
};

// A genuine answer, chosen by two bytes.
Answer answerOf(fuzz::Choices& in) {
  const std::uint8_t kind = in.byte();
  const std::uint8_t detail = in.byte();
  if ((kind & 1) == 0) {
    std::string bytes = "\x1b[?";
    for (int n = detail % 12; n > 0; --n) bytes += "0123456789;;"[(n * 7 + detail) % 12];
    return {bytes + "c", std::nullopt, true};
  }
  const char status = (kind & 2) != 0 ? '1' : '0';
  const int code = detail % 8;  // 7 is no shape
  std::string body = (kind & 4) != 0 && code == 0 ? "" : std::to_string(code);
  std::optional<int> shape;
  if (code <= 6) shape = code;
  return {std::string("\x1bP") + status + "$r" + body + " q\x1b\\", shape, false};
}

}  // namespace
}  // namespace boxdot

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace boxdot;
  if (size > 4096) return 0;
  fuzz::Choices in(data, size);
  TerminalReplyScanner scanner;
  std::string input;
  std::string output;
  while (!in.empty()) {
    const std::uint8_t b = in.byte();
    // 0xFF n: an answer (0xFF 0xFF is the byte itself); 0xFE n: a give-up.
    if ((b == 0xFF || b == 0xFE) && !in.empty()) {
      const std::uint8_t next = in.byte();
      if (next == b) {
        input += static_cast<char>(b);
        output += scanner.feed(static_cast<char>(b));
      } else if (b == 0xFE) {
        output += scanner.flush();
        fuzz::check(!scanner.holding(), "nothing is held after a give-up");
      } else {
        const bool wasHolding = scanner.holding();
        const std::size_t before = output.size();
        const Answer answer = answerOf(in);
        input += answer.bytes;
        for (char c : answer.bytes) output += scanner.feed(c);
        if (!wasHolding) {
          fuzz::check(output.size() == before && !scanner.holding(),
                      "an answer that comes while nothing is held is taken out whole");
          fuzz::check(!answer.shape || scanner.cursorShape() == answer.shape,
                      "the shape reported is recorded");
          fuzz::check(!answer.sentinel || scanner.sentinelSeen(), "DA1 is seen");
        }
      }
      continue;
    }
    input += static_cast<char>(b);
    output += scanner.feed(static_cast<char>(b));
  }
  output += scanner.flush();
  fuzz::check(isInputLessAnswers(input, output), "only whole answers are taken out");
  return 0;
}
