#include "console/numbers/number_text.hpp"
#include "console/testing/grid_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace boxdot {
namespace {

using boxdot::testing::rowText;

struct TextCase {
  float value;
  const char* text;
};

TEST(FormatNumber, ShowsTheTableValues) {
  const TextCase cases[] = {
      {0.0f, " 0"},
      {1.0f, " 1"},
      {76.0f, " 76"},
      {131.0f, " 131"},
      {196.0f, " 196"},
      {8.5f, " 8.5"},
      {26.5f, " 26.5"},
      {-14.0f, "-14"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {0.05f, " .05"},
      {2.0f / 3.0f, " .6666667"},
      {1234567.0f, " 1234567"},
      {9999999.0f, " 9999999"},
      {-9999999.0f, "-9999999"},
      {1000000.5f, " 1000001"},
      {12345678.0f, " 1.234568E+07"},
      {10000000.0f, " 1E+07"},
      {1000000.0f, " 1000000"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {0.00000001f, " 1E-08"},
      {0.01234567f, " 1.234567E-02"},
      {123456.7f, " 123456.7"},
      {3.14159265f, " 3.141593"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

TEST(FormatNumber, RoundsByTheEighthDigitOfTheSixteen) {
  const TextCase cases[] = {
      {-0.0f, " 0"},
      // Exact halves go up, not to even.
      {1000002.5f, " 1000003"},
      {-1000000.5f, "-1000001"},
      // 0.0000099999997473787516...: all seven digits carry, one decade up,
      // and the shorter text stays in the plain form.
      {1e-5f, " .00001"},
      // 1.000000011686097423080354928970337...E-07: the ninth digit does not
      // reach the seventh.
      {1e-7f, " .0000001"},
      // 1.004845499992370605...: eighth digit 4, then 9s; rounding digit by
      // digit from the sixteenth would wrongly give 1.004846.
      {1.00484549999237060546875f, " 1.004845"},
      // The largest and the smallest single.
      {3.40282347e38f, " 3.402823E+38"},
      {-1.17549435e-38f, "-1.175494E-38"},
      {1.40129846e-45f, " 1.401298E-45"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

// ---- An independent reference: exact decimal by big-integer arithmetic ----

// Nonnegative integer in base 10^9 limbs, least significant first.
struct BigDecimal {
  std::vector<std::uint32_t> limbs{0};
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % 1000000000u);
      carry = product / 1000000000u;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  std::string digits() const {
    std::string text = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
      const std::string part = std::to_string(limbs[i]);
      text += std::string(9 - part.size(), '0') + part;
    }
    return text;
  }
};

struct Expected {
  std::string digits;  // 1 to 7 significant digits, no trailing zero
  int p;               // digits before the point
};

// The float as m * 2^e made exact in decimal, then the two roundings done
// on integers: 17 digits to 16, then 16 to 7 by the eighth digit.
Expected referenceDigits(float magnitude) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const auto biased = static_cast<int>(bits >> 23);
  std::uint32_t m = bits & 0x7fffffu;
  int e = -149;
  if (biased != 0) {
    m |= 0x800000u;
    e = biased - 150;
  }
  BigDecimal n;
  n.limbs[0] = m;
  for (int i = 0; i < (e >= 0 ? e : -e); ++i) n.multiply(e >= 0 ? 2 : 5);
  std::string all = n.digits();
  int p = static_cast<int>(all.size()) - (e >= 0 ? 0 : -e);
  all.resize(std::max<std::size_t>(all.size(), 17), '0');
  std::uint64_t first17 = std::stoull(all.substr(0, 17));
  std::uint64_t sixteen = (first17 + 5) / 10;
  if (sixteen == 10000000000000000u) {
    sixteen = 1000000000000000u;
    ++p;
  }
  std::uint64_t seven = (sixteen / 100000000 + 5) / 10;
  if (seven == 10000000u) {
    seven = 1000000u;
    ++p;
  }
  std::string digits = std::to_string(seven);
  while (digits.back() == '0') digits.pop_back();
  return {digits, p};
}

// Reads digits and point position back out of a layout, checking its shape.
Expected readLayout(const std::string& layout, bool& exponentForm) {
  static const std::regex exponentShape(R"(([1-9])(?:\.([0-9]*[1-9]))?E([+-])([0-9]{2}))");
  static const std::regex belowOne(R"(\.(0*)([1-9][0-9]*))");
  static const std::regex whole(R"([1-9][0-9]*)");
  static const std::regex mixed(R"(([1-9][0-9]*)\.([0-9]*[1-9]))");
  std::smatch part;
  exponentForm = false;
  if (std::regex_match(layout, part, exponentShape)) {
    exponentForm = true;
    const int exponent = std::stoi(part[4].str()) * (part[3] == "-" ? -1 : 1);
    return {part[1].str() + part[2].str(), exponent + 1};
  }
  if (std::regex_match(layout, part, belowOne)) {
    return {part[2].str(), -static_cast<int>(part[1].length())};
  }
  if (std::regex_match(layout, part, whole)) {
    std::string digits = layout;
    while (digits.back() == '0') digits.pop_back();
    return {digits, static_cast<int>(layout.size())};
  }
  if (std::regex_match(layout, part, mixed)) {
    return {part[1].str() + part[2].str(), static_cast<int>(part[1].length())};
  }
  ADD_FAILURE() << "no layout shape: " << layout;
  return {"", 0};
}

void expectMatchesReference(float value) {
  const Text text = formatNumber(value);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text[0], std::signbit(value) ? '-' : ' ') << text;
  const Expected expected = referenceDigits(std::fabs(value));
  bool exponentForm = false;
  const Expected shown = readLayout(text.substr(1), exponentForm);
  EXPECT_EQ(shown.digits, expected.digits) << std::hexfloat << value << " " << text;
  EXPECT_EQ(shown.p, expected.p) << std::hexfloat << value << " " << text;
  const int n = static_cast<int>(expected.digits.size());
  EXPECT_EQ(exponentForm, expected.p > 7 || expected.p - n < -7) << text;
  EXPECT_LE(text.size(), 14u);
}

TEST(FormatNumber, MatchesExactArithmeticOverEveryMagnitude) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::uint32_t> mantissa(0, 0x7fffff);
  std::uniform_int_distribution<std::uint32_t> exponent(0, 254);  // 0: subnormal
  std::uniform_int_distribution<std::uint32_t> sign(0, 1);
  for (int i = 0; i < 100000; ++i) {
    const std::uint32_t bits = (sign(random) << 31) | (exponent(random) << 23) | mantissa(random);
    const auto value = std::bit_cast<float>(bits);
    if (value == 0.0f) continue;
    expectMatchesReference(value);
    if (HasFailure()) return;
  }
  // The neighbourhoods of powers of ten, where the carries and the layout
  // boundaries lie.
  for (float decade = 1e-38f; decade < 1e38f; decade *= 10.0f) {
    float value = decade;
    for (int step = 0; step < 40; ++step) value = std::nextafter(value, 0.0f);
    for (int step = 0; step < 80; ++step, value = std::nextafter(value, HUGE_VALF)) {
      expectMatchesReference(value);
    }
    if (HasFailure()) return;
  }
}

// ---- The number item on the screen ----

TEST(PrintNumber, WritesTheItemWithItsTrailingBlank) {
  ConsoleState screen;
  screen.clearScreen();
  screen.moveCursor(15, 12);
  screen.printText("Your pig pens will be ", false);
  printNumber(screen, 61.0f, false);
  screen.printText(" characters wide.", true);
  EXPECT_EQ(rowText(screen, 15, 12, 54), "Your pig pens will be  61  characters wide.");
  EXPECT_EQ(screen.cursorRow(), 16);
  EXPECT_EQ(screen.cursorColumn(), 1);

  screen.moveCursor(3, 22);
  screen.setColours(15, 4);
  printNumber(screen, -14.0f, true);
  EXPECT_EQ(rowText(screen, 3, 22, 25), "-14 ");
  EXPECT_EQ(screen.cell(3, 25).attribute, 0x4f);  // the blank, too, in the colours
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(PrintNumber, MovesWholeToTheNextRowWhenItWouldPassColumn80) {
  ConsoleState screen;
  screen.clearScreen();
  screen.moveCursor(5, 77);
  printNumber(screen, 131.0f, false);  // " 131 " needs columns 77 to 81
  EXPECT_EQ(rowText(screen, 5, 77, 80), "    ");
  EXPECT_EQ(rowText(screen, 6, 1, 5), " 131 ");
  EXPECT_EQ(screen.cursorColumn(), 6);

  screen.moveCursor(8, 76);
  printNumber(screen, 131.0f, false);  // exactly fits
  EXPECT_EQ(rowText(screen, 8, 76, 80), " 131 ");
  EXPECT_EQ(screen.cursorRow(), 8);
}

}  // namespace
}  // namespace boxdot
