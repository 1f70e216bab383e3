#include "console/vt/cp437.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

namespace boxdot {
namespace {

TEST(Cp437, GlyphsOfTheScreensAndTheControlCodes) {
  // Codes are int so that a failure prints a number, not a character. The glyph of 255 is written
  // as an escape because it looks like a space.
  const std::pair<int, std::string_view> cases[] = {
      {0, " "},   {1, "☺"},   {2, "☻"},   {3, "♥"},   {13, "♪"},  {27, "←"},  {31, "▼"},
      {32, " "},  {65, "A"},  {126, "~"}, {127, "⌂"}, {128, "Ç"}, {130, "é"}, {156, "£"},
      {176, "░"}, {179, "│"}, {186, "║"}, {187, "╗"}, {188, "╝"}, {200, "╚"}, {201, "╔"},
      {205, "═"}, {219, "█"}, {220, "▄"}, {223, "▀"}, {224, "α"}, {225, "ß"}, {227, "π"},
      {230, "µ"}, {248, "°"}, {250, "·"}, {254, "■"}, {255, "\u00a0"},
  };
  for (const auto& [code, glyph] : cases) {
    EXPECT_EQ(cp437ToUtf8(static_cast<std::uint8_t>(code)), glyph) << code;
  }
}

TEST(Cp437, EveryGlyphIsOneCellWideAndMapsBack) {
  const char* saved = std::setlocale(LC_CTYPE, nullptr);
  // Copied because a later setlocale call may overwrite the string that saved points to.
  const std::string previous = saved ? saved : "C";
  // mbrtowc and wcwidth both follow LC_CTYPE, so the test needs a UTF-8 locale and stops here if
  // the system lacks it.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code) {
    const std::string_view glyph = cp437ToUtf8(static_cast<std::uint8_t>(code));
    std::mbstate_t state{};
    wchar_t wide = 0;
    // Consuming the full length shows that the glyph is exactly one character. Code 0 passes
    // because its glyph is a space; a NUL would return 0.
    ASSERT_EQ(std::mbrtowc(&wide, glyph.data(), glyph.size(), &state), glyph.size()) << code;
    // The way back finds the first match, so the check after this one also fails if two codes from
    // 1 up share a glyph.
    EXPECT_EQ(wcwidth(wide), 1) << code;
    // Code 0 shows as the blank, which types as 32.
    EXPECT_EQ(utf8ToCp437(static_cast<char32_t>(wide)), code == 0 ? 32 : code) << code;
  }
  std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(Cp437, TypedCharactersWithoutAGlyphHaveNoCode) {
  EXPECT_EQ(utf8ToCp437(U'€'), std::nullopt);
  EXPECT_EQ(utf8ToCp437(U'ł'), std::nullopt);
  EXPECT_EQ(utf8ToCp437(U'😀'), std::nullopt);
  // The table itself has ß at 225, so β is found among the look-alikes, after the table search
  // fails.
  EXPECT_EQ(utf8ToCp437(U'β'), 225) << "beta is typed for the sharp s";
  // Characters below 0x80 return unchanged, so a tab stays 9 although code 9 shows as ○.
  EXPECT_EQ(utf8ToCp437(U'\t'), 9);
}

TEST(Cp437, AsciiStandInsKeepBoxesAndLettersReadable) {
  using Set = AsciiGlyph::Set;
  const std::tuple<int, char, Set> cases[] = {
      {65, 'A', Set::ascii},         {130, 'e', Set::ascii},        {154, 'U', Set::ascii},
      {0, ' ', Set::ascii},          {255, ' ', Set::ascii},        {205, 'q', Set::decGraphics},
      {186, 'x', Set::decGraphics},  {201, 'l', Set::decGraphics},  {187, 'k', Set::decGraphics},
      {200, 'm', Set::decGraphics},  {188, 'j', Set::decGraphics},  {206, 'n', Set::decGraphics},
      {196, 'q', Set::decGraphics},  {177, 'a', Set::decGraphics},  {248, 'f', Set::decGraphics},
      {219, ' ', Set::solid},        {221, ' ', Set::solid},        {24, '^', Set::ascii},
  };
  for (const auto& [code, byte, set] : cases) {
    const AsciiGlyph g = cp437ToAscii(static_cast<std::uint8_t>(code));
    EXPECT_EQ(g.byte, byte) << code;
    EXPECT_EQ(g.set, set) << code;
  }
  for (int code = 0; code < 256; ++code) {
    const AsciiGlyph g = cp437ToAscii(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(g.byte >= 0x20 && g.byte < 0x7F) << "printable ASCII for " << code;
  }
}

}  // namespace
}  // namespace boxdot
