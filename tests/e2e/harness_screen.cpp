// The screen compared with what a test expects, and the UTF-8 it is read in.

#include <array>
#include <sstream>
#include <string>

#include "tests/e2e/harness.hpp"
#include "tests/e2e/harness_internal.hpp"

namespace boxdot::e2e {

namespace {

// ANSI colour order (SGR 30-37) to the PC's (blue is bit 0, red bit 2).
constexpr std::array<int, 8> pcFromAnsi{0, 4, 2, 6, 1, 5, 3, 7};

// The palette's initialisers rely on this field order. Plain ints compare with libvterm's byte
// channels without a cast.
struct Rgb {
  int red, green, blue;
};
// The PC text palette, for terminals driven with 24-bit colour.
constexpr std::array<Rgb, 16> pcPalette{{{0, 0, 0},
                                         {0, 0, 170},
                                         {0, 170, 0},
                                         {0, 170, 170},
                                         {170, 0, 0},
                                         {170, 0, 170},
                                         {170, 85, 0},
                                         {170, 170, 170},
                                         {85, 85, 85},
                                         {85, 85, 255},
                                         {85, 255, 85},
                                         {85, 255, 255},
                                         {255, 85, 85},
                                         {255, 85, 255},
                                         {255, 255, 85},
                                         {255, 255, 255}}};

}  // namespace

int pcColour(const VTermColor& colour, bool isDefault) {
  // Tested before the value, so a default colour that happens to equal a palette entry still
  // counts as the default.
  if (isDefault) return defaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    const int index = colour.indexed.idx;
    // The low three bits swap red and blue, and the bright half keeps its offset of 8: index 12
    // gives 12 % 8 = 4, which maps to 1, plus 8 is 9, bright blue.
    if (index < 16) return pcFromAnsi[static_cast<std::size_t>(index % 8)] + (index >= 8 ? 8 : 0);
    return otherColour;
  }
  // Only an exact match of all three channels counts, and the position in the palette is the
  // colour number: 170, 85, 0 gives 6. A near shade falls through to otherColour.
  for (std::size_t i = 0; i < pcPalette.size(); ++i) {
    if (pcPalette[i].red == colour.rgb.red && pcPalette[i].green == colour.rgb.green &&
        pcPalette[i].blue == colour.rgb.blue) {
      return static_cast<int>(i);
    }
  }
  return otherColour;
}

// The lead byte carries the top bits and each following byte six more: U+2500 becomes E2 94 80.
// `c` must be a valid code point, as its range is not checked here.
void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::vector<std::string> splitUtf8(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut short by the end of the text gives up its lead byte alone, and the bytes
    // after it are then taken in turn.
    if (i + length > text.size()) length = 1;
    out.emplace_back(text.substr(i, length));
    i += length;
  }
  return out;
}

::testing::AssertionResult screenIs(const Session& session,
                                    const std::vector<std::string>& rows) {
  std::ostringstream differences;
  bool same = true;
  // Screen rows count from 1 and `rows` from 0. A screen row past the end of `rows` is expected to
  // be blank.
  for (int r = 1; r <= session.rows(); ++r) {
    const std::size_t index = static_cast<std::size_t>(r - 1);
    std::vector<std::string> wanted =
        splitUtf8(index < rows.size() ? std::string_view(rows[index]) : std::string_view());
    // Checked before the resize below, which would cut the surplus off and let the row pass.
    if (static_cast<int>(wanted.size()) > session.columns()) {
      same = false;
      differences << "row " << r << ": expected text is wider than the screen\n";
      continue;
    }
    // Padding with blanks makes leftover text to the right of the expected text a difference too.
    wanted.resize(static_cast<std::size_t>(session.columns()), " ");
    // Columns start at 1, so 0 can stand for no difference.
    int firstDifference = 0;
    for (int c = 1; c <= session.columns(); ++c) {
      if (session.cell(r, c).glyph != wanted[static_cast<std::size_t>(c - 1)]) {
        firstDifference = c;
        break;
      }
    }
    if (firstDifference == 0) continue;
    same = false;
    std::string expected;
    for (const auto& g : wanted) expected += g;
    differences << "row " << r << ", from column " << firstDifference << ":\n  expected |"
                << expected << "|\n  actual   |" << session.rowText(r) << "|\n";
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen differs:\n" << differences.str();
}

::testing::AssertionResult attributesAre(const Session& session, int topRow, int leftColumn,
                                         const std::vector<std::string>& expected) {
  std::ostringstream differences;
  bool same = true;
  // String i describes row topRow + i, with one blank-separated token per cell from leftColumn on.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::istringstream cells(expected[i]);
    std::string token;
    int column = leftColumn;
    const int row = topRow + static_cast<int>(i);
    while (cells >> token) {
      if (token != "--") {
        // Tokens are hexadecimal, so "1F" is 31; std::stoi throws on a token that does not start
        // with a number.
        const int wanted = std::stoi(token, nullptr, 16);
        const ScreenCell actual = session.cell(row, column);
        if (actual.attribute() != wanted) {
          same = false;
          differences << "(" << row << ", " << column << ") '" << actual.glyph << "': expected "
                      << token << ", actual fg " << actual.fg << " bg " << actual.bg
                      << (actual.blink ? " blink" : "") << "\n";
        }
      }
      // Outside the test for "--", since a skipped cell still takes up its column.
      ++column;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the colours differ:\n" << differences.str();
}

}  // namespace boxdot::e2e
