// The pages' words as Pango sets them.

#include "page/page_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "page/page_drawing.hpp"

namespace boxdot {
namespace {

TEST(PageText, AMissingFontFileIsNamedInTheError) {
  try {
    PageText text("/nonexistent/boxdot/DejaVuSans.ttf");
    FAIL() << "a face from a file that is not there";
  } catch (const Failure& failure) {
    // Its own error and words, never a want of memory.
    EXPECT_EQ(failure.number, error::deviceIoError);
    EXPECT_EQ(failure.cause, Cause::missingFont);
    EXPECT_EQ(failure.where, "/nonexistent/boxdot/DejaVuSans.ttf");
    EXPECT_NE(failure.words.find("/nonexistent/boxdot/DejaVuSans.ttf"), std::string::npos)
        << failure.words;
  }
  // A file that is no font either.
  EXPECT_THROW(PageText("/etc/hostname"), Failure);
}

// DejaVu Sans gives each digit 1303 of its 2048 units, and "W" 2025: the
// face's own advances, unhinted, in proportion to the size.
TEST(PageText, WidthsAreTheFacesOwnAdvances) {
  const PageText& text = pageText();
  EXPECT_NEAR(text.measure("0", 2048.0).advance, 1303.0, 0.5);
  EXPECT_NEAR(text.measure("00", 8.0).advance, 2.0 * 1303.0 * 8.0 / 2048.0, 1e-3);
  EXPECT_NEAR(text.measure("W", 2048.0).advance, 2025.0, 0.5);
  EXPECT_EQ(text.measure("", 8.0).advance, 0.0);
  // A digit's ink stands 0.729 of the size over its baseline.
  EXPECT_NEAR(text.measure("1", 10.0).inkAbove, 7.29, 0.05);
}

// Characters some installed font has are set; one that none has is named.
TEST(PageText, ACharacterNoFontHasIsNamed) {
  const PageText& text = pageText();
  for (const char* covered : {"Zoë", "Ζωή", "Жанна", "עברית", "عربي", "e\u0301", "李雷"}) {
    EXPECT_EQ(text.missingCharacter(covered), std::nullopt) << covered;
    EXPECT_GT(text.measure(covered, 8.0).advance, 0.0) << covered;
  }
  // A character of the last private use plane, which no Debian font fills.
  EXPECT_EQ(text.missingCharacter("Ann\U0010FFFD"),
            std::optional<std::string>("no installed font has the character U+10FFFD \"\U0010FFFD\""));
  EXPECT_THROW(text.measure("Ann\U0010FFFD", 8.0), Failure);
}

}  // namespace
}  // namespace boxdot
