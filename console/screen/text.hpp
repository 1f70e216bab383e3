#pragma once
// Texts: byte strings of code page 437 characters, 0 to 32,767 long.

#include <cstdint>
#include <string>

namespace boxdot {

using Text = std::string;

inline constexpr std::size_t maxTextLength = 32767;

// A text of `count` copies of the character `code`.
Text repeatChar(long count, long code);
// The one-character text of `code`.
Text charFromCode(long code);
// The first text followed by the second.
Text joinText(const Text& first, const Text& second);

enum class Order { less, equal, greater };
// Byte by byte as unsigned codes; a text that begins the other is less.
Order compareText(const Text& first, const Text& second);

}  // namespace boxdot
