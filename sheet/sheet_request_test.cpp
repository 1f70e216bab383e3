#include "sheet/sheet_request.hpp"

#include <string>

#include <gtest/gtest.h>

#include "sheet/testing/sheet_requests.hpp"

namespace boxdot {
namespace {

using testing::sheetOf;

// The one place a sheet is named: the sheet as it prints, the boards after.
TEST(SheetTitle, NamesTheSettingsAndTheBoards) {
  SheetRequest boards = sheetOf(6, 6, PenSize::big);
  boards.boards = 6;
  boards.score = true;
  SheetRequest oneBoard = sheetOf(2.5f, 2, PenSize::small);
  oneBoard.score = true;
  const struct {
    SheetRequest request;
    std::string title;
  } cases[] = {
      {sheetOf(20, 10, PenSize::big), "boxdot 20 x 10 big pens"},
      // As printed: whole dots a row and the rows the sheet has.
      {sheetOf(10.6f, 2.5f, PenSize::big), "boxdot 10 x 2 big pens"},
      {sheetOf(2.5f, 132, PenSize::small), "boxdot 2 x 132 small pens"},
      {sheetOf(-5, 3, PenSize::big), "boxdot 0 x 3 big pens"},
      {sheetOf(4, 0, PenSize::small), "boxdot 4 x 1 small pens"},
      {boards, "boxdot 6 x 6 big pens, 6 boards"},
      {oneBoard, "boxdot 2 x 2 small pens, 1 board"},
  };
  for (const auto& c : cases) EXPECT_EQ(planSheet(c.request).description.title, c.title);
  EXPECT_EQ(planSheet(boards).description.boards, 6);
}

// The request is worked out once: the boards the text prints, and a
// description that agrees with them.
TEST(PlannedSheet, BoardsOnlyForASheetOfBoards) {
  EXPECT_FALSE(planSheet(sheetOf(20, 10, PenSize::big)).boards);
  SheetRequest named = sheetOf(20, 10, PenSize::big);
  named.coordinates = true;
  const PlannedSheet sheet = planSheet(named);
  ASSERT_TRUE(sheet.boards);
  EXPECT_EQ(sheet.boards->width, defaultWidth);
  EXPECT_TRUE(sheet.description.coordinates);
  EXPECT_EQ(sheet.description.title, "boxdot 20 x 10 big pens");
}

}  // namespace
}  // namespace boxdot
