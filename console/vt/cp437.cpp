#include "console/vt/cp437.hpp"

#include <array>

namespace boxdot {
namespace {

struct Glyph {
  char32_t unicode;
  char fallback;
  AsciiGlyph::Set fallbackSet;
};

using enum AsciiGlyph::Set;

// One row a code: the glyph, then its stand-in without UTF-8. Double lines
// fall back to DEC single lines, the blocks to a blank in the foreground
// colour, letters with accents to the bare letter.
constexpr std::array<Glyph, 256> glyphs{{
    {0x0020, ' ', ascii},  //   0   blank (null)
    {0x263A, 'o', ascii},  //   1 ☺ white smiling face
    {0x263B, 'o', ascii},  //   2 ☻ black smiling face
    {0x2665, '*', ascii},  //   3 ♥ black heart suit
    {0x2666, '`', decGraphics},  //   4 ♦ black diamond suit
    {0x2663, '*', ascii},  //   5 ♣ black club suit
    {0x2660, '*', ascii},  //   6 ♠ black spade suit
    {0x2022, '*', ascii},  //   7 • bullet
    {0x25D8, '#', ascii},  //   8 ◘ inverse bullet
    {0x25CB, 'o', ascii},  //   9 ○ white circle
    {0x25D9, '#', ascii},  //  10 ◙ inverse white circle
    {0x2642, 'm', ascii},  //  11 ♂ male sign
    {0x2640, 'f', ascii},  //  12 ♀ female sign
    {0x266A, 'd', ascii},  //  13 ♪ eighth note
    {0x266B, 'd', ascii},  //  14 ♫ beamed eighth notes
    {0x263C, '*', ascii},  //  15 ☼ white sun with rays
    {0x25BA, '>', ascii},  //  16 ► black right-pointing pointer
    {0x25C4, '<', ascii},  //  17 ◄ black left-pointing pointer
    {0x2195, '|', ascii},  //  18 ↕ up down arrow
    {0x203C, '!', ascii},  //  19 ‼ double exclamation mark
    {0x00B6, 'P', ascii},  //  20 ¶ pilcrow sign
    {0x00A7, 'S', ascii},  //  21 § section sign
    {0x25AC, '_', ascii},  //  22 ▬ black rectangle
    {0x21A8, '|', ascii},  //  23 ↨ up down arrow with base
    {0x2191, '^', ascii},  //  24 ↑ upwards arrow
    {0x2193, 'v', ascii},  //  25 ↓ downwards arrow
    {0x2192, '>', ascii},  //  26 → rightwards arrow
    {0x2190, '<', ascii},  //  27 ← leftwards arrow
    {0x221F, 'L', ascii},  //  28 ∟ right angle
    {0x2194, '-', ascii},  //  29 ↔ left right arrow
    {0x25B2, '^', ascii},  //  30 ▲ black up-pointing triangle
    {0x25BC, 'v', ascii},  //  31 ▼ black down-pointing triangle
    {0x0020, ' ', ascii},  //  32   space
    {0x0021, '!', ascii},  //  33 ! exclamation mark
    {0x0022, '"', ascii},  //  34 " quotation mark
    {0x0023, '#', ascii},  //  35 # number sign
    {0x0024, '$', ascii},  //  36 $ dollar sign
    {0x0025, '%', ascii},  //  37 % percent sign
    {0x0026, '&', ascii},  //  38 & ampersand
    {0x0027, '\'', ascii},  //  39 ' apostrophe
    {0x0028, '(', ascii},  //  40 ( left parenthesis
    {0x0029, ')', ascii},  //  41 ) right parenthesis
    {0x002A, '*', ascii},  //  42 * asterisk
    {0x002B, '+', ascii},  //  43 + plus sign
    {0x002C, ',', ascii},  //  44 , comma
    {0x002D, '-', ascii},  //  45 - hyphen-minus
    {0x002E, '.', ascii},  //  46 . full stop
    {0x002F, '/', ascii},  //  47 / solidus
    {0x0030, '0', ascii},  //  48 0 digit zero
    {0x0031, '1', ascii},  //  49 1 digit one
    {0x0032, '2', ascii},  //  50 2 digit two
    {0x0033, '3', ascii},  //  51 3 digit three
    {0x0034, '4', ascii},  //  52 4 digit four
    {0x0035, '5', ascii},  //  53 5 digit five
    {0x0036, '6', ascii},  //  54 6 digit six
    {0x0037, '7', ascii},  //  55 7 digit seven
    {0x0038, '8', ascii},  //  56 8 digit eight
    {0x0039, '9', ascii},  //  57 9 digit nine
    {0x003A, ':', ascii},  //  58 : colon
    {0x003B, ';', ascii},  //  59 ; semicolon
    {0x003C, '<', ascii},  //  60 < less-than sign
    {0x003D, '=', ascii},  //  61 = equals sign
    {0x003E, '>', ascii},  //  62 > greater-than sign
    {0x003F, '?', ascii},  //  63 ? question mark
    {0x0040, '@', ascii},  //  64 @ commercial at
    {0x0041, 'A', ascii},  //  65 A latin capital letter a
    {0x0042, 'B', ascii},  //  66 B latin capital letter b
    {0x0043, 'C', ascii},  //  67 C latin capital letter c
    {0x0044, 'D', ascii},  //  68 D latin capital letter d
    {0x0045, 'E', ascii},  //  69 E latin capital letter e
    {0x0046, 'F', ascii},  //  70 F latin capital letter f
    {0x0047, 'G', ascii},  //  71 G latin capital letter g
    {0x0048, 'H', ascii},  //  72 H latin capital letter h
    {0x0049, 'I', ascii},  //  73 I latin capital letter i
    {0x004A, 'J', ascii},  //  74 J latin capital letter j
    {0x004B, 'K', ascii},  //  75 K latin capital letter k
    {0x004C, 'L', ascii},  //  76 L latin capital letter l
    {0x004D, 'M', ascii},  //  77 M latin capital letter m
    {0x004E, 'N', ascii},  //  78 N latin capital letter n
    {0x004F, 'O', ascii},  //  79 O latin capital letter o
    {0x0050, 'P', ascii},  //  80 P latin capital letter p
    {0x0051, 'Q', ascii},  //  81 Q latin capital letter q
    {0x0052, 'R', ascii},  //  82 R latin capital letter r
    {0x0053, 'S', ascii},  //  83 S latin capital letter s
    {0x0054, 'T', ascii},  //  84 T latin capital letter t
    {0x0055, 'U', ascii},  //  85 U latin capital letter u
    {0x0056, 'V', ascii},  //  86 V latin capital letter v
    {0x0057, 'W', ascii},  //  87 W latin capital letter w
    {0x0058, 'X', ascii},  //  88 X latin capital letter x
    {0x0059, 'Y', ascii},  //  89 Y latin capital letter y
    {0x005A, 'Z', ascii},  //  90 Z latin capital letter z
    {0x005B, '[', ascii},  //  91 [ left square bracket
    {0x005C, '\\', ascii},  //  92 \ reverse solidus
    {0x005D, ']', ascii},  //  93 ] right square bracket
    {0x005E, '^', ascii},  //  94 ^ circumflex accent
    {0x005F, '_', ascii},  //  95 _ low line
    {0x0060, '`', ascii},  //  96 ` grave accent
    {0x0061, 'a', ascii},  //  97 a latin small letter a
    {0x0062, 'b', ascii},  //  98 b latin small letter b
    {0x0063, 'c', ascii},  //  99 c latin small letter c
    {0x0064, 'd', ascii},  // 100 d latin small letter d
    {0x0065, 'e', ascii},  // 101 e latin small letter e
    {0x0066, 'f', ascii},  // 102 f latin small letter f
    {0x0067, 'g', ascii},  // 103 g latin small letter g
    {0x0068, 'h', ascii},  // 104 h latin small letter h
    {0x0069, 'i', ascii},  // 105 i latin small letter i
    {0x006A, 'j', ascii},  // 106 j latin small letter j
    {0x006B, 'k', ascii},  // 107 k latin small letter k
    {0x006C, 'l', ascii},  // 108 l latin small letter l
    {0x006D, 'm', ascii},  // 109 m latin small letter m
    {0x006E, 'n', ascii},  // 110 n latin small letter n
    {0x006F, 'o', ascii},  // 111 o latin small letter o
    {0x0070, 'p', ascii},  // 112 p latin small letter p
    {0x0071, 'q', ascii},  // 113 q latin small letter q
    {0x0072, 'r', ascii},  // 114 r latin small letter r
    {0x0073, 's', ascii},  // 115 s latin small letter s
    {0x0074, 't', ascii},  // 116 t latin small letter t
    {0x0075, 'u', ascii},  // 117 u latin small letter u
    {0x0076, 'v', ascii},  // 118 v latin small letter v
    {0x0077, 'w', ascii},  // 119 w latin small letter w
    {0x0078, 'x', ascii},  // 120 x latin small letter x
    {0x0079, 'y', ascii},  // 121 y latin small letter y
    {0x007A, 'z', ascii},  // 122 z latin small letter z
    {0x007B, '{', ascii},  // 123 { left curly bracket
    {0x007C, '|', ascii},  // 124 | vertical line
    {0x007D, '}', ascii},  // 125 } right curly bracket
    {0x007E, '~', ascii},  // 126 ~ tilde
    {0x2302, '^', ascii},  // 127 ⌂ house
    {0x00C7, 'C', ascii},  // 128 Ç latin capital letter c with cedilla
    {0x00FC, 'u', ascii},  // 129 ü latin small letter u with diaeresis
    {0x00E9, 'e', ascii},  // 130 é latin small letter e with acute
    {0x00E2, 'a', ascii},  // 131 â latin small letter a with circumflex
    {0x00E4, 'a', ascii},  // 132 ä latin small letter a with diaeresis
    {0x00E0, 'a', ascii},  // 133 à latin small letter a with grave
    {0x00E5, 'a', ascii},  // 134 å latin small letter a with ring above
    {0x00E7, 'c', ascii},  // 135 ç latin small letter c with cedilla
    {0x00EA, 'e', ascii},  // 136 ê latin small letter e with circumflex
    {0x00EB, 'e', ascii},  // 137 ë latin small letter e with diaeresis
    {0x00E8, 'e', ascii},  // 138 è latin small letter e with grave
    {0x00EF, 'i', ascii},  // 139 ï latin small letter i with diaeresis
    {0x00EE, 'i', ascii},  // 140 î latin small letter i with circumflex
    {0x00EC, 'i', ascii},  // 141 ì latin small letter i with grave
    {0x00C4, 'A', ascii},  // 142 Ä latin capital letter a with diaeresis
    {0x00C5, 'A', ascii},  // 143 Å latin capital letter a with ring above
    {0x00C9, 'E', ascii},  // 144 É latin capital letter e with acute
    {0x00E6, 'a', ascii},  // 145 æ latin small letter ae
    {0x00C6, 'A', ascii},  // 146 Æ latin capital letter ae
    {0x00F4, 'o', ascii},  // 147 ô latin small letter o with circumflex
    {0x00F6, 'o', ascii},  // 148 ö latin small letter o with diaeresis
    {0x00F2, 'o', ascii},  // 149 ò latin small letter o with grave
    {0x00FB, 'u', ascii},  // 150 û latin small letter u with circumflex
    {0x00F9, 'u', ascii},  // 151 ù latin small letter u with grave
    {0x00FF, 'y', ascii},  // 152 ÿ latin small letter y with diaeresis
    {0x00D6, 'O', ascii},  // 153 Ö latin capital letter o with diaeresis
    {0x00DC, 'U', ascii},  // 154 Ü latin capital letter u with diaeresis
    {0x00A2, 'c', ascii},  // 155 ¢ cent sign
    {0x00A3, '}', decGraphics},  // 156 £ pound sign
    {0x00A5, 'Y', ascii},  // 157 ¥ yen sign
    {0x20A7, 'P', ascii},  // 158 ₧ peseta sign
    {0x0192, 'f', ascii},  // 159 ƒ latin small letter f with hook
    {0x00E1, 'a', ascii},  // 160 á latin small letter a with acute
    {0x00ED, 'i', ascii},  // 161 í latin small letter i with acute
    {0x00F3, 'o', ascii},  // 162 ó latin small letter o with acute
    {0x00FA, 'u', ascii},  // 163 ú latin small letter u with acute
    {0x00F1, 'n', ascii},  // 164 ñ latin small letter n with tilde
    {0x00D1, 'N', ascii},  // 165 Ñ latin capital letter n with tilde
    {0x00AA, 'a', ascii},  // 166 ª feminine ordinal indicator
    {0x00BA, 'o', ascii},  // 167 º masculine ordinal indicator
    {0x00BF, '?', ascii},  // 168 ¿ inverted question mark
    {0x2310, '-', ascii},  // 169 ⌐ reversed not sign
    {0x00AC, '-', ascii},  // 170 ¬ not sign
    {0x00BD, '/', ascii},  // 171 ½ vulgar fraction one half
    {0x00BC, '/', ascii},  // 172 ¼ vulgar fraction one quarter
    {0x00A1, '!', ascii},  // 173 ¡ inverted exclamation mark
    {0x00AB, '<', ascii},  // 174 « left-pointing double angle quotation mark
    {0x00BB, '>', ascii},  // 175 » right-pointing double angle quotation mark
    {0x2591, 'a', decGraphics},  // 176 ░ light shade
    {0x2592, 'a', decGraphics},  // 177 ▒ medium shade
    {0x2593, 'a', decGraphics},  // 178 ▓ dark shade
    {0x2502, 'x', decGraphics},  // 179 │ box drawings light vertical
    {0x2524, 'u', decGraphics},  // 180 ┤ box drawings light vertical and left
    {0x2561, 'u', decGraphics},  // 181 ╡ box drawings vertical single and left double
    {0x2562, 'u', decGraphics},  // 182 ╢ box drawings vertical double and left single
    {0x2556, 'k', decGraphics},  // 183 ╖ box drawings down double and left single
    {0x2555, 'k', decGraphics},  // 184 ╕ box drawings down single and left double
    {0x2563, 'u', decGraphics},  // 185 ╣ box drawings double vertical and left
    {0x2551, 'x', decGraphics},  // 186 ║ box drawings double vertical
    {0x2557, 'k', decGraphics},  // 187 ╗ box drawings double down and left
    {0x255D, 'j', decGraphics},  // 188 ╝ box drawings double up and left
    {0x255C, 'j', decGraphics},  // 189 ╜ box drawings up double and left single
    {0x255B, 'j', decGraphics},  // 190 ╛ box drawings up single and left double
    {0x2510, 'k', decGraphics},  // 191 ┐ box drawings light down and left
    {0x2514, 'm', decGraphics},  // 192 └ box drawings light up and right
    {0x2534, 'v', decGraphics},  // 193 ┴ box drawings light up and horizontal
    {0x252C, 'w', decGraphics},  // 194 ┬ box drawings light down and horizontal
    {0x251C, 't', decGraphics},  // 195 ├ box drawings light vertical and right
    {0x2500, 'q', decGraphics},  // 196 ─ box drawings light horizontal
    {0x253C, 'n', decGraphics},  // 197 ┼ box drawings light vertical and horizontal
    {0x255E, 't', decGraphics},  // 198 ╞ box drawings vertical single and right double
    {0x255F, 't', decGraphics},  // 199 ╟ box drawings vertical double and right single
    {0x255A, 'm', decGraphics},  // 200 ╚ box drawings double up and right
    {0x2554, 'l', decGraphics},  // 201 ╔ box drawings double down and right
    {0x2569, 'v', decGraphics},  // 202 ╩ box drawings double up and horizontal
    {0x2566, 'w', decGraphics},  // 203 ╦ box drawings double down and horizontal
    {0x2560, 't', decGraphics},  // 204 ╠ box drawings double vertical and right
    {0x2550, 'q', decGraphics},  // 205 ═ box drawings double horizontal
    {0x256C, 'n', decGraphics},  // 206 ╬ box drawings double vertical and horizontal
    {0x2567, 'v', decGraphics},  // 207 ╧ box drawings up single and horizontal double
    {0x2568, 'v', decGraphics},  // 208 ╨ box drawings up double and horizontal single
    {0x2564, 'w', decGraphics},  // 209 ╤ box drawings down single and horizontal double
    {0x2565, 'w', decGraphics},  // 210 ╥ box drawings down double and horizontal single
    {0x2559, 'm', decGraphics},  // 211 ╙ box drawings up double and right single
    {0x2558, 'm', decGraphics},  // 212 ╘ box drawings up single and right double
    {0x2552, 'l', decGraphics},  // 213 ╒ box drawings down single and right double
    {0x2553, 'l', decGraphics},  // 214 ╓ box drawings down double and right single
    {0x256B, 'n', decGraphics},  // 215 ╫ box drawings vertical double and horizontal single
    {0x256A, 'n', decGraphics},  // 216 ╪ box drawings vertical single and horizontal double
    {0x2518, 'j', decGraphics},  // 217 ┘ box drawings light up and left
    {0x250C, 'l', decGraphics},  // 218 ┌ box drawings light down and right
    {0x2588, ' ', solid},  // 219 █ full block
    {0x2584, ' ', solid},  // 220 ▄ lower half block
    {0x258C, ' ', solid},  // 221 ▌ left half block
    {0x2590, ' ', solid},  // 222 ▐ right half block
    {0x2580, ' ', solid},  // 223 ▀ upper half block
    {0x03B1, 'a', ascii},  // 224 α greek small letter alpha
    {0x00DF, 'B', ascii},  // 225 ß latin small letter sharp s
    {0x0393, 'G', ascii},  // 226 Γ greek capital letter gamma
    {0x03C0, '{', decGraphics},  // 227 π greek small letter pi
    {0x03A3, 'S', ascii},  // 228 Σ greek capital letter sigma
    {0x03C3, 's', ascii},  // 229 σ greek small letter sigma
    {0x00B5, 'u', ascii},  // 230 µ micro sign
    {0x03C4, 't', ascii},  // 231 τ greek small letter tau
    {0x03A6, 'F', ascii},  // 232 Φ greek capital letter phi
    {0x0398, 'O', ascii},  // 233 Θ greek capital letter theta
    {0x03A9, 'O', ascii},  // 234 Ω greek capital letter omega
    {0x03B4, 'd', ascii},  // 235 δ greek small letter delta
    {0x221E, '8', ascii},  // 236 ∞ infinity
    {0x03C6, 'f', ascii},  // 237 φ greek small letter phi
    {0x03B5, 'e', ascii},  // 238 ε greek small letter epsilon
    {0x2229, 'n', ascii},  // 239 ∩ intersection
    {0x2261, '=', ascii},  // 240 ≡ identical to
    {0x00B1, 'g', decGraphics},  // 241 ± plus-minus sign
    {0x2265, 'z', decGraphics},  // 242 ≥ greater-than or equal to
    {0x2264, 'y', decGraphics},  // 243 ≤ less-than or equal to
    {0x2320, '(', ascii},  // 244 ⌠ top half integral
    {0x2321, ')', ascii},  // 245 ⌡ bottom half integral
    {0x00F7, '/', ascii},  // 246 ÷ division sign
    {0x2248, '~', ascii},  // 247 ≈ almost equal to
    {0x00B0, 'f', decGraphics},  // 248 ° degree sign
    {0x2219, '~', decGraphics},  // 249 ∙ bullet operator
    {0x00B7, '~', decGraphics},  // 250 · middle dot
    {0x221A, 'v', ascii},  // 251 √ square root
    {0x207F, 'n', ascii},  // 252 ⁿ superscript latin small letter n
    {0x00B2, '2', ascii},  // 253 ² superscript two
    {0x25A0, '#', ascii},  // 254 ■ black square
    {0x00A0, ' ', ascii},  // 255   no-break space

}};

struct Utf8Glyph {
  std::array<char, 4> bytes{};
  std::size_t length = 0;
};

constexpr Utf8Glyph encodeUtf8(char32_t c) {
  Utf8Glyph g;
  auto put = [&g](char32_t byte) { g.bytes[g.length++] = static_cast<char>(byte); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else {
    // Every glyph of the table lies in the Basic Multilingual Plane.
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return g;
}

constexpr std::array<Utf8Glyph, 256> utf8Glyphs = [] {
  std::array<Utf8Glyph, 256> table{};
  for (std::size_t i = 0; i < glyphs.size(); ++i) table[i] = encodeUtf8(glyphs[i].unicode);
  return table;
}();

// Look-alikes that keyboards and input methods produce for glyphs of the
// table: Greek beta for the sharp s, Greek mu for the micro sign, and the ohm
// and n-ary sum signs.
struct LookAlike {
  char32_t unicode;
  std::uint8_t code;
};
constexpr std::array<LookAlike, 4> lookAlikes{{
    {0x03B2, 225},  // β
    {0x03BC, 230},  // μ
    {0x2126, 234},  // Ω
    {0x2211, 228},  // ∑
}};

}  // namespace

std::string_view cp437ToUtf8(std::uint8_t code) {
  const Utf8Glyph& g = utf8Glyphs[code];
  return {g.bytes.data(), g.length};
}

std::optional<std::uint8_t> utf8ToCp437(char32_t character) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  for (std::size_t i = 0x80; i < glyphs.size(); ++i) {
    if (glyphs[i].unicode == character) return static_cast<std::uint8_t>(i);
  }
  // The glyphs that code page 437 gives to control codes.
  for (std::size_t i = 1; i < 0x20; ++i) {
    if (glyphs[i].unicode == character) return static_cast<std::uint8_t>(i);
  }
  if (character == glyphs[0x7F].unicode) return std::uint8_t{0x7F};
  for (const LookAlike& l : lookAlikes) {
    if (l.unicode == character) return l.code;
  }
  return std::nullopt;
}

AsciiGlyph cp437ToAscii(std::uint8_t code) {
  return {glyphs[code].fallback, glyphs[code].fallbackSet};
}

}  // namespace boxdot
