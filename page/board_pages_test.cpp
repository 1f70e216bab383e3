// Several boards on one page, and sheets at a pitch of the user's choosing:
// the layout's arithmetic, then the drawn page read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "page/page_text.hpp"
#include "page/page_drawing.hpp"
#include "page/svg_drawing.hpp"
#include "page/page_layout.hpp"
#include "page/testing/dot_checks.hpp"
#include "page/testing/page_readback.hpp"
#include "page/testing/sample_sheets.hpp"

namespace boxdot {
namespace {

using testing::a4;
using testing::a4Landscape;
using testing::letter;
using testing::sampleSheet;

using testing::dotMm;

struct BoardsCase {
  const char* what;
  SheetGrid grid;
  Paper paper;
  BoardPage boards;
  DotSpacing pitch = {};  // asked for; else the natural one
};

// A pitch and the dots' diameter, in mm.
DotSpacing spacing(double pitchMm, double diameterMm) {
  DotSpacing asked = Points{mmToPoints(pitchMm)};
  asked.dot = Points{mmToPoints(diameterMm)};
  return asked;
}

// Inside the printable area, in a grid of slots boardSpacingPitches apart,
// centred, each score line under its board.
void expectBoardsOnOnePage(const BoardsCase& c, const PageLayout& layout) {
  ASSERT_EQ(layout.pages.size(), 1u) << c.what;
  const std::vector<PageTile>& tiles = layout.pages[0].tiles;
  ASSERT_EQ(static_cast<int>(tiles.size()), c.boards.boards) << c.what;
  const double width = c.paper.size.width.value;
  const double height = c.paper.size.height.value;
  double left = width, right = 0.0, top = height, bottom = 0.0;
  const double boardWidth = (c.grid.dotsAcross - 1) * layout.pitch;
  const double boardHeight = (c.grid.rows - 1) * layout.pitch;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const PageTile& tile = tiles[i];
    EXPECT_EQ(tile.dots, (GridSpan{1, c.grid.dotsAcross})) << c.what;
    EXPECT_EQ(tile.rows, (GridSpan{1, c.grid.rows})) << c.what;
    left = std::min({left, tile.firstDotX - layout.dot / 2, c.boards.score ? tile.scoreX : left});
    top = std::min(top, tile.firstDotY - layout.dot / 2);
    right = std::max({right, tile.firstDotX + boardWidth + layout.dot / 2,
                      tile.scoreX + tile.scoreWidth});
    bottom = std::max({bottom, tile.firstDotY + boardHeight + layout.dot / 2,
                       tile.scoreBaseline + 2.0});
    EXPECT_EQ(tile.scoreLine.empty(), !c.boards.score) << c.what;
    if (c.boards.score) {
      // The board in the middle of its slot, the score line across it.
      EXPECT_NEAR(tile.firstDotX - layout.dot / 2 - tile.scoreX,
                  (tile.scoreWidth - boardWidth - layout.dot) / 2, 1e-9)
          << c.what;
      EXPECT_GT(tile.scoreBaseline, tile.firstDotY + boardHeight + scoreFontSize) << c.what;
    }
    // From every board before it, at least boardSpacingPitches one way.
    for (std::size_t j = 0; j < i; ++j) {
      const PageTile& other = tiles[j];
      const double apartX = std::abs(tile.firstDotX - other.firstDotX);
      const double apartY = std::abs(tile.firstDotY - other.firstDotY);
      const bool besides = apartX >= boardWidth + boardSpacingPitches * layout.pitch - 1e-9;
      const bool below = apartY >= boardHeight + boardSpacingPitches * layout.pitch - 1e-9;
      EXPECT_TRUE(besides || below) << c.what << ": boards " << j + 1 << " and " << i + 1;
    }
  }
  const double marginLeft = c.paper.margins.left.value;
  const double marginRight = c.paper.margins.right.value;
  EXPECT_GE(left, marginLeft - 1e-9) << c.what;
  EXPECT_LE(right, width - marginRight + 1e-9) << c.what;
  EXPECT_GE(top, c.paper.margins.top.value - 1e-9) << c.what;
  EXPECT_LE(bottom, height - c.paper.margins.bottom.value + 3.0) << c.what;
  EXPECT_NEAR(left - marginLeft, width - marginRight - right, 1.0) << c.what;
}

TEST(BoardLayout, AtTheNaturalPitchWhenTheyFitElseTheLargestThatDoes) {
  const BoardsCase cases[] = {
      {"6 of 6x6 big, score", sampleSheet(6, 6, bigPenPattern), a4, {6, true, {}}},
      {"6 of 4x4 small", sampleSheet(4, 4, smallPenPattern), letter, {6, false, {}}},
      // Narrower than its score line.
      {"6 of 4x4 small, score", sampleSheet(4, 4, smallPenPattern), letter, {6, true, {}}},
      {"12 of 9x9 big, score", sampleSheet(9, 9, bigPenPattern), a4, {12, true, {}}},
      {"12 of 9x9 small, landscape", sampleSheet(9, 9, smallPenPattern), a4Landscape,
       {12, false, {}}},
      {"1 of 20x10 big, score", sampleSheet(20, 10, bigPenPattern), a4, {1, true, {"A", "B"}}},
      {"2 of 37x25 small", sampleSheet(37, 25, smallPenPattern), a4, {2, false, {}}},
  };
  for (const BoardsCase& c : cases) {
    const std::optional<PageLayout> layout = layOutBoards(c.grid, c.paper, c.boards);
    ASSERT_TRUE(layout) << c.what;
    expectBoardsOnOnePage(c, *layout);
    const double natural = naturalPitch(*c.grid.pens);
    EXPECT_LE(layout->pitch, natural) << c.what;
    EXPECT_GE(layout->pitch, smallestPitch) << c.what;
    // No larger pitch would do.
    if (layout->pitch < natural) {
      EXPECT_FALSE(layOutBoards(c.grid, c.paper, c.boards, Points{layout->pitch * 1.001})) << c.what;
    }
  }
  // At the natural pitch, three across: 3 x 110 points of dots and 2 x 62 between.
  const std::optional<PageLayout> six =
      layOutBoards(sampleSheet(6, 6, bigPenPattern), a4, {6, true, {}});
  ASSERT_TRUE(six);
  EXPECT_DOUBLE_EQ(six->pitch, 21.6);
  EXPECT_DOUBLE_EQ(six->pages[0].tiles[1].firstDotY, six->pages[0].tiles[0].firstDotY);
  EXPECT_DOUBLE_EQ(six->pages[0].tiles[2].firstDotY, six->pages[0].tiles[0].firstDotY);
  EXPECT_GT(six->pages[0].tiles[3].firstDotY, six->pages[0].tiles[0].firstDotY);
  EXPECT_DOUBLE_EQ(six->pages[0].tiles[3].firstDotX, six->pages[0].tiles[0].firstDotX);
}

TEST(BoardLayout, APitchAskedForIsTakenExactly) {
  const BoardsCase c{"4 of 5x5 small at 10 mm", sampleSheet(5, 5, smallPenPattern), a4,
                     {4, true, {}}, Points{mmToPoints(10.0)}};
  const std::optional<PageLayout> layout = layOutBoards(c.grid, c.paper, c.boards, c.pitch);
  ASSERT_TRUE(layout);
  EXPECT_DOUBLE_EQ(layout->pitch, mmToPoints(10.0));
  expectBoardsOnOnePage(c, *layout);
  // One sheet at a pitch that fits, and one that tiles at it.
  EXPECT_DOUBLE_EQ(
      layOutPages(sampleSheet(10, 10, bigPenPattern), a4, Points{mmToPoints(12.5)}).value().pitch,
      mmToPoints(12.5));
  const PageLayout tiled =
      layOutPages(sampleSheet(30, 30, bigPenPattern), a4, Points{mmToPoints(10.0)}).value();
  EXPECT_DOUBLE_EQ(tiled.pitch, mmToPoints(10.0));
  EXPECT_EQ(tiled.pagesAcross, 2);
  EXPECT_EQ(tiled.pagesDown, 2);
  EXPECT_FALSE(tiled.pages[0].tiles.at(0).label.empty());
  EXPECT_EQ(layOutDrawing(sampleSheet(3, 2, bigPenPattern), Points{mmToPoints(20.0)}).pitch,
            mmToPoints(20.0));
}

TEST(BoardLayout, TooManyForOnePageAndTheMostThatFit) {
  const struct {
    SheetGrid grid;
    Paper paper;
    BoardPage boards;
    std::optional<Points> pitch;
    int most;
  } cases[] = {
      {sampleSheet(20, 20, bigPenPattern), a4, {12, false, {}}, std::nullopt, 2},
      {sampleSheet(20, 20, bigPenPattern), a4Landscape, {12, false, {}}, std::nullopt, 2},
      {sampleSheet(9, 9, bigPenPattern), a4, {12, true, {}}, Points{mmToPoints(10.0)},
       2},  // one across
      {sampleSheet(65, 132, bigPenPattern), a4, {1, true, {}}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(layOutBoards(c.grid, c.paper, c.boards, c.pitch)) << c.grid.title;
    const int most = boardsFitting(c.grid, c.paper, c.boards, c.pitch);
    EXPECT_EQ(most, c.most) << c.grid.title;
    BoardPage fewer = c.boards;
    fewer.boards = most;
    if (most > 0) {
      EXPECT_TRUE(layOutBoards(c.grid, c.paper, fewer, c.pitch)) << c.grid.title;
    }
  }
}

// Counts rows or columns from measured centres in millimetres. Each sorted value is compared with
// the one before it, and a step over 0.3 starts a new group: 10.0, 10.1, 17.6 give 2. The copy
// leaves the caller's order alone.
int distinct(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  int count = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i == 0 || values[i] - values[i - 1] > 0.3) ++count;
  }
  return count;
}

TEST(BoardPages, EachBoardReadBackAtOnePitchWithItsScoreLine) {
  struct Case {
    BoardsCase boards;
    double pitchMm;
  };
  const Case cases[] = {
      {{"6 of 6x6 big, names", sampleSheet(6, 6, bigPenPattern), a4, {6, true, {"Ann", "Bob"}}},
       7.62},
      {{"12 of 9x9 small, no score", sampleSheet(9, 9, smallPenPattern), letter,
        {12, false, {}}},
       0.0},
      // Dots the size of no letter of the labelled score lines.
      {{"3 of 4x4 big at 12.5 mm, score", sampleSheet(4, 4, bigPenPattern), a4, {3, true, {}},
        spacing(12.5, 0.8)},
       12.5},
  };
  for (const Case& test : cases) {
    const BoardsCase& c = test.boards;
    const std::optional<PageLayout> layout = layOutBoards(c.grid, c.paper, c.boards, c.pitch);
    ASSERT_TRUE(layout) << c.what;
    const double pitchMm = test.pitchMm > 0.0 ? test.pitchMm : pointsToMm(layout->pitch);
    const std::string pdf = testing::printedPdf(*layout, c.grid.title);
    const std::vector<testing::InkImage> pages = testing::rasterisePdf(pdf);
    ASSERT_EQ(pages.size(), 1u) << c.what;
    // Above a big-pen pitch the dots grow with it.
    // The caption at the page's foot aside.
    const double captionTop = pointsToMm(c.paper.size.height.value - c.paper.margins.bottom.value -
                                         captionBand * wordSizeFor(layout->pitch) / labelFontSize);
    const testing::DotReading reading =
        testing::readDots(testing::blankedBelow(pages[0], captionTop), pointsToMm(layout->dot));
    const auto boards = testing::boardsOf(reading.dots, pitchMm);
    ASSERT_EQ(static_cast<int>(boards.size()), c.boards.boards) << c.what;
    for (const auto& board : boards) {
      std::vector<double> xs, ys;
      for (const testing::InkMark& dot : board) {
        xs.push_back(dot.centreX);
        ys.push_back(dot.centreY);
      }
      EXPECT_EQ(static_cast<int>(board.size()), c.grid.dotsAcross * c.grid.rows) << c.what;
      EXPECT_EQ(distinct(xs), c.grid.dotsAcross) << c.what;
      EXPECT_EQ(distinct(ys), c.grid.rows) << c.what;
      // One pitch for all, across and down.
      const auto [left, right] = std::minmax_element(xs.begin(), xs.end());
      const auto [high, low] = std::minmax_element(ys.begin(), ys.end());
      EXPECT_NEAR(*right - *left, (c.grid.dotsAcross - 1) * pitchMm, 0.15) << c.what;
      EXPECT_NEAR(*low - *high, (c.grid.rows - 1) * pitchMm, 0.15) << c.what;
    }
    // Two pitches of paper at least between dots of different boards.
    for (std::size_t i = 0; i < boards.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        double nearest = 1e9;
        for (const auto& a : boards[i]) {
          for (const auto& b : boards[j]) {
            nearest = std::min(nearest, std::hypot(a.centreX - b.centreX, a.centreY - b.centreY));
          }
        }
        EXPECT_GE(nearest - dotMm, 2.0 * pitchMm) << c.what << ": boards " << j << ", " << i;
      }
    }
    const std::string text = testing::pdfPageText(pdf, 1);
    std::size_t lines = 0;
    for (std::size_t at = text.find("____"); at != std::string::npos;
         at = text.find("____", at + 1)) {
      while (at + 1 < text.size() && text[at + 1] == '_') ++at;
      ++lines;
    }
    // The page says what it is at its foot, and nothing else but the
    // score lines.
    const std::string& caption = layout->pages[0].tiles[0].label;
    EXPECT_EQ(caption.rfind(c.grid.title + ", pitch ", 0), 0u) << caption;
    EXPECT_NE(text.find(caption), std::string::npos) << c.what << ": " << text;
    const double foot = pointsToMm(c.paper.size.height.value - c.paper.margins.bottom.value);
    if (!c.boards.score) {
      std::string rest = text;
      rest.erase(rest.find(caption), caption.size());
      EXPECT_EQ(rest.find_first_not_of(" \n\f"), std::string::npos) << c.what << ": " << text;
      continue;
    }
    // Each score line's fields: two name fields and two score fields, or the
    // names and the score fields.
    const bool named = !c.boards.players[0].empty();
    EXPECT_EQ(lines, static_cast<std::size_t>(c.boards.boards) * (named ? 2 : 4))
        << c.what << ": " << text;
    for (const std::string& name : c.boards.players) {
      if (name.empty()) continue;
      std::size_t seen = 0;
      for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        ++seen;
      }
      EXPECT_EQ(seen, static_cast<std::size_t>(c.boards.boards)) << c.what << ": " << text;
    }
    // The score lines' letters under their boards' dots, none among them;
    // a line wider than its board (words grow with the pitch) starts
    // before the board, as far as the board stands inside its slot.
    const PageTile& slot = layout->pages[0].tiles[0];
    const double inset = pointsToMm(slot.firstDotX - layout->dot / 2.0 - slot.scoreX);
    for (const testing::InkMark& mark : reading.others) {
      bool underABoard = false;
      for (const auto& board : boards) {
        double lowest = 0.0;
        for (const auto& dot : board) lowest = std::max(lowest, dot.centreY);
        const double left = board.front().centreX - dotMm - std::max(inset, 0.0);
        underABoard = underABoard || (mark.centreY > lowest && mark.centreY < lowest + 2.0 * pitchMm &&
                                      mark.centreX > left);
      }
      const bool atTheFoot =
          mark.centreY > foot - pointsToMm(captionBand * wordSizeFor(layout->pitch) / labelFontSize) &&
          mark.centreY < foot;
      EXPECT_TRUE(underABoard || atTheFoot) << c.what << ": a mark at " << mark.centreX << ", "
                                            << mark.centreY;
    }
  }
}

TEST(BoardPages, SvgHoldsTheBoardsOfThePage) {
  const SheetGrid grid = sampleSheet(4, 4, smallPenPattern);
  const std::optional<PageLayout> layout = layOutBoards(grid, a4, {6, false, {}});
  ASSERT_TRUE(layout);
  const testing::DotReading reading =
      testing::readDots(testing::rasteriseSvg(drawSvg(*layout, grid.title)), dotMm);
  EXPECT_EQ(testing::boardsOf(reading.dots, 5.08).size(), 6u);
  EXPECT_EQ(reading.dots.size(), 6u * 16u);
}


// Score lines are fitted by the widths of the face that sets them: every line
// fits its board's slot at its full size, a narrow face keeps a long name
// whole where a wide one must cut it, and the label face's own widths keep
// "Name" and "Score" under every one of six small boards.
// A face of one advance a character at scoreFontSize.
class EvenFace : public TextMeasurer {
 public:
  explicit EvenFace(double perCharacter) : perCharacter_(perCharacter) {}
  TextExtent measure(std::string_view line, double size) const override {
    // Characters, not bytes: the ellipsis is one.
    const auto bytes = static_cast<double>(line.size());
    const auto continuations = static_cast<double>(std::count_if(
        line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }));
    return {(bytes - continuations) * perCharacter_ * size / scoreFontSize, 0.7 * size};
  }

 private:
  double perCharacter_;
};

TEST(BoardPages, ScoreLinesFitTheirSlotsByTheFacesOwnWidths) {
  const SheetGrid grid = sampleSheet(8, 8, bigPenPattern);
  const Players players{"Alexandrina", "Bob"};
  const struct {
    const char* what;
    double perCharacter;
    bool wholeName;
  } faces[] = {{"narrow face", 2.5, true}, {"wide face", 6.0, false}};
  for (const auto& face : faces) {
    const EvenFace measurer(face.perCharacter);
    const std::optional<PageLayout> layout =
        layOutBoards(grid, a4, {2, true, players}, {}, measurer);
    ASSERT_TRUE(layout) << face.what;
    for (const PageTile& tile : layout->pages[0].tiles) {
      for (std::size_t from = 0; from <= tile.scoreLine.size();) {
        const std::size_t end = std::min(tile.scoreLine.find('\n', from), tile.scoreLine.size());
        EXPECT_LE(measurer.measure(tile.scoreLine.substr(from, end - from), scoreFontSize).advance,
                  tile.scoreWidth + 1e-6)
            << face.what << ": " << tile.scoreLine;
        from = end + 1;
      }
      EXPECT_EQ(tile.scoreLine.find("Alexandrina") != std::string::npos, face.wholeName)
          << face.what << ": " << tile.scoreLine;
    }
  }
  const std::string text = testing::pdfPageText(testing::printedPdf(
      *layOutBoards(sampleSheet(6, 6, bigPenPattern), a4, {6, true, {"Ann", "Bob"}}, {},
                    pageText()),
      "boards"), 1);
  const auto count = [&](const std::string& word) {
    std::size_t n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Name"), 12u) << text;
  EXPECT_EQ(count("Score"), 12u) << text;
}


// Boards with coordinates: each board names its own columns and rows, in
// room of its own slot, so no board's names reach another board or the
// margins.
TEST(BoardPages, BoardsWithCoordinatesNameTheirOwnColumnsAndRows) {
  SheetGrid grid = sampleSheet(6, 6, bigPenPattern);
  grid.coordinates = true;
  const std::optional<PageLayout> layout = layOutBoards(grid, a4, {4, true, {"Ann", "Bob"}});
  ASSERT_TRUE(layout);
  ASSERT_TRUE(layout->coordinates);
  const std::vector<PageTile>& tiles = layout->pages[0].tiles;
  ASSERT_EQ(tiles.size(), 4u);
  const double board = 5 * layout->pitch;
  for (const PageTile& tile : tiles) {
    const double namesLeft = tile.firstDotX - layout->dot / 2 - coordinateBandBefore;
    const double namesTop = tile.firstDotY - layout->dot / 2 - coordinateBandAbove;
    EXPECT_GE(namesLeft, tile.scoreX - 1e-9);
    EXPECT_GE(namesLeft, a4.margins.left.value - 1e-9);
    EXPECT_GE(namesTop, a4.margins.top.value - 1e-9);
    for (const PageTile& other : tiles) {
      if (&other == &tile) continue;
      // Another board's dots stand clear of this one's names.
      const bool clearAcross = other.firstDotX > tile.firstDotX + board ||
                               other.firstDotX + board < namesLeft;
      const bool clearDown = other.firstDotY > tile.firstDotY + board ||
                             other.firstDotY + board < namesTop;
      EXPECT_TRUE(clearAcross || clearDown);
    }
  }
  std::vector<std::string> words;
  std::string word;
  // The page's own words aside.
  std::string text = testing::pdfPageText(testing::printedPdf(*layout, "boards"), 1);
  const std::string& caption = tiles[0].label;
  ASSERT_NE(text.find(caption), std::string::npos) << text;
  text.erase(text.find(caption), caption.size());
  for (const char c : text + " ") {
    if (std::isspace(static_cast<unsigned char>(c)) == 0) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::exchange(word, {}));
    }
  }
  for (const std::string name : {"a", "b", "c", "d", "e", "f", "1", "2", "3", "4", "5", "6"}) {
    EXPECT_EQ(std::count(words.begin(), words.end(), name), 4) << name;
  }
}

// The UTF-8 characters of `text`, each whole.
std::vector<std::string> charactersOf(const std::string& text) {
  std::vector<std::string> characters;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !characters.empty()) {
      characters.back() += c;
    } else {
      characters.emplace_back(1, c);
    }
  }
  return characters;
}

// Names in every script the installed fonts cover, read back glyph by
// glyph: each character drawn, with a glyph of its own (an empty box is
// one glyph for every character a face lacks), Chinese in a CJK face, and
// each name in its reading order: left to right, or right to left for
// Hebrew and Arabic.
TEST(BoardPages, NamesInEveryScriptDrawnWithRealGlyphsInReadingOrder) {
  struct Name {
    const char* name;
    bool rightToLeft;
  };
  const std::vector<std::vector<Name>> sheets = {
      {{"עברית", true}, {"عربي", true}, {"李雷", false}, {"Ζωή", false}},
      {{"Жанна", false}, {"Zoë", false}}};
  for (const std::vector<Name>& set : sheets) {
    Players players;
    for (std::size_t i = 0; i < set.size(); ++i) players[i] = set[i].name;
    const std::optional<PageLayout> layout =
        layOutBoards(sampleSheet(10, 10, bigPenPattern), letter, {1, true, players}, {}, pageText());
    ASSERT_TRUE(layout);
    const std::string pdf = testing::printedPdf(*layout, "names");
    const std::vector<testing::DrawnGlyph> glyphs = testing::pdfPageGlyphs(pdf, 1);
    const std::vector<testing::DrawnGlyph> text = testing::pdfPageCharacters(pdf, 1);
    for (const Name& entry : set) {
      const std::vector<std::string> wanted = charactersOf(entry.name);
      // The name in the text, character by character, in its order.
      const auto start = std::search(text.begin(), text.end(), wanted.begin(), wanted.end(),
                                     [](const testing::DrawnGlyph& read, const std::string& character) {
                                       return read.character == character;
                                     });
      ASSERT_NE(start, text.end()) << entry.name;
      for (std::size_t i = 1; i < wanted.size(); ++i) {
        const testing::DrawnGlyph& here = start[static_cast<std::ptrdiff_t>(i)];
        const testing::DrawnGlyph& before = start[static_cast<std::ptrdiff_t>(i) - 1];
        EXPECT_EQ(here.y, before.y) << entry.name;
        EXPECT_EQ(here.x < before.x, entry.rightToLeft) << entry.name << ", character " << i;
      }
      // The glyphs each character of it is drawn with, none shared.
      std::vector<const testing::DrawnGlyph*> drawn;
      for (const std::string& character : wanted) {
        const auto found = std::find_if(glyphs.begin(), glyphs.end(), [&](const testing::DrawnGlyph& g) {
          return g.character == character;
        });
        ASSERT_NE(found, glyphs.end()) << entry.name << ": " << character;
        drawn.push_back(&*found);
      }
      for (std::size_t i = 1; i < drawn.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
          if (wanted[i] == wanted[j]) continue;
          EXPECT_FALSE(drawn[i]->font == drawn[j]->font && drawn[i]->glyph == drawn[j]->glyph)
              << entry.name << ": " << wanted[i] << " and " << wanted[j] << " drawn alike";
        }
      }
      if (std::string(entry.name) == "李雷") {
        EXPECT_EQ(drawn[0]->font.find("DejaVu"), std::string::npos) << drawn[0]->font;
      }
    }
  }
}

// Under a board every line's fields start at one x, whatever the names;
// a name wider than its field is cut, by its drawn width, with an ellipsis:
// thirty narrow i's fit where thirty W's do not.
TEST(BoardPages, NameAndScoreFieldsStandAtOneXAndNamesFitByWidth) {
  const Players players{"Zoë", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
                        "עברית"};
  const std::optional<PageLayout> layout =
      layOutBoards(sampleSheet(10, 10, bigPenPattern), letter, {1, true, players}, {}, pageText());
  ASSERT_TRUE(layout);
  const std::string pdf = testing::printedPdf(*layout, "fields");
  const std::vector<testing::ReadWord> words = testing::pdfPageWords(pdf, 1);
  std::vector<double> scores, names;
  for (const testing::ReadWord& word : words) {
    if (word.text == "Score") scores.push_back(word.xMin);
    if (word.text == "Name") names.push_back(word.xMin);
  }
  ASSERT_EQ(scores.size(), 4u) << testing::pdfPageText(pdf, 1);
  ASSERT_EQ(names.size(), 4u);
  for (const std::vector<double>* fields : {&scores, &names}) {
    std::vector<double> columns;
    for (const double x : *fields) {
      if (std::none_of(columns.begin(), columns.end(), [&](double c) { return std::abs(c - x) < 0.5; })) {
        columns.push_back(x);
      }
    }
    EXPECT_LE(columns.size(), 2u) << "fields at more than the two x of a line";
  }
  const PageTile& tile = layout->pages[0].tiles.at(0);
  EXPECT_NE(tile.scoreLine.find("iiiiiiiiiiiiiiiiiiiiiiiiiiiiii"), std::string::npos) << tile.scoreLine;
  EXPECT_EQ(tile.scoreLine.find("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"), std::string::npos) << tile.scoreLine;
  EXPECT_NE(tile.scoreLine.find("WWW\u2026"), std::string::npos) << tile.scoreLine;
  for (const PlacedWord& word : tile.words) {
    EXPECT_LE(word.x + word.advance, tile.scoreX + tile.scoreWidth + 1e-6) << word.text;
  }
}

// A name is cut between the characters a reader sees, never between a
// letter and its accent.
TEST(BoardPages, NamesAreCutBetweenWholeCharacters) {
  std::string accented;
  for (int i = 0; i < 40; ++i) accented += "e\u0301";
  const std::optional<PageLayout> layout = layOutBoards(
      sampleSheet(6, 6, bigPenPattern), letter, {1, true, {accented, "Bob"}}, {}, pageText());
  ASSERT_TRUE(layout);
  const std::string& line = layout->pages[0].tiles.at(0).scoreLine;
  EXPECT_NE(line.find("e\u0301\u2026"), std::string::npos) << line;
  EXPECT_EQ(line.find("e\u2026"), std::string::npos) << line;
}

}  // namespace
}  // namespace boxdot
