#pragma once
// The words a sheet may carry besides its boards: a heading of the user's
// own and the rules of the game, for the text and the pages alike.

#include <string>
#include <string_view>
#include <vector>

namespace boxdot {

// The rules in a few plain sentences, printable ASCII so that every
// printer takes them.
inline constexpr std::string_view rulesText =
    "How to play: take turns to join two neighbouring dots with a line, across or "
    "down. Whoever closes a box writes an initial in it and moves again. When no "
    "line is left to draw, the player with the most boxes wins.";

// `text` broken between words into lines no wider than `fits` says, each
// line as long as it may be; a word wider than a line alone stands alone.
template <typename Fits>
std::vector<std::string> wrappedLines(std::string_view text, Fits fits) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t blank = text.find(' ', from);
    const std::string_view word = text.substr(from, blank - from);
    from = blank == std::string_view::npos ? text.size() : blank + 1;
    if (word.empty()) continue;
    const std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (!line.empty() && !fits(longer)) {
      lines.push_back(line);
      line = std::string(word);
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The rules as a text sheet prints them: lines of at most `columns`.
std::vector<std::string> rulesLines(int columns);

}  // namespace boxdot
