#pragma once
// Code page 437: the glyph of every character code, as UTF-8 and, for
// terminals whose locale is not UTF-8, as an ASCII or DEC line-drawing
// stand-in.

#include <cstdint>
#include <optional>
#include <string_view>

namespace boxdot {

// The UTF-8 of the glyph of `code`, one terminal cell wide. Code 0 shows as a
// blank and 255 as a no-break space.
std::string_view cp437ToUtf8(std::uint8_t code);

// The code whose glyph is `character`, for typed input; ASCII maps to
// itself. nullopt when code page 437 has no such glyph.
std::optional<std::uint8_t> utf8ToCp437(char32_t character);

// How a glyph is shown on a terminal without UTF-8.
struct AsciiGlyph {
  enum class Set {
    ascii,        // `byte` in the ASCII set
    decGraphics,  // `byte` in the DEC special graphics set (line drawing)
    solid,        // a blank whose background is the cell's foreground colour
  };
  char byte;
  Set set;
};
AsciiGlyph cp437ToAscii(std::uint8_t code);

}  // namespace boxdot
