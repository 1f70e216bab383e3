/*
 * Drives the screen flow with lists of keys and checks the prompts it stops at: their text,
 * colours and cursor, and where an answer leads. A key list is a path to some prompt with further
 * answers added, and run reports which screen is then shown. The limits, the zero answers, the way
 * back from the width screen and the overflow of large numbers are covered by the answers typed on
 * the way.
 */
#include <gtest/gtest.h>

#include "app/screens/testing/flow_test_support.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot::flowtest {
namespace {

const std::string startAgain = "Press <ENTER> without a number to start again.";
const std::string escapeLine = "Press <Esc> to start again .....";
// The 65 here and the 132 below are written out, so a change of either limit must be made here
// too.
const std::string dotsQuestion = "How long will each line be? 65 is the largest number. ";
const std::string linesQuestion = "How many lines down the paper do you want? No more than 132. ";
const std::string widthQuestion =
    " Can you print that many characters across on your printer? <Y>es / <N>o";

class SizePromptsTest : public FlowTest {
 protected:
  void expectCursor(int row, int column, bool visible) {
    EXPECT_EQ(device.shown.cursorRow(), row);
    EXPECT_EQ(device.shown.cursorColumn(), column);
    EXPECT_EQ(device.shown.cursorVisible, visible);
  }
};

TEST_F(SizePromptsTest, DotsAcrossTypedTextFollowsTheQuestionDirectly) {
  ASSERT_EQ(run(toDotsAcross() + Keys{"4", "2"}), Shown::dotsAcross);
  expectCharacters(device.shown, pictureOf({{15, 10, dotsQuestion + "42"}, {25, 20, startAgain}}));
  // 23 is 0x17, grey on blue, the colours the title screen leaves in force.
  expectAllAttributes(device.shown, 23);
  // The question's 54 characters from column 10 end at column 63; two typed digits follow, so the
  // cursor waits at column 66.
  expectCursor(15, 66, true);
}

TEST_F(SizePromptsTest, LinesDownPromptIsTypedByTheLineInput) {
  ASSERT_EQ(run(toLinesDown()), Shown::linesDown);
  expectCharacters(device.shown, pictureOf({{15, 10, linesQuestion}, {25, 20, startAgain}}));
  expectAllAttributes(device.shown, 23);
  expectCursor(15, 71, true);
}

TEST_F(SizePromptsTest, PenSizeAndPrinterReadyScreens) {
  ASSERT_EQ(run(toPenSize()), Shown::penSize);
  expectCharacters(device.shown,
                   pictureOf({{15, 10, "Press `B' for big pens and `S' for small pens."},
                              {25, 26, escapeLine}}));
  expectAllAttributes(device.shown, 23);
  // The 32 characters of the bottom line start at column 26 and leave the cursor at 58. It is
  // hidden, as these screens take a key and no typed text.
  expectCursor(25, 58, false);

  ASSERT_EQ(run(toPrinterReady()), Shown::printerReady);
  expectCharacters(device.shown,
                   pictureOf({{15, 10, "Make sure your printer is turned on and press <ENTER>."},
                              {25, 26, escapeLine}}));
  expectAllAttributes(device.shown, 23);
  expectCursor(25, 58, false);
}

// The question does not fit from column 20 of row 17, so it stands on row 18.
TEST_F(SizePromptsTest, WidthMessagesForBothPens) {
  struct Case {
    const char* dots;
    KeyValue pens;
    int column;
    std::string message;
  };
  // Big pens take three columns a dot and small pens two, plus one: 3 * -5 + 1 is -14, and 2 * 2.5
  // + 1 is 6. The pens also choose the message and its column, and their key works in either case.
  const Case cases[] = {
      {"20", "b", 12, "Your pig pens will be  61  characters wide."},
      {"39", "s", 10, "You pig pens will be  79  characters wide."},
      {"-5", "B", 12, "Your pig pens will be -14  characters wide."},
      {"2.5", "S", 10, "You pig pens will be  6  characters wide."},
      // The exact width rounded once to a single: rounding the product first
      // would show .7866724.
      {"-.07110923", "B", 12, "Your pig pens will be  .7866723  characters wide."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dots);
    // The 10 lines down are needed only to reach the pens; they have no part in the width.
    ASSERT_EQ(run(toDotsAcross() + typed(c.dots) + typed("10") + Keys{c.pens}), Shown::width);
    expectCharacters(
        device.shown,
        pictureOf({{15, c.column, c.message}, {18, 1, widthQuestion}, {25, 26, escapeLine}}));
    expectAllAttributes(device.shown, 23);
    expectCursor(25, 58, false);
  }
}

TEST_F(SizePromptsTest, LimitsAreComparedAsSinglesAndTheLimitItselfIsAccepted) {
  struct Case {
    Keys keys;
    Shown next;
  };
  // Near 65 singles lie about .0000076 apart, so 65.000001 rounds down to 65 and passes, while
  // 65.00001 rounds to the next single above and is refused. Near 132 the step is twice as large,
  // so even 132.000007 rounds to the limit.
  const Case cases[] = {
      {toDotsAcross() + typed("65"), Shown::linesDown},
      {toDotsAcross() + typed("66"), Shown::dotsAcross},
      // Rounds to 65 as a single.
      {toDotsAcross() + typed("65.000001"), Shown::linesDown},
      {toDotsAcross() + typed("65.00001"), Shown::dotsAcross},
      {toLinesDown() + typed("132"), Shown::penSize},
      {toLinesDown() + typed("133"), Shown::linesDown},
      {toLinesDown() + typed("132.000007"), Shown::penSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    EXPECT_EQ(run(c.keys), c.next);
  }
}

TEST_F(SizePromptsTest, ARejectedValueRedrawsAFreshPrompt) {
  ASSERT_EQ(run(toDotsAcross() + typed("66")), Shown::dotsAcross);
  expectCharacters(device.shown, pictureOf({{15, 10, dotsQuestion}, {25, 20, startAgain}}));
  // Column 64 directly follows the question: nothing of the refused 66 is left.
  expectCursor(15, 64, true);

  ASSERT_EQ(run(toLinesDown() + typed("200")), Shown::linesDown);
  expectCharacters(device.shown, pictureOf({{15, 10, linesQuestion}, {25, 20, startAgain}}));
  expectCursor(15, 71, true);
}

TEST_F(SizePromptsTest, ZeroEmptyWordsAndBlanksStartOverAtEitherPrompt) {
  // Text that is no number counts as 0, and -0 compares equal to 0, so these answers all lead to
  // the title.
  for (const char* answer : {"0", "", "abc", "   ", "0.0", "-0"}) {
    SCOPED_TRACE(answer);
    EXPECT_EQ(run(toDotsAcross() + typed(answer)), Shown::title);
    EXPECT_EQ(run(toLinesDown() + typed(answer)), Shown::title);
  }
}

TEST_F(SizePromptsTest, RejectedLinesDownKeepsTheDotsAcross) {
  // The refused 200 repeats only the lines prompt, so 10 answers it and the width still comes from
  // the 20 dots: 61.
  ASSERT_EQ(run(toDotsAcross() + typed("20") + typed("200") + typed("10") + Keys{"b"}),
            Shown::width);
  EXPECT_EQ(rowText(device.shown, 15).substr(11, 27), "Your pig pens will be  61  ");
}

TEST_F(SizePromptsTest, NoOnTheWidthAsksEverythingAgainAndTheNewPensCount) {
  ASSERT_EQ(run(toWidth() + Keys{"n"}), Shown::dotsAcross);
  ASSERT_EQ(run(toWidth() + Keys{"N"} + typed("39")), Shown::linesDown);
  ASSERT_EQ(run(toWidth() + Keys{"N"} + typed("39") + typed("5")), Shown::penSize);
  ASSERT_EQ(run(toWidth() + Keys{"N"} + typed("39") + typed("5") + Keys{"S"}), Shown::width);
  // The new 39 dots and small pens give 2 * 39 + 1 = 79, so nothing of the first round's answers
  // is left in the width.
  EXPECT_EQ(rowText(device.shown, 15).substr(9, 27), "You pig pens will be  79  c");
}

TEST_F(SizePromptsTest, WidthBeyondSinglePrecisionOverflowsOnceTheMessageHasBegun) {
  // -2E38 still fits a single and, being negative, passes the limit; three times as much does not
  // fit, so the error comes only at the width.
  EXPECT_EQ(fatalErrorOf(toDotsAcross() + typed("-2E38") + typed("10") + Keys{"b"}),
            error::overflow);
  const ConsoleState& s = console.screen();
  EXPECT_EQ(rowText(s, 15), std::string(11, ' ') + "Your pig pens will be " + std::string(47, ' '));
  EXPECT_EQ(s.cursorRow(), 15);
  // The message starts at column 12 and has 22 characters, so the cursor stands at 34, where the
  // number would have begun.
  EXPECT_EQ(s.cursorColumn(), 34);
}

TEST_F(SizePromptsTest, TypedNumberBeyondSinglePrecisionOverflows) {
  // The error comes from the conversion to a single, before the limit is compared; otherwise this
  // number would only ask again.
  EXPECT_EQ(fatalErrorOf(toDotsAcross() + typed("1E39")), error::overflow);
}

}  // namespace
}  // namespace boxdot::flowtest
