#include "console/numbers/number_parse.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

constexpr int overflow = error::overflow;
constexpr int mismatch = error::typeMismatch;

// The value, or the error number raised (0 when none).
struct Outcome {
  double value = 0.0;
  int error = 0;
};

Outcome parseOutcome(const std::string& text) {
  try {
    return {parseNumber(text), 0};
  } catch (const Failure& raised) {
    return {0.0, raised.number};
  }
}

Outcome singleOutcome(double value) {
  try {
    return {static_cast<double>(toSingle(value)), 0};
  } catch (const Failure& raised) {
    return {0.0, raised.number};
  }
}

struct ParseCase {
  std::string text;
  double value;
  int error = 0;
};

TEST(ParseNumber, ReadsTextAsTheGeneralNumberReaderDoes) {
  const ParseCase cases[] = {
      // No number at the start.
      {"", 0.0},
      {"   ", 0.0},
      {"abc", 0.0},
      {"\"5", 0.0},
      {",5", 0.0},
      {"--5", 0.0},
      {"+-5", 0.0},
      // Decimal numbers; blanks inside are skipped.
      {"12abc", 12.0},
      {"-5", -5.0},
      {"+5", 5.0},
      {" \t\n7", 7.0},
      {"1 2", 12.0},
      {"1 000", 1000.0},
      {"- 5", -5.0},
      {"1\r\t2", 12.0},
      {"\r5", 5.0},
      {"1,5", 1.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"1.2.3", 1.2},
      {"007", 7.0},
      {"0.00000000000000000000000001234", 1.234e-26},
      // Exponents: E or D, either case, digits or not.
      {"1e3", 1000.0},
      {"1D3", 1000.0},
      {"1d3", 1000.0},
      {"1E+3", 1000.0},
      {"1E-3", 0.001},
      {"1 E - 3", 0.001},
      {"2.5E2x", 250.0},
      {"12E", 12.0},
      {"1E-", 1.0},
      {"E5", 0.0},
      {"1E5E3", 1e5},
      {"1E3.5", 1000.0},
      // No digits, or zeros only: +0.
      {"-", 0.0},
      {".", 0.0},
      {"-0", 0.0},
      {"-0.000E5", 0.0},
      {"0E99999", 0.0},
      // Other bases: no blanks, a sign after the prefix.
      {"&H41", 65.0},
      {"&h41", 65.0},
      {" &H41", 65.0},
      {"&HfF", 255.0},
      {"&O17", 15.0},
      {"&o17", 15.0},
      {"&17", 15.0},
      {"&18", 1.0},
      {"&H", 0.0},
      {"&", 0.0},
      {"&H 41", 0.0},
      {"&HG", 0.0},
      {"&H-41", -65.0},
      {"&O+17", 15.0},
      {"&-17", -15.0},
      {"&H-0", 0.0},
      {"&HFFFF", -1.0},
      {"&H8000", -32768.0},
      {"&H7FFF", 32767.0},
      {"&H10000", 65536.0},
      {"&HFFFFFFFF", -1.0},
      {"&H80000000", -2147483648.0},
      {"&H-FFFF", -65535.0},
      {"&H-8000", -32768.0},
      {"&O37777777777", -1.0},
      // Beyond 32 bits the low 32 bits are kept.
      {"&H100000041", 65.0},
      {"&H123456789ABCDEF0", -1698898192.0},
      // Type suffixes.
      {"2.5!", 2.5},
      {"7#", 7.0},
      {"1E3#", 1000.0},
      {"5%", 5.0},
      {"5 %", 5.0},
      {"-5%", -5.0},
      {"%", 0.0},
      {" %", 0.0},
      {"-0%", 0.0},
      {"32767%", 32767.0},
      {"-32768%", -32768.0},
      {"32768%", 0.0, mismatch},
      {"-32769%", 0.0, mismatch},
      {"70000%", 0.0, mismatch},
      {"1.5%", 0.0, mismatch},
      {"1.%", 0.0, mismatch},
      {"1E2%", 0.0, mismatch},
      {"12E%", 0.0, mismatch},
      {"-%", 0.0, mismatch},
      {"+%", 0.0, mismatch},
      {".%", 0.0, mismatch},
      {"2147483647&", 2147483647.0},
      {"-2147483648&", -2147483648.0},
      {"2147483648&", 0.0, mismatch},
      {"-2147483649&", 0.0, mismatch},
      {"1.0&", 0.0, mismatch},
      {"1D2&", 0.0, mismatch},
      {"-&", 0.0, mismatch},
      {"&H41%", 65.0},
      {"&HFFFF%", -1.0},
      {"&H-8000%", -32768.0},
      {"&H10000%", 0.0, mismatch},
      {"&H-%", 0.0},
      {"&HFFFF&", 65535.0},
      {"&H-FFFF&", -65535.0},
      {"&H7FFFFFFF&", 2147483647.0},
      {"&H-80000000&", -2147483648.0},
      {"&H80000000&", 0.0, mismatch},
      {"&HFFFFFFFF&", 0.0, mismatch},
      {"&H100000000&", 0.0, mismatch},
      {"&H-0&", 0.0},
      {"&H41@", 65.0},
      {"&HFFFFFFFF@", -1.0},
      {"1.2345@", 1.2345},
      {"-@", 0.0},
      {"@", 0.0},
      {"1.23456@", 0.0, mismatch},
      {"1.00000@", 0.0, mismatch},
      {"1E2@", 0.0, mismatch},
      {"922337203685477.5807@", 922337203685477.5807},
      {"922337203685477.5808@", 0.0, mismatch},
      {"-922337203685477.5808@", -922337203685477.5808},
      {"-922337203685477.5809@", 0.0, mismatch},
      {"9223372036854775808000@", 0.0, mismatch},
      // Range of a double: rounding past the largest is error 6; tiny
      // values go to the nearest double or 0.
      {"1E39", 1e39},
      {"1E400", 0.0, overflow},
      {"-1E400", 0.0, overflow},
      {"1E400%", 0.0, overflow},
      {"1797693134862315807E290", DBL_MAX},
      {"-1.797693134862315807E308", -DBL_MAX},
      {"1797693134862315808E290", 0.0, overflow},
      {"-1.797693134862315808E308", 0.0, overflow},
      {"1E-50", 1e-50},
      {"1E-400", 0.0},
      {"4.9406564584124654E-324", 0x1p-1074},
      {"2.4703282292062328E-324", 0x1p-1074},  // just above half of it
      {"2.4703282292062327E-324", 0.0},        // just below
      // The exponent stops growing at 32767, so no digit count overflows it.
      {"1E99999999999999999999", 0.0, overflow},
      {"1E-99999999999999999999", 0.0},
      // At most 19 significant digits: a twentieth is dropped, not rounded.
      // 1000000000000000512 * 10 is halfway between two doubles and goes to
      // the even one; the whole text, or a rounded mantissa, would go up.
      {"10000000000000005129", 10000000000000004096.0},
      {"000000000000000000000000010000000000000005129", 10000000000000004096.0},
      {"1000000000000000064.9", 1000000000000000000.0},
      // A single rounding of mantissa * 10^exponent.
      {"0.1", 0.1},
      {"123456789012345678E-20", 123456789012345678E-20},
      {"9007199254740993", 9007199254740992.0},
      {"65.00000001", 65.00000001},
  };
  for (const auto& c : cases) {
    const Outcome outcome = parseOutcome(c.text);
    EXPECT_EQ(outcome.error, c.error) << c.text;
    if (c.error == 0) {
      EXPECT_EQ(outcome.value, c.value) << c.text;
      if (c.value == 0.0) {
        EXPECT_FALSE(std::signbit(outcome.value)) << c.text;
      }
    }
  }
}

TEST(ParseNumber, LooksAtOnly128CharactersAfterTheLeadingBlanks) {
  const std::string blanks(300, ' ');
  EXPECT_EQ(parseNumber(blanks + "7"), 7.0);
  // 1 and 127 zeros fill the window; the three zeros after it are not seen.
  EXPECT_EQ(parseNumber("1" + std::string(130, '0')), 1e127);
  EXPECT_EQ(parseNumber(blanks + "1" + std::string(130, '0')), 1e127);
  // The suffix as the 128th character counts, as the 129th it does not.
  EXPECT_THROW(parseNumber("1.5" + std::string(124, ' ') + "%"), Failure);
  EXPECT_EQ(parseNumber("1.5" + std::string(125, ' ') + "%"), 1.5);
  EXPECT_EQ(parseNumber("&H" + std::string(126, '0') + "41"), 0.0);
  EXPECT_EQ(parseNumber("&H" + std::string(124, '0') + "41"), 65.0);
}

// How much of the text the number takes: what is left is what the reader
// ignores.
TEST(ReadNumber, SaysWhereTheNumberEnds) {
  const struct {
    std::string_view text;
    double value;
    std::size_t length;
  } cases[] = {
      {"12", 12, 2},         {"  12  ", 12, 6},     {"1 000x", 1000, 5},  {"12abc", 12, 2},
      {"7mm", 7, 1},         {"2.5E1x", 25, 5},     {"12#", 12, 3},       {"12 !", 12, 4},
      {"&H41x", 65, 4},      {"&O17&", 15, 5},      {"abc", 0, 0},        {"", 0, 0},
      {"1.2.3", 1.2, 3},     {"-", 0, 1},
  };
  for (const auto& c : cases) {
    const NumberReading reading = readNumber(c.text);
    EXPECT_EQ(reading.value, c.value) << c.text;
    EXPECT_EQ(reading.length, c.length) << c.text;
  }
}

// Texts strtod reads the same way: at most 19 significant digits, no blanks.
TEST(ParseNumber, RoundsOnceLikeACorrectlyRoundedReader) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(1, 19);
  std::uniform_int_distribution<int> exponent(-340, 320);
  for (int i = 0; i < 20000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    const int digits = length(random);
    const int point = std::uniform_int_distribution<int>(0, digits)(random);
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    text += "E" + std::to_string(exponent(random));
    const double expected = std::strtod(text.c_str(), nullptr);
    const Outcome outcome = parseOutcome(text);
    if (std::isinf(expected)) {
      EXPECT_EQ(outcome.error, overflow) << text;
    } else {
      EXPECT_EQ(outcome.error, 0) << text;
      EXPECT_EQ(outcome.value, expected) << text;
    }
  }
}

TEST(ParseNumber, RandomBytesGiveAValueOrError6Or13) {
  std::mt19937 random(42);
  const std::string alphabet = "0123456789+-.eEdDhHoO&%!#@ \t\r\n,\"";
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 300);
  for (int i = 0; i < 50000; ++i) {
    std::string text(length(random), '\0');
    for (auto& c : text) {
      c = static_cast<char>(random() % 4 == 0 ? byte(random) : alphabet[pick(random)]);
    }
    try {
      EXPECT_TRUE(std::isfinite(parseNumber(text))) << text;
    } catch (const Failure& raised) {
      EXPECT_TRUE(raised.number == error::overflow || raised.number == error::typeMismatch)
          << text;
    }
  }
}

TEST(ToSingle, RoundsToNearestEvenAndOverflowsAtTheHalfwayPoint) {
  const double threshold = 0x1.ffffffp127;  // halfway from the largest single to 2^128
  const struct {
    double value;
    double single;
    int error = 0;
  } cases[] = {
      {65.00000001, 65.0},
      {3.4e38, static_cast<double>(3.4e38f)},
      {std::nextafter(threshold, 0.0), FLT_MAX},
      {-std::nextafter(threshold, 0.0), -FLT_MAX},
      {threshold, 0.0, overflow},
      {-threshold, 0.0, overflow},
      {1e39, 0.0, overflow},
      {HUGE_VAL, 0.0, overflow},
      {1.0 + 0x1p-24, 1.0},             // a tie goes to the even single
      {1.0 + 3 * 0x1p-24, 1.0 + 0x1p-22},
      {1e-50, 0.0},
      {0x1p-150, 0.0},                  // a tie with 0 goes to 0
      {0x1.0000000000001p-150, 0x1p-149},
      {0x1.4p-148, 0x1p-148},           // 2.5 tiny steps: to 2, the even one
  };
  for (const auto& c : cases) {
    const Outcome outcome = singleOutcome(c.value);
    EXPECT_EQ(outcome.error, c.error) << std::hexfloat << c.value;
    if (c.error == 0) {
      EXPECT_EQ(outcome.value, c.single) << std::hexfloat << c.value;
    }
  }
}

TEST(ToSingle, StoresTypedNumbersAsThePromptsDo) {
  EXPECT_EQ(toSingle(parseNumber("65.00000001")), 65.0f);
  EXPECT_EQ(toSingle(parseNumber("3.4E38")), 3.4e38f);
  EXPECT_EQ(toSingle(parseNumber("1E-50")), 0.0f);
  EXPECT_EQ(toSingle(parseNumber("3.4028235677973362E38")), FLT_MAX);
  for (const char* text : {"1E39", "4E38", "-4E38", "3.4028235677973366E38"}) {
    const double parsed = parseNumber(text);
    try {
      toSingle(parsed);
      ADD_FAILURE() << text << " was stored";
    } catch (const Failure& raised) {
      EXPECT_EQ(raised.number, error::overflow) << text;
    }
  }
}

}  // namespace
}  // namespace boxdot
