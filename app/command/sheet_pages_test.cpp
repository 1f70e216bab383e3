#include "app/common/sheet_pages.hpp"

#include <string>

#include <gtest/gtest.h>

#include "app/command/testing/sheet_requests.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

using testing::bigPenBoards;

TEST(SheetPages, RefusalIsOneLineNamingTheSheetAndThePage) {
  SheetRefusal boards;
  boards.boardsFitting = 2;
  boards.pitch = Points{mmToPoints(5.0)};
  EXPECT_EQ(refusalText(boards, planSheet(bigPenBoards(20, 20, 4, true)), "a4 page"),
            "4 boards of 20 x 20 big pens with score lines do not fit one a4 page at 5.0 mm: "
            "at most 2 fit");
  boards.boardsFitting = 0;
  EXPECT_EQ(refusalText(boards, planSheet(bigPenBoards(10, 60, 4, false)), "page of the printer's paper"),
            "4 boards of 10 x 60 big pens do not fit one page of the printer's paper at 5.0 mm: "
            "not even one fits");
  SheetRefusal small;
  small.reason = SheetRefusal::Reason::paperTooSmall;
  small.pitch = Points{mmToPoints(20.0)};
  small.leastMargin = fileFitting.leastMargin;
  EXPECT_EQ(refusalText(small, planSheet(bigPenBoards(20, 10, 1, false)), "a10 page"),
            "one a10 page does not hold two dots 20.0 mm apart inside margins of 12.7 mm");
}

// A paper too small for two dots of the pitch inside its margins: one line,
// exit 2, nothing written.
TEST(SheetPages, FileOnAPaperTooSmallIsRefused) {
  SheetRequest request = bigPenBoards(20, 10, 1, false);
  request.format = SheetFormat::pdf;
  request.paper = NamedPaper{"a10", {{{73.7}, {104.9}}, {}}};
  request.pitch = 20.0f;
  const SheetOutcome outcome = testing::sheetToDevNull(request);
  EXPECT_EQ(outcome.exitStatus, 2);
  EXPECT_EQ(outcome.error,
            "one a10 page does not hold two dots 20.0 mm apart inside margins of 12.7 mm");
}

// From the screens a sheet the printer's paper cannot take is the error of a
// printer that cannot take bytes; from the command line its one line.
TEST(SheetPages, APaperTooSmallForTheSheetAtTheScreensAndTheCommandLine) {
  const PlannedSheet planned = planSheet(bigPenBoards(65, 132, 1, false));
  const SheetDescription& sheet = planned.description;
  const Paper stamp{{{20.0}, {20.0}}, {}};
  ScreenPages screens;
  try {
    screens.documentFor(sheet, stamp, Orientation::portrait);
    ADD_FAILURE() << "a stamp takes no sheet";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number, error::deviceUnavailable);
  }
  RequestPages commandLine(planned);
  try {
    commandLine.documentFor(sheet, stamp, Orientation::portrait);
    ADD_FAILURE() << "a stamp takes no sheet";
  } catch (const Failure& refusal) {
    EXPECT_EQ(refusal.cause, Cause::sheetRefused);
    EXPECT_EQ(refusal.words,
              "one page of the printer's paper does not hold two dots 5.0 mm apart inside "
              "margins of 6.0 mm");
  }
  // A paper that takes it: a PDF.
  const PrintDocument pages =
      screens.documentFor(sheet, {{{612.0}, {792.0}}, {}}, Orientation::landscape);
  EXPECT_EQ(pages.format, "application/pdf");
  EXPECT_EQ(pages.bytes.rfind("%PDF-", 0), 0u);
}

}  // namespace
}  // namespace boxdot
