#pragma once
// What every drawn sheet must show when read back, for the tests of pages
// drawn here and of pages a printer got.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <vector>
#include <numbers>
#include <string>

#include "page/page_layout.hpp"
#include "page/testing/page_readback.hpp"

namespace boxdot::testing {

inline constexpr double dotMm = 0.8;

// Every dot round and of the one diameter, within 15%: as wide as high, and
// filling a quarter-pi of its box as a disc does, within the 20% that ten
// pixels allow (a square fills all of it).
inline void expectRoundDotsOfOneSize(const DotReading& reading, const std::string& where) {
  constexpr double discFill = std::numbers::pi / 4.0;
  for (const InkMark& dot : reading.dots) {
    EXPECT_NEAR(dot.diameter, dotMm, 0.15 * dotMm) << where;
    EXPECT_NEAR(dot.width, dotMm, 0.15 * dotMm) << where;
    EXPECT_NEAR(dot.height, dotMm, 0.15 * dotMm) << where;
    const double fill = discFill * dot.diameter * dot.diameter / (dot.width * dot.height);
    EXPECT_NEAR(fill, discFill, 0.2 * discFill) << where;
  }
}

// The pitch both ways within 1% of `pitchMm`, and the two within 1% of each
// other; every dot on an even grid.
inline void expectPitch(const DotReading& reading, double pitchMm, const std::string& where) {
  if (reading.columns > 1) {
    EXPECT_NEAR(reading.pitchAcross, pitchMm, 0.01 * pitchMm) << where;
  }
  if (reading.rows > 1) {
    EXPECT_NEAR(reading.pitchDown, pitchMm, 0.01 * pitchMm) << where;
  }
  if (reading.columns > 1 && reading.rows > 1) {
    EXPECT_NEAR(reading.pitchAcross, reading.pitchDown, 0.01 * reading.pitchDown) << where;
  }
  EXPECT_LT(reading.worstOffGrid, 0.1) << where;
}

// One page of a drawn sheet read back against the tile the layout made for
// it: its dots, round, at the pitch, the grid's middle at (middleX,
// middleY) mm. A page carries its words (and a tile its cut marks and map)
// outside the dots; without words nothing else. Gives what was read.
inline DotReading expectPageOfTile(const InkImage& page, const PageTile& tile, double pitchMm,
                                   double middleX, double middleY, const std::string& pageText,
                                   const std::string& where) {
  const DotReading reading = readDots(page, dotMm);
  EXPECT_EQ(reading.columns, tile.dots.count()) << where;
  EXPECT_EQ(reading.rows, tile.rows.count()) << where;
  expectRoundDotsOfOneSize(reading, where);
  expectPitch(reading, pitchMm, where);
  EXPECT_NEAR(reading.gridCentreX, middleX, 1.0) << where;
  EXPECT_NEAR(reading.gridCentreY, middleY, 1.0) << where;
  if (tile.label.empty()) {
    EXPECT_TRUE(reading.others.empty()) << where << ": " << reading.others.size();
    EXPECT_EQ(pageText.find_first_not_of(" \n\f"), std::string::npos) << pageText;
  } else {
    // The label, however its lines break, up to its pitch (whose last
    // decimal a printer's own margins may move) and after it.
    const auto spaced = [](const std::string& text) {
      std::string one;
      for (const char c : text) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!blank) one += c;
        else if (!one.empty() && one.back() != ' ') one += ' ';
      }
      return one;
    };
    const std::string read = spaced(pageText);
    std::size_t pitch = tile.label.find(" \u00b7 pitch ");
    if (pitch == std::string::npos) pitch = tile.label.find(", pitch ");
    const std::size_t after = tile.label.find(" mm", pitch);
    EXPECT_NE(read.find(tile.label.substr(0, pitch)), std::string::npos) << where << ": " << read;
    if (after != std::string::npos) {
      EXPECT_NE(read.find(tile.label.substr(after + 3)), std::string::npos) << where << ": " << read;
    }
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (const InkMark& dot : reading.dots) {
      left = std::min(left, dot.centreX);
      right = std::max(right, dot.centreX);
      top = std::min(top, dot.centreY);
      bottom = std::max(bottom, dot.centreY);
    }
    // Nothing among the dots: all of it at least a third of a pitch off.
    const double off = pitchMm / 3.0;
    for (const InkMark& mark : reading.others) {
      const bool outside = mark.centreX < left - off || mark.centreX > right + off ||
                           mark.centreY < top - off || mark.centreY > bottom + off;
      EXPECT_TRUE(outside) << where << ": a mark among the dots at " << mark.centreX << ", "
                           << mark.centreY;
    }
  }
  return reading;
}

// The dots read along the top row of pages and the rows down their left
// column: neighbouring pages repeat the dots where they meet, so the whole
// sheet is there once the shared ones are taken off.
class SharedEdges {
 public:
  void add(const PageTile& tile, const DotReading& reading) {
    if (tile.rows.first == 1) dotsAcross_ += reading.columns;
    if (tile.dots.first == 1) rows_ += reading.rows;
  }
  void expectWholeSheet(const PageLayout& layout, int dotsAcross, int rows) const {
    EXPECT_EQ(dotsAcross_ - (layout.pagesAcross - 1), dotsAcross);
    EXPECT_EQ(rows_ - (layout.pagesDown - 1), rows);
  }

 private:
  int dotsAcross_ = 0;
  int rows_ = 0;
};

// The dots of a page in boards: dots no farther than 1.5 pitches from a
// neighbour belong to one board.
inline std::vector<std::vector<InkMark>> boardsOf(const std::vector<InkMark>& dots,
                                                  double pitchMm) {
  std::vector<int> board(dots.size(), -1);
  int boards = 0;
  for (std::size_t start = 0; start < dots.size(); ++start) {
    if (board[start] >= 0) continue;
    std::vector<std::size_t> waiting{start};
    board[start] = boards;
    while (!waiting.empty()) {
      const std::size_t at = waiting.back();
      waiting.pop_back();
      for (std::size_t other = 0; other < dots.size(); ++other) {
        if (board[other] < 0 && std::hypot(dots[other].centreX - dots[at].centreX,
                                           dots[other].centreY - dots[at].centreY) <
                                    1.5 * pitchMm) {
          board[other] = boards;
          waiting.push_back(other);
        }
      }
    }
    ++boards;
  }
  std::vector<std::vector<InkMark>> grouped(static_cast<std::size_t>(boards));
  for (std::size_t i = 0; i < dots.size(); ++i) grouped[static_cast<std::size_t>(board[i])].push_back(dots[i]);
  return grouped;
}

// A case's name as GoogleTest takes it: its letters and digits.
inline std::string testNameOf(const char* name) {
  std::string kept;
  for (const char* p = name; *p != '\0'; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p)) != 0) kept += *p;
  }
  return kept;
}

}  // namespace boxdot::testing
