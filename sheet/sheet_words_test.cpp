#include "sheet/sheet_words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace boxdot {
namespace {

// Broken between words, each line as long as it may be; a word longer
// than a line stands alone on one.
TEST(SheetWords, LinesBrokenBetweenWords) {
  const auto within = [](std::size_t columns) {
    return [columns](const std::string& line) { return line.size() <= columns; };
  };
  const struct {
    const char* text;
    std::size_t columns;
    std::vector<std::string> lines;
  } cases[] = {
      {"join two dots", 80, {"join two dots"}},
      {"join two dots", 8, {"join two", "dots"}},
      {"join two dots", 3, {"join", "two", "dots"}},
      {"  join   two ", 80, {"join two"}},
      {"", 80, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrappedLines(c.text, within(c.columns)), c.lines) << c.text;
  for (const int columns : {40, 61, 80}) {
    std::string joined;
    for (const std::string& line : rulesLines(columns)) {
      EXPECT_LE(static_cast<int>(line.size()), columns) << line;
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, rulesText);
  }
}

}  // namespace
}  // namespace boxdot
