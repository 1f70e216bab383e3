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

namespace boxdot {
namespace {

// An outline holds every glyph of its word, however far it reaches: a
// heading's last letters are as much its own as its first.
TEST(PageText, OutlineReachesTheWordsWholeAdvance) {
  for (const double size : {8.0, 12.0, 30.0}) {
    PlacedWord word{"A long title for the club night, round two", size};
    word.advance = pageText().measure(word.text, size).advance;
    const std::string outline = pageText().outline(word);
    double farthest = 0.0;
    // "M x y", "L x y", "C x y x y x y": every other number is an x.
    bool isX = true;
    for (std::size_t at = 0; at < outline.size();) {
      const std::size_t start = outline.find_first_of("-0123456789", at);
      if (start == std::string::npos) break;
      std::size_t end = outline.find_first_not_of("-0123456789.", start);
      if (end == std::string::npos) end = outline.size();
      if (outline.find_first_of("MLCZ", at) < start) isX = true;
      if (isX) farthest = std::max(farthest, std::stod(outline.substr(start, end - start)));
      isX = !isX;
      at = end;
    }
    EXPECT_GT(farthest, 0.95 * word.advance) << size;
    EXPECT_LE(farthest, word.advance) << size;
  }
}

}  // namespace
}  // namespace boxdot
