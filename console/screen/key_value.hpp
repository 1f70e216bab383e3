#pragma once
// What a key poll returns: no key, the character code of a key that makes a
// character, or code 0 followed by the PC scan code of a key that makes none.

#include <cstdint>

#include "console/screen/text.hpp"

namespace boxdot {

class KeyValue {
 public:
  // No key.
  constexpr KeyValue() = default;
  static constexpr KeyValue character(std::uint8_t code) { return KeyValue(1, code, 0); }
  static constexpr KeyValue extended(std::uint8_t scanCode) { return KeyValue(2, 0, scanCode); }
  // A key written as text in the program: "y", "\r"; "" is no key.
  constexpr KeyValue(const char (&one)[2])  // NOLINT(google-explicit-constructor)
      : length_(1), code_(static_cast<std::uint8_t>(one[0])) {}
  constexpr KeyValue(const char (&)[1]) {}  // NOLINT(google-explicit-constructor)

  constexpr bool none() const { return length_ == 0; }
  constexpr bool isCharacter() const { return length_ == 1; }
  constexpr bool isExtended() const { return length_ == 2; }
  // The character code; 0 for an extended key or none.
  constexpr std::uint8_t code() const { return code_; }
  // The scan code of an extended key; 0 otherwise.
  constexpr std::uint8_t scanCode() const { return scanCode_; }
  // The key as the text of 0, 1 or 2 bytes that it stands for.
  Text text() const {
    if (none()) return {};
    if (isCharacter()) return Text(1, static_cast<char>(code_));
    return Text{'\0', static_cast<char>(scanCode_)};
  }

  friend constexpr bool operator==(const KeyValue&, const KeyValue&) = default;

 private:
  constexpr KeyValue(std::uint8_t length, std::uint8_t code, std::uint8_t scanCode)
      : length_(length), code_(code), scanCode_(scanCode) {}

  std::uint8_t length_ = 0;
  std::uint8_t code_ = 0;
  std::uint8_t scanCode_ = 0;
};

}  // namespace boxdot
