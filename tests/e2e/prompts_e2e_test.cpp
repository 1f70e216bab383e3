// The sheet-size prompts on a real terminal: typing and editing a number,
// the width messages and where each answer leads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.hpp"
#include "tests/e2e/screens_flow_support.hpp"

namespace boxdot::e2e {
namespace {

using namespace flow;

// The trailing blank counts in the layout: the question starts in column 10 and is 54 characters
// long, so the answer begins in column 64, where the cursor checks below look for it. The lines
// question has 61 characters, which puts its answer in column 71. A change to either text moves
// these columns.
const std::string dotsQuestion = "How long will each line be? 65 is the largest number. ";
const std::string linesQuestion = "How many lines down the paper do you want? No more than 132. ";
const std::string startAgain = "Press <ENTER> without a number to start again.";
const std::string escapeLine = "Press <Esc> to start again .....";
// The leading blank fills column 1, because this text is compared as the whole of row 18.
const std::string widthQuestion =
    " Can you print that many characters across on your printer? <Y>es / <N>o";

// Blank but for row 15 and the bottom line.
std::vector<std::string> promptScreen(const std::string& row15, const std::string& row25) {
  // Both arguments are rows from column 1 on, so a caller puts the leading blanks in itself.
  return rowsWith({{15, row15}, {25, row25}});
}

// Leaves the session at the empty dots field, with the bottom line drawn too. A failed ASSERT ends
// only this helper and not the calling test, so the tests go on to assert what they need next.
void goToDotsAcross(Session& session) {
  startAtTitle(session);
  session.send("n");
  ASSERT_TRUE(session.waitForText(25, 20, startAgain)) << session.screenText();
  ASSERT_TRUE(session.waitForText(15, 10, dotsQuestion)) << session.screenText();
}

// Tries again until visibility, place and shape all match in a single reading of the cursor, so a
// half-finished move cannot pass by mixing two states. Rows and columns count from 1.
bool cursorAt(Session& session, int row, int column, int shape) {
  return session.waitUntil([&](const Session& s) {
    const CursorInfo c = s.cursor();
    return c.visible && c.row == row && c.column == column && c.shape == shape;
  });
}

// Cursor shapes as the DECSCUSR sequence numbers them: 4 is a steady underline, shown while typing
// overwrites, and 2 a steady block, shown while it inserts.
constexpr int underline = 4;
constexpr int halfBlock = 2;

// A paste far longer than the line: the line is full at 255 characters, and
// the refused rest rings the bell once a burst, not once a character.
TEST(DotsAcrossPrompt, ALongPasteFillsTheLineAndRingsOnceABurst) {
  Session session;
  goToDotsAcross(session);
  ASSERT_TRUE(cursorAt(session, 15, 64, underline)) << session.screenText();
  session.send(std::string(100'000, '7'));
  // 255 characters from column 64 take 17 cells of row 15, 80 each of rows 16 and 17, and the last
  // 78 in row 18, which leaves the cursor in column 79.
  ASSERT_TRUE(cursorAt(session, 18, 79, underline)) << session.screenText();
  // The cursor comes to rest as soon as the line is full, while the rest of the paste may still be
  // on its way; the rows and bells are read only after that.
  session.settle();
  EXPECT_EQ(session.rowText(15).substr(63), std::string(17, '7'));
  EXPECT_EQ(session.rowText(16), std::string(80, '7'));
  EXPECT_EQ(session.rowText(17), std::string(80, '7'));
  EXPECT_EQ(session.rowText(18), std::string(78, '7') + "  ");
  // A range and not an exact count, as the number of bursts depends on how the paste is split up
  // on its way to the program.
  EXPECT_GE(session.bells(), 1);
  EXPECT_LT(session.bells(), 1000) << "of 99,745 keys refused";
}

TEST(DotsAcrossPrompt, AnEditedNumberIsShownAsTypedAndTaken) {
  Session session;
  goToDotsAcross(session);
  const std::string field = std::string(9, ' ') + dotsQuestion;
  ASSERT_TRUE(cursorAt(session, 15, 64, underline)) << session.screenText();
  EXPECT_TRUE(screenIs(session, promptScreen(field, std::string(19, ' ') + startAgain)));
  EXPECT_TRUE(attributesAre(session, 1, 1, uniformAttributes(0x17)));

  session.send("253");
  ASSERT_TRUE(session.waitForText(15, 64, "253"));
  EXPECT_TRUE(cursorAt(session, 15, 67, underline));
  // Back over the 3 and the 5, then overwrite the 5.
  session.send(left + left + "1");
  // The blank after the 3 shows that the 1 replaced the 5 and pushed nothing to the right.
  ASSERT_TRUE(session.waitForText(15, 64, "213 "));
  EXPECT_TRUE(cursorAt(session, 15, 66, underline));
  session.send(insert);
  EXPECT_TRUE(cursorAt(session, 15, 66, halfBlock));
  session.send("9");
  // The 9 goes in before the 3, which moves one cell on; the cursor stays on the 3, now in column
  // 67.
  ASSERT_TRUE(session.waitForText(15, 64, "2193 "));
  EXPECT_TRUE(cursorAt(session, 15, 67, halfBlock));
  // Backspace takes the 9, then Ctrl-H (BS, though the erase character is
  // DEL) the 1; both keep insert mode.
  session.send(backspace + "\b");
  // The two blanks check that the cells left over when the 3 moved back from column 67 to 65 were
  // cleared.
  ASSERT_TRUE(session.waitForText(15, 64, "23  "));
  EXPECT_TRUE(cursorAt(session, 15, 65, halfBlock));
  EXPECT_TRUE(screenIs(session, promptScreen(field + "23", std::string(19, ' ') + startAgain)));

  // Enter is pressed with the cursor on the 3, not at the end: the whole 23 must be taken, not
  // just what stands before the cursor.
  session.send(enter);
  ASSERT_TRUE(session.waitForText(15, 10, linesQuestion)) << session.screenText();
  EXPECT_TRUE(cursorAt(session, 15, 71, underline));
  session.send("10\rb");
  // The width proves which number was taken: 23 dots of big pens make 23 * 3 + 1 = 70.
  ASSERT_TRUE(session.waitForText(15, 12, "Your pig pens will be  70  characters wide."))
      << session.screenText();
}

// Each N on the width question asks the sizes again; the new pens count.
TEST(WidthConfirmation, MessagesForBothPensCellByCell) {
  Session session;
  goToDotsAcross(session);
  struct Case {
    const char* answers;
    int column;
    std::string message;
  };
  // Big pens are 3 * dots + 1 wide and small pens 2 * dots + 1: 20 gives 61, 39 gives 79, -5 gives
  // -14 and 2.5 gives 6. The negative and the fractional number pass the prompt unrounded, and the
  // pen letter counts in either case. Wording and column differ between the pens and are matched
  // exactly.
  const Case cases[] = {
      {"20\r10\rb", 12, "Your pig pens will be  61  characters wide."},
      {"39\r10\rs", 10, "You pig pens will be  79  characters wide."},
      {"-5\r10\rB", 12, "Your pig pens will be -14  characters wide."},
      {"2.5\r10\rS", 10, "You pig pens will be  6  characters wide."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    ASSERT_TRUE(session.waitForText(15, 10, dotsQuestion)) << session.screenText();
    session.send(c.answers);
    ASSERT_TRUE(session.waitForText(25, 26, escapeLine)) << session.screenText();
    ASSERT_TRUE(session.waitForText(15, c.column, c.message)) << session.screenText();
    session.settle();
    std::vector<std::string> rows =
        promptScreen(std::string(static_cast<std::size_t>(c.column - 1), ' ') + c.message,
                     std::string(25, ' ') + escapeLine);
    // The vector counts from 0, so this is screen row 18.
    rows[17] = widthQuestion;
    EXPECT_TRUE(screenIs(session, rows));
    EXPECT_TRUE(attributesAre(session, 1, 1, uniformAttributes(0x17)));
    EXPECT_FALSE(session.cursor().visible);
    // Leads back to the dots question, which the next case waits for first.
    session.send("n");
  }
}

TEST(SizePrompts, AboveTheLimitAsksAgainAndZeroStartsOver) {
  Session session;
  goToDotsAcross(session);
  session.send("66\r");
  // Asked afresh: the 66 is gone.
  ASSERT_TRUE(session.waitForText(15, 64, std::string(17, ' '))) << session.screenText();
  ASSERT_TRUE(cursorAt(session, 15, 64, underline));
  // 65 and 132 are the limits themselves and are accepted; 133 is one too many, so only the lines
  // question is asked again and the 65 stands.
  session.send("65\r133\r");
  ASSERT_TRUE(session.waitForText(15, 10, linesQuestion)) << session.screenText();
  ASSERT_TRUE(session.waitForText(15, 71, std::string(10, ' ')));
  session.send("132\r");
  ASSERT_TRUE(session.waitForText(15, 10, "Press `B' for big pens and `S' for small pens."))
      << session.screenText();
  session.send(esc);
  ASSERT_TRUE(session.waitForText(15, 2, titleQuestion)) << session.screenText();

  // Blanks alone at the dots question, and letters at the lines question below, count as no number
  // and lead back to the title.
  session.send("n   \r");
  ASSERT_TRUE(session.waitForText(15, 2, titleQuestion)) << session.screenText();
  session.send("n20\rabc\r");
  ASSERT_TRUE(session.waitForText(15, 2, titleQuestion)) << session.screenText();
  EXPECT_TRUE(session.waitForText(4, 26, "║ CREATE"));
}

TEST(PrinterReadyPrompt, OnlyEnterAndEscAct) {
  Options options;
  // Nothing is printed here, since Enter is not sent once the printer prompt is up.
  options.env = {{"BOXDOT_PRINTER", "/dev/null"}};
  Session session(options);
  goToDotsAcross(session);
  session.send("5\r3\rsy");
  ASSERT_TRUE(session.waitForText(15, 10, "Make sure your printer is turned on and press <ENTER>."))
      << session.screenText();
  session.settle();
  EXPECT_TRUE(screenIs(
      session,
      promptScreen(std::string(9, ' ') + "Make sure your printer is turned on and press <ENTER>.",
                   std::string(25, ' ') + escapeLine)));
  session.send("Yy " + f1 + ctrlC);
  session.settle();
  // With no time to wait, this only looks at the screen as it stands after the refused keys.
  EXPECT_TRUE(session.waitForText(15, 10, "Make sure your printer", 0ms));
  session.send(esc);
  ASSERT_TRUE(session.waitForText(15, 2, titleQuestion)) << session.screenText();
}

}  // namespace
}  // namespace boxdot::e2e
