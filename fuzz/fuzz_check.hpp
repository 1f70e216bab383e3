#pragma once
// What the fuzz targets share: failing loudly on a broken invariant, and
// reading the fuzzer's bytes as a stream of small choices.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace boxdot::fuzz {

// A broken invariant: the fuzzer keeps the input that caused it.
[[noreturn]] inline void fail(std::string_view what) {
  std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void check(bool holds, std::string_view what) {
  if (!holds) fail(what);
}

// The input, taken from the front one choice at a time; 0 once it is used up.
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ == size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A number from low to high, both included.
  int pick(int low, int high) {
    const auto span = static_cast<unsigned>(high - low) + 1;
    unsigned value = byte();
    if (span > 256) value = value << 8 | byte();
    return low + static_cast<int>(value % span);
  }
  // An index below `count`, for picking from a table.
  std::size_t index(std::size_t count) {
    return static_cast<std::size_t>(pick(0, static_cast<int>(count) - 1));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace boxdot::fuzz
