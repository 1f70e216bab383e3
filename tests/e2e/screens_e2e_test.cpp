// The title, directions and job-completed screens on a real terminal, with
// the keys that lead between them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/screens/directions_text.hpp"
#include "tests/e2e/harness.hpp"
#include "tests/e2e/screens_flow_support.hpp"

namespace boxdot::e2e {
namespace {

using namespace flow;

const std::vector<std::string> titleScreen = rowsWith({
    {3, std::string(25, ' ') + "╔" + repeated("═", 30) + "╗"},
    {4, std::string(25, ' ') + "║ CREATE `SQUAREFENCE' PUZZLES ║"},
    {5, std::string(25, ' ') + "╚" + repeated("═", 30) + "╝"},
    {15, " " + titleQuestion},
    {25, std::string(13, ' ') + "Made by the boxdot project - free Squarefence sheets"},
});

// 1F white on blue, 4F white on red, 00 black on black (the shadow: its
// full blocks are drawn as black blanks), 17 grey on blue.
std::vector<std::string> titleAttributes() {
  std::vector<std::string> rows = uniformAttributes(0x1F);
  rows[2] = attributeRow({{1, 24, 0x1F}, {25, 58, 0x4F}, {59, 80, 0x1F}});
  rows[3] = attributeRow({{1, 24, 0x1F}, {25, 58, 0x4F}, {59, 60, 0x00}, {61, 80, 0x1F}});
  rows[4] = rows[3];
  rows[5] = attributeRow({{1, 26, 0x1F}, {27, 60, 0x00}, {61, 80, 0x1F}});
  rows[14] = attributeRow({{1, 1, 0x1F}, {2, 46, 0x17}, {47, 80, 0x1F}});
  rows[24] = attributeRow({{1, 13, 0x1F}, {14, 65, 0x17}, {66, 80, 0x1F}});
  return rows;
}

// Checks text, colours and the hidden cursor together. The tests settle the session before they
// call it, so that a frame still being drawn is not compared.
void expectTitleScreen(Session& session) {
  EXPECT_TRUE(screenIs(session, titleScreen));
  EXPECT_TRUE(attributesAre(session, 1, 1, titleAttributes()));
  EXPECT_FALSE(session.cursor().visible);
}

// Its words are the screen's own (directions_text.hpp); where they stand,
// the test's.
std::vector<std::string> directionsScreen() {
  std::vector<std::string> rows{std::string(16, ' ') + std::string(directionsNote)};
  for (std::string_view row : directionRows) rows.emplace_back(row);
  rows.insert(rows.end(), {"", "", std::string(29, ' ') + std::string(directionsPrompt)});
  return rows;
}

TEST(TitleScreen, ShownCellByCellWithColours) {
  Session session;
  startAtTitle(session);
  session.settle();
  expectTitleScreen(session);
}

// NO_COLOR: the same title in the terminal's own colours, the bright
// white of the title and its screen as bold; the prompt's cursor keeps its
// shapes. COLORTERM says nothing against it.
TEST(TitleScreen, NoColourShowsTheTerminalsColoursAndBrightAsBold) {
  // COLORTERM offers full colour on purpose, to show that NO_COLOR wins over it.
  Options options;
  options.env = {{"NO_COLOR", "1"}, {"COLORTERM", "truecolor"}};
  Session session(options);
  startAtTitle(session);
  session.settle();
  EXPECT_TRUE(screenIs(session, titleScreen));
  const std::vector<std::string> attributes = titleAttributes();
  // Gathers the place of each wrong cell, so that one failure lists them all instead of up to
  // 2,000 separate ones.
  std::string differences;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::string& hex = attributes[static_cast<std::size_t>(row - 1)];
      // Each cell takes three characters in the row, two hex digits and a blank, so column 47
      // starts at index 46 * 3 = 138.
      const int attribute = std::stoi(hex.substr(static_cast<std::size_t>(column - 1) * 3, 2),
                                      nullptr, 16);
      const ScreenCell cell = session.cell(row, column);
      // Bit 08 of the attribute is the bright foreground: 1F and 4F must come out bold, 17, 40 and
      // 00 not.
      if (cell.fg != defaultColour || cell.bg != defaultColour || cell.blink ||
          cell.bold != ((attribute & 0x08) != 0)) {
        differences += " " + std::to_string(row) + "," + std::to_string(column);
      }
    }
  }
  EXPECT_EQ(differences, "");
  // The cells show only the final state, so the raw output is searched as well: neither an
  // extended foreground colour nor the blue background may have been sent at any time.
  EXPECT_EQ(session.output().find("\x1b[38;"), std::string::npos);
  EXPECT_EQ(session.output().find("\x1b[44"), std::string::npos);

  session.send("n");
  // The title hides the cursor, so its return shows that the number prompt has been reached.
  EXPECT_TRUE(session.waitUntil([](const Session& s) { return s.cursor().visible; }));
  EXPECT_EQ(session.cursor().shape, 4) << "steady underline: overwriting";
  session.send(insert);
  EXPECT_TRUE(session.waitUntil([](const Session& s) { return s.cursor().shape == 2; }))
      << "steady block: inserting";
}

// Esc, Ctrl-C, F1, an arrow and other letters leave the title as it is,
// and the next key still counts.
TEST(TitleScreen, KeysItDoesNotTakeChangeNothing) {
  Session session;
  startAtTitle(session);
  session.settle();
  // The two letters are wrapped as std::string because the braced list must have one element type
  // for the loop to deduce.
  for (const std::string& key : {esc, ctrlC, f1, up, std::string("x"), std::string("Z")}) {
    session.send(key);
  }
  session.settle();
  // Ctrl-C must arrive as an ordinary key and not end the program.
  EXPECT_FALSE(session.exited());
  expectTitleScreen(session);
  session.send("N");
  EXPECT_TRUE(session.waitForText(15, 10, "How long will each line be?")) << session.screenText();
}

TEST(DirectionsScreen, ShownCellByCellAndAnExtendedKeyReturnsToTheTitle) {
  Session session;
  startAtTitle(session);
  session.send("y");
  ASSERT_TRUE(session.waitForText(25, 30, "Press <ENTER> to continue........."))
      << session.screenText();
  session.settle();
  EXPECT_TRUE(screenIs(session, directionsScreen()));
  std::vector<std::string> attributes = uniformAttributes(0x17);
  attributes[0] = attributeRow({{1, 16, 0x17}, {17, 67, 0x1F}, {68, 80, 0x17}});
  EXPECT_TRUE(attributesAre(session, 1, 1, attributes));

  // One key, though the terminal sends it as three bytes.
  session.send(f1);
  ASSERT_TRUE(session.waitForText(15, 2, titleQuestion)) << session.screenText();
  session.settle();
  expectTitleScreen(session);
  session.send("q");
  EXPECT_TRUE(session.waitForTextAnywhere("We hope you enjoy playing Squarefence."));
}

// A sheet to /dev/null, the question after it, and Y back to a fresh title.
TEST(JobCompleted, AskedAfterTheSheetAndYesReturnsToTheTitle) {
  Options options;
  options.env = {{"BOXDOT_PRINTER", "/dev/null"}};
  Session session(options);
  startAtTitle(session);
  // The whole road in one go: no directions, 3 dots across, 2 lines down, big pens, width
  // confirmed, printer ready.
  session.send("n3\r2\rby\r");
  ASSERT_TRUE(session.waitForText(15, 10, "Job completed")) << session.screenText();
  session.settle();
  EXPECT_TRUE(screenIs(
      session,
      {"", "", "", "", "", "", "", "", "", "", "", "", "", "",
       std::string(9, ' ') + "Job completed............Do you want to do that again? <Y/N>"}));
  EXPECT_TRUE(attributesAre(session, 1, 1, uniformAttributes(0x17)));

  session.send(esc);
  // Gives the program time to act on the Esc; the check after it does not wait, so it shows that
  // the question is still there.
  session.settle();
  EXPECT_TRUE(session.waitForText(15, 10, "Job completed", 0ms));
  session.send("y");
  ASSERT_TRUE(session.waitForText(15, 2, titleQuestion)) << session.screenText();
  session.settle();
  // The title must come back complete, with its colours and hidden cursor, over the plain 17 of
  // the question's screen.
  expectTitleScreen(session);
}

}  // namespace
}  // namespace boxdot::e2e
