/*
 * Runs the whole screen flow on scripted keys and checks which screen it stops at. The
 * parameterized cases pair a screen with one key and the screen that must follow; roadTo supplies
 * the keys that lead to the starting screen. The single tests after them cover what one key cannot
 * show: keys following a dropped one, answers typed ahead of the question, the printer's opening
 * and closing, and the way out.
 */
#include <gtest/gtest.h>

#include "app/screens/testing/flow_test_support.hpp"

namespace boxdot::flowtest {
namespace {

const char* nameOf(Shown shown) {
  // Indexed by the value of Shown, so the names must keep the order of its enumerators.
  static const char* const names[] = {
      "title", "directions",    "dots across",   "lines down", "pen size",
      "width", "printer ready", "job completed", "closing",    "unknown",
  };
  return names[static_cast<int>(shown)];
}

struct KeyCase {
  Shown at;
  KeyValue key;
  Shown next;  // the same screen: the key is dropped
};

// GoogleTest finds this by its name and uses it to describe a case in its messages, instead of
// dumping the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << nameOf(c.at) << " + " << ::testing::PrintToString(c.key) << " -> " << nameOf(c.next);
}

// Covers the screens that a KeyCase below starts from. For another screen it records a failure and
// returns no keys, so a new starting screen needs its own line here.
Keys roadTo(Shown screen) {
  switch (screen) {
    case Shown::title:
      return {};
    case Shown::directions:
      return toDirections();
    case Shown::penSize:
      return toPenSize();
    case Shown::width:
      return toWidth();
    case Shown::printerReady:
      return toPrinterReady();
    case Shown::jobCompleted:
      return toJobCompleted();
    default:
      ADD_FAILURE() << "unreachable in this table";
      return {};
  }
}

class DriverKeys : public FlowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DriverKeys, LeadWhereTheScreenSaysOrAreDropped) {
  const KeyCase& c = GetParam();
  // The first run proves that the road ends at the screen under test, so a broken road is not
  // mistaken for a wrong key. The second travels the same road again with one key more; for a
  // dropped key it must stop at the same screen.
  ASSERT_EQ(run(roadTo(c.at)), c.at);
  EXPECT_EQ(run(roadTo(c.at) + Keys{c.key}), c.next);
}

using enum Shown;

// Esc is dropped on the title, though it leads back here from the prompts. The byte 0xD9 is Y
// (0x59) with the high bit set and must not pass for Y.
INSTANTIATE_TEST_SUITE_P(
    Title, DriverKeys,
    ::testing::Values(KeyCase{title, "Y", directions}, KeyCase{title, "y", directions},
                      KeyCase{title, "Q", closing}, KeyCase{title, "q", closing},
                      KeyCase{title, "N", dotsAcross}, KeyCase{title, "n", dotsAcross},
                      KeyCase{title, esc, title}, KeyCase{title, enter, title},
                      KeyCase{title, ctrlC, title}, KeyCase{title, f1, title},
                      KeyCase{title, up, title}, KeyCase{title, "x", title},
                      KeyCase{title, "\xD9", title}));

// Any key at all leaves the directions, an extended one as one key.
INSTANTIATE_TEST_SUITE_P(
    Directions, DriverKeys,
    ::testing::Values(KeyCase{directions, enter, title}, KeyCase{directions, "x", title},
                      KeyCase{directions, esc, title}, KeyCase{directions, ctrlC, title},
                      KeyCase{directions, f1, title}, KeyCase{directions, up, title}));

// All four letters lead to the same screen, so these cases do not tell which pen setting was
// stored.
INSTANTIATE_TEST_SUITE_P(
    PenSize, DriverKeys,
    ::testing::Values(KeyCase{penSize, "B", width}, KeyCase{penSize, "b", width},
                      KeyCase{penSize, "S", width}, KeyCase{penSize, "s", width},
                      KeyCase{penSize, esc, title}, KeyCase{penSize, enter, penSize},
                      KeyCase{penSize, "Y", penSize}, KeyCase{penSize, ctrlC, penSize},
                      KeyCase{penSize, f1, penSize}, KeyCase{penSize, up, penSize}));

// N goes back to the first size prompt and Esc to the title; only the title's entry resets the
// data.
INSTANTIATE_TEST_SUITE_P(Width, DriverKeys,
                         ::testing::Values(KeyCase{width, "Y", printerReady},
                                           KeyCase{width, "y", printerReady},
                                           KeyCase{width, "N", dotsAcross},
                                           KeyCase{width, "n", dotsAcross},
                                           KeyCase{width, esc, title}, KeyCase{width, enter, width},
                                           KeyCase{width, "b", width}, KeyCase{width, ctrlC, width},
                                           KeyCase{width, f1, width}, KeyCase{width, up, width}));

// Enter ends at the job-completed question because printing decides its own next state and waits
// for no key. A line feed, code 10, is not the 13 that the rule asks for and is dropped.
INSTANTIATE_TEST_SUITE_P(PrinterReady, DriverKeys,
                         ::testing::Values(KeyCase{printerReady, enter, jobCompleted},
                                           KeyCase{printerReady, esc, title},
                                           KeyCase{printerReady, "Y", printerReady},
                                           KeyCase{printerReady, "y", printerReady},
                                           KeyCase{printerReady, "\n", printerReady},
                                           KeyCase{printerReady, ctrlC, printerReady},
                                           KeyCase{printerReady, f1, printerReady},
                                           KeyCase{printerReady, up, printerReady}));

// Esc leaves the earlier questions but has no rule here, so only the four letters answer.
INSTANTIATE_TEST_SUITE_P(JobCompleted, DriverKeys,
                         ::testing::Values(KeyCase{jobCompleted, "Y", title},
                                           KeyCase{jobCompleted, "y", title},
                                           KeyCase{jobCompleted, "N", closing},
                                           KeyCase{jobCompleted, "n", closing},
                                           KeyCase{jobCompleted, esc, jobCompleted},
                                           KeyCase{jobCompleted, enter, jobCompleted},
                                           KeyCase{jobCompleted, ctrlC, jobCompleted},
                                           KeyCase{jobCompleted, f1, jobCompleted}));

class DriverTest : public FlowTest {};

// A dropped key is gone, and the next key is read as typed.
TEST_F(DriverTest, DroppedKeysLoseNoKeyThatFollows) {
  // F1 is an extended key: if part of it stayed behind, the n after it would not be the next key
  // read.
  EXPECT_EQ(run(Keys{"x", esc, f1, "n"}), dotsAcross);
  EXPECT_EQ(run(toPenSize() + Keys{"x", up, "s"}), width);
  EXPECT_EQ(rowText(device.shown, 15).substr(9, 4), "You ");
  EXPECT_EQ(run(toPrinterReady() + Keys{"Y", enter}), jobCompleted);
}

TEST_F(DriverTest, JobCompletedQuestion) {
  ASSERT_EQ(run(toJobCompleted()), jobCompleted);
  expectCharacters(
      device.shown,
      pictureOf({{15, 10, "Job completed............Do you want to do that again? <Y/N>"}}));
  // 23 is the grey on blue that the title left in force; the question sets no colours of its own.
  expectAllAttributes(device.shown, 23);
  // The question is printed on row 15 with a line end, which puts the cursor at the start of the
  // next row.
  EXPECT_EQ(device.shown.cursorRow(), 16);
  EXPECT_EQ(device.shown.cursorColumn(), 1);
}

// The printer stays open from the sheet to the next title, which closes it.
TEST_F(DriverTest, TheTitleClosesThePrinterASheetOpened) {
  ASSERT_EQ(run(toJobCompleted()), jobCompleted);
  EXPECT_TRUE(printer.isOpen());
  // The longer run prints a sheet again before y leads to the title, so the closed printer is the
  // work of that last entry.
  ASSERT_EQ(run(toJobCompleted() + Keys{"y"}), title);
  EXPECT_FALSE(printer.isOpen());
}

// Keys typed while the sheet prints wait for the question.
TEST_F(DriverTest, AnAnswerTypedDuringPrintingIsTakenByTheQuestion) {
  EXPECT_EQ(run(toJobCompleted() + Keys{"n"}), closing);
  // The x is dropped, Y starts over at the title, and the q left in the queue is answered there.
  EXPECT_EQ(run(toJobCompleted() + Keys{"x", "Y", "q"}), closing);
}

TEST_F(DriverTest, QuitShowsTheClosingScreenAndEndsNormally) {
  EXPECT_EQ(run({"q"}), closing);
  // The one press wait is the closing screen's pause; the key loops do not add to this count.
  EXPECT_EQ(device.pressWaits, 1);
}

}  // namespace
}  // namespace boxdot::flowtest
