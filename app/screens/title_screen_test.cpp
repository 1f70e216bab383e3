/*
 * Checks the opening screen cell by cell: characters against a whole picture, colours against runs
 * of attributes, then the cursor and the colours left in force. The tests drive the program with
 * scripted keys through run, which returns once the keys are used up, and compare device.shown
 * with one and the same picture.
 */
#include <gtest/gtest.h>

#include "app/screens/testing/flow_test_support.hpp"

namespace boxdot::flowtest {
namespace {

// Both ends are included and columns count from 1, so {25, 58, 79} covers 34 cells.
struct Run {
  int from, to;
  std::uint8_t attribute;
};

// Each row's attributes as runs that cover columns 1 to 80.
void expectAttributeRuns(const ConsoleState& s, int row, std::initializer_list<Run> runs) {
  // The next column not yet checked: after a run to 24 it is 25, where the next run has to start.
  // A last run to 80 leaves it at 81.
  int column = 1;
  for (const Run& run : runs) {
    ASSERT_EQ(run.from, column) << "runs of row " << row << " leave a gap";
    for (; column <= run.to; ++column) {
      EXPECT_EQ(s.cell(row, column).attribute, run.attribute) << row << "," << column;
    }
  }
  ASSERT_EQ(column, 81) << "runs of row " << row << " stop short";
}

// 31 bright white on blue, 79 bright white on red, 64 black on red,
// 0 black on black, 23 grey on blue.
void expectTitlePicture(const ConsoleState& s) {
  const std::string top = "\xC9" + std::string(30, '\xCD') + "\xBB";
  // The space after the first \xBA also ends the escape; a C directly behind it would be read as
  // another hex digit.
  const std::string title = "\xBA CREATE `SQUAREFENCE' PUZZLES \xBA";
  const std::string bottom = "\xC8" + std::string(30, '\xCD') + "\xBC";
  ASSERT_EQ(title.size(), 32u);
  // The red band's margins and the shadow in row 6 are spaces, so only the attributes below can
  // show them.
  expectCharacters(s, pictureOf({
                          {3, 26, top},
                          {4, 26, title},
                          {4, 59, "\xDB\xDB"},
                          {5, 26, bottom},
                          {5, 59, "\xDB\xDB"},
                          {15, 2, "Do you want directions? <Y>es / <N>o / <Q>uit"},
                          {25, 14, "Made by the boxdot project - free Squarefence sheets"},
                      }));
  for (int row : {1, 2, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24}) {
    expectAttributeRuns(s, row, {{1, 80, 31}});
  }
  // An attribute is 16 times the background plus the foreground: 79 is 4 * 16 + 15.
  expectAttributeRuns(s, 3, {{1, 24, 31}, {25, 58, 79}, {59, 80, 31}});
  expectAttributeRuns(s, 4, {{1, 24, 31}, {25, 58, 79}, {59, 60, 64}, {61, 80, 31}});
  expectAttributeRuns(s, 5, {{1, 24, 31}, {25, 58, 79}, {59, 60, 64}, {61, 80, 31}});
  // The shadow is as wide as the band, 34 cells, but starts two columns further right: 27 to 60.
  expectAttributeRuns(s, 6, {{1, 26, 31}, {27, 60, 0}, {61, 80, 31}});
  expectAttributeRuns(s, 15, {{1, 1, 31}, {2, 46, 23}, {47, 80, 31}});
  expectAttributeRuns(s, 25, {{1, 13, 31}, {14, 65, 23}, {66, 80, 31}});
  EXPECT_EQ(s.cursorRow(), 25);
  EXPECT_EQ(s.cursorColumn(), 66);
  EXPECT_FALSE(s.cursorVisible);
  // Grey on blue stays in force for the screens that follow.
  EXPECT_EQ(s.attribute(), 23);
}

class TitleScreenTest : public FlowTest {};

TEST_F(TitleScreenTest, DrawsTheShadowedBoxTheQuestionAndTheNoticeCellByCell) {
  ASSERT_EQ(run({}), Shown::title);
  expectTitlePicture(device.shown);
}

TEST_F(TitleScreenTest, DrawsOverWhateverTheScreenHeldBefore) {
  ConsoleState& s = console.screen();
  // Yellow on green, attribute 46, and 300 characters fill three rows and 60 cells of a fourth, so
  // a cell the title failed to clear would show.
  s.setColours(14, 2);
  s.clearScreen();
  s.printText(std::string(300, 'x'), false);
  ASSERT_EQ(run({}), Shown::title);
  expectTitlePicture(device.shown);
}

// Every road back to the start shows the same picture again.
TEST_F(TitleScreenTest, EveryReturnShowsTheSamePicture) {
  struct Road {
    const char* name;
    Keys keys;
  };
  // The roads share the fixture's console, so each run after the first also starts over the
  // display the one before it left.
  const Road roads[] = {
      {"a key on the directions", toDirections() + Keys{"x"}},
      {"an extended key on the directions", toDirections() + Keys{f1}},
      {"0 dots across", toDotsAcross() + typed("0")},
      {"no dots across", toDotsAcross() + typed("")},
      {"0 lines down", toLinesDown() + typed("0")},
      {"Esc at the pen size", toPenSize() + Keys{esc}},
      {"Esc at the width", toWidth() + Keys{esc}},
      {"Esc at the printer prompt", toPrinterReady() + Keys{esc}},
      {"Y after a sheet", toJobCompleted() + Keys{"Y"}},
      {"twice round", toDirections() + Keys{enter} + toWidth() + Keys{esc}},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    ASSERT_EQ(run(road.keys), Shown::title);
    expectTitlePicture(device.shown);
  }
}

}  // namespace
}  // namespace boxdot::flowtest
