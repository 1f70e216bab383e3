/*
 * Breaks the rules text between words, counting one column for each character.
 */
#include "sheet/sheet_words.hpp"

namespace boxdot {

std::vector<std::string> rulesLines(int columns) {
  return wrappedLines(rulesText, [columns](const std::string& line) {
    return static_cast<int>(line.size()) <= columns;
  });
}

}  // namespace boxdot
