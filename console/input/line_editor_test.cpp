/*
 * Plays key sequences into a fresh LineEditor, with no console involved, and reads back its text,
 * cursor, insert mode and the result of a key. Small helpers turn text, control letters and scan
 * codes into key values, and operator+ joins them into one sequence. apply runs such a sequence
 * and counts the refused keys as beeps. A table of cases compares the state after a whole
 * sequence, while the separate tests look at single keys: whether they end insert mode, which
 * outcome they report and where the text first changed.
 */
#include "console/input/line_editor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen/scan_codes.hpp"

namespace boxdot {
namespace {

// Takes an int, so named scan codes and a bare number such as 30 can both be passed; the cast
// keeps the low eight bits only.
KeyValue ext(int scanCode) { return extendedKey(static_cast<std::uint8_t>(scanCode)); }
// Subtracting '@' (64) gives the control code: 'C' is 67 and becomes 3, ']' is 93 and becomes 29.
// Only '@' to '_' land in 0 to 31; a small 'c' would give 35, an ordinary character.
KeyValue ctrl(char letter) { return KeyValue::character(static_cast<std::uint8_t>(letter - '@')); }

// Character keys, which the editor looks up in its table of control codes. ctrl('M') yields the
// same code 13 as enter.
const KeyValue enter = "\r", esc = "\x1b", backspace = "\b", tab = "\t";
// Extended keys, which the editor maps by scan code instead. up, down, pgUp, pgDn, ctrlHome and
// ctrlPgDn have no editing job and serve as keys that must be refused.
const KeyValue home = ext(scan::home), up = ext(scan::up), pgUp = ext(scan::pageUp),
               left = ext(scan::left), right = ext(scan::right), end = ext(scan::end),
               down = ext(scan::down), pgDn = ext(scan::pageDown), insert = ext(scan::insert),
               del = ext(scan::del), wordLeft = ext(scan::ctrlLeft),
               wordRight = ext(scan::ctrlRight), ctrlEnd = ext(scan::ctrlEnd),
               ctrlPgDn = ext(scan::ctrlPageDown), ctrlHome = ext(scan::ctrlHome),
               ctrlBreak = ext(scan::ctrlBreak);

// One key value per character of `text`.
std::vector<KeyValue> typed(const std::string& text) {
  std::vector<KeyValue> keys;
  // char may be signed; the cast gives '\xff' the code 255.
  for (char c : text) keys.push_back(KeyValue::character(static_cast<std::uint8_t>(c)));
  return keys;
}

// The left list is taken by value and extended, so sums chain from left to right in the order the
// keys are pressed, and no source list is changed.
std::vector<KeyValue> operator+(std::vector<KeyValue> a, const std::vector<KeyValue>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Holds the whole editor, so a test can read its state or go on pressing keys in it.
struct Outcome {
  LineEditor editor;
  int beeps = 0;
};

// Starts with an empty line, cursor 0 and insert mode off. Enter and break do not stop the loop,
// since the editor only reports them; every key in the list is applied.
Outcome apply(const std::vector<KeyValue>& keys) {
  Outcome out;
  for (const KeyValue& key : keys) {
    if (out.editor.applyKey(key).outcome == EditOutcome::refused) ++out.beeps;
  }
  return out;
}

struct Case {
  // Becomes part of the GoogleTest name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::vector<KeyValue> keys;
  std::string line;
  std::size_t cursor;
  bool insertMode;
  // Refused keys over the whole sequence, not just for the last key.
  int beeps;
};

// As long as maxLineLength allows. The number is written out, so changing the limit makes cases
// fail instead of moving them along with it.
const std::string full(255, 'x');

class EditingKeys : public ::testing::TestWithParam<Case> {};

// The first changed index is not compared here; ReportsTheFirstChangedIndex covers it.
TEST_P(EditingKeys, Edit) {
  const Case& c = GetParam();
  const Outcome out = apply(c.keys);
  EXPECT_EQ(out.editor.line(), c.line);
  EXPECT_EQ(out.editor.cursorIndex(), c.cursor);
  EXPECT_EQ(out.editor.insertMode(), c.insertMode);
  EXPECT_EQ(out.beeps, c.beeps);
}

// Tab types 8 - cursor % 8 blanks, or none if they don't all fit. At 247 that is one blank, giving
// length 248; at 250 it is six, and 256 passes the limit, so the key is refused. Inside a full
// line at cursor 30, two blanks overwrite and the length stays 255. The literal "ab\x82" "cd" is
// split because c and d would otherwise be read as further hex digits. Lists that mix in string
// literals name std::vector<KeyValue>, as the element type can't be deduced from them.
INSTANTIATE_TEST_SUITE_P(
    LineEditor, EditingKeys,
    ::testing::Values(
        // Ordinary characters.
        Case{"TypesAndAppends", typed("12 ab"), "12 ab", 5, false, 0},
        Case{"TypesTheNamedControlCodes",
             typed("\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"),
             "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a", 11, false, 0},
        Case{"TypesCtrlBackspaceAndHighCodes", typed("\x7f\xff\x82"), "\x7f\xff\x82", 3, false, 0},
        Case{"OverwritesAtTheCursor", typed("abc") + std::vector{home} + typed("XY"), "XYc", 2,
             false, 0},
        Case{"InsertsAtTheCursor", typed("abc") + std::vector{home, insert} + typed("XY"),
             "XYabc", 2, true, 0},
        // The 255 limit.
        Case{"RefusesThe256th", typed(full + "y"), full, 255, false, 1},
        Case{"OverwritesInsideAFullLine", typed(full) + std::vector{home} + typed("y"),
             "y" + full.substr(1), 1, false, 0},
        Case{"RefusesInsertingIntoAFullLine",
             typed(full) + std::vector{home, insert} + typed("y"), full, 0, true, 1},
        Case{"RightAtTheEndOfAFullLineBeeps", typed(full) + std::vector{right}, full, 255, false,
             1},
        // Right switches insert mode off before its refused blank.
        Case{"RightAtTheEndOfAFullLineInInsertMode", typed(full) + std::vector{insert, right},
             full, 255, false, 1},
        // Editing keys and their control twins.
        Case{"EnterKeepsTheLine", typed("ab") + std::vector{enter}, "ab", 2, false, 0},
        Case{"EscErases", typed("abc") + std::vector{left, esc}, "", 0, false, 0},
        Case{"CtrlUErases", typed("abc") + std::vector{ctrl('U')}, "", 0, false, 0},
        Case{"LeftMoves", typed("ab") + std::vector{left}, "ab", 1, false, 0},
        Case{"LeftStopsAtZero", typed("a") + std::vector{left, left, ctrl(']')}, "a", 0, false, 0},
        Case{"RightMoves", typed("ab") + std::vector{home, right, ctrl('\\')}, "ab", 2, false, 0},
        Case{"RightAtTheEndTypesABlank", typed("ab") + std::vector{right, ctrl('\\')}, "ab  ", 4,
             false, 0},
        Case{"HomeAndEnd", typed("abc") + std::vector{home, right, end, left, ctrl('K')}, "abc", 0,
             false, 0},
        Case{"CtrlNIsEnd", typed("abc") + std::vector{home, ctrl('N')}, "abc", 3, false, 0},
        Case{"WordLeftSkipsSeparatorsThenTheWord", typed("12 ab!") + std::vector{wordLeft},
             "12 ab!", 3, false, 0},
        Case{"WordLeftTwiceReachesZero", typed("ab, cd") + std::vector{wordLeft, ctrl('B')},
             "ab, cd", 0, false, 0},
        Case{"WordRightStopsOnTheNextWord", typed("ab, cd") + std::vector{home, wordRight},
             "ab, cd", 4, false, 0},
        Case{"WordRightFromASeparator",
             typed("ab, cd") + std::vector{home, right, right, ctrl('F')}, "ab, cd", 4, false, 0},
        Case{"WordRightStopsAtTheEnd", typed("ab, cd") + std::vector{home, wordRight, wordRight},
             "ab, cd", 6, false, 0},
        Case{"AccentedLettersSeparateWords", typed("ab\x82" "cd") + std::vector{wordLeft}, "ab\x82" "cd",
             3, false, 0},
        Case{"CtrlEndErasesToTheEnd", typed("abcd") + std::vector{home, right, ctrlEnd}, "a", 1,
             false, 0},
        Case{"CtrlEIsCtrlEnd", typed("abcd") + std::vector{left, ctrl('E')}, "abc", 3, false, 0},
        Case{"CtrlJDoesNothingMore", typed("ab") + std::vector{ctrl('J')}, "ab", 2, false, 0},
        Case{"BackspaceDeletesBefore", typed("abc") + std::vector{left, backspace}, "ac", 1, false,
             0},
        Case{"BackspaceAtZeroDeletesAtTheCursor", typed("abc") + std::vector{home, backspace},
             "bc", 0, false, 0},
        Case{"BackspaceOnAnEmptyLineIsSilent", std::vector{backspace, ctrl('H')}, "", 0, false, 0},
        Case{"DeleteAtTheCursor", typed("abc") + std::vector{home, del}, "bc", 0, false, 0},
        Case{"DeleteAtTheEndDoesNothing", typed("abc") + std::vector{del}, "abc", 3, false, 0},
        Case{"TabToTheNextStop", typed("abc") + std::vector{tab}, "abc     ", 8, false, 0},
        Case{"TabOnAStopTypesEight", std::vector{ctrl('I')}, "        ", 8, false, 0},
        Case{"TabOverwrites", typed("abcdefghij") + std::vector{home, right, tab}, "a       ij",
             8, false, 0},
        Case{"TabInserts", typed("ab") + std::vector{home, insert, tab}, "        ab", 8, true, 0},
        Case{"TabToStop248Fits", typed(std::string(247, 'x')) + std::vector{tab},
             std::string(248, 'x').replace(247, 1, " "), 248, false, 0},
        Case{"TabPastTheLimitTypesNone", typed(std::string(250, 'x')) + std::vector{tab},
             std::string(250, 'x'), 250, false, 1},
        Case{"TabInsideAFullLineOverwrites",
             typed(full) + std::vector{home} + std::vector<KeyValue>(30, right) +
                 std::vector{tab},
             full.substr(0, 30) + "  " + full.substr(32), 32, false, 0},
        Case{"InsertTogglesBack", std::vector{insert, ctrl('R')}, "", 0, false, 0},
        // Other keys: silent or refused, never a change.
        Case{"FunctionKeysAreSilent",
             typed("a") + std::vector{insert, ext(scan::f1), ext(scan::f10), ext(scan::f11), ext(scan::f12)}, "a", 1, true,
             0},
        Case{"CtrlTIsSilent", typed("a") + std::vector{ctrl('T')}, "a", 1, false, 0},
        Case{"OtherKeysBeepAndKeepInsertMode",
             typed("ab") + std::vector<KeyValue>{left, insert, up, down, pgUp, pgDn, ctrlHome, ctrlPgDn,
                                       ext(30), ext(scan::ctrlPageUp), ctrl('G'), ctrl('L'), "\x1e", "\x1f"},
             "ab", 1, true, 12},
        Case{"NonKeyValuesAreIgnored", typed("a") + std::vector<KeyValue>{KeyValue{},
                                                                          KeyValue::character(0)},
             "a", 1, false, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// Insert mode stays on for the last four editing rows and goes off for the rest.
TEST(LineEditor, WhichKeysSwitchInsertModeOff) {
  // One key and whether insert mode is still on after it.
  struct Row {
    KeyValue key;
    bool staysOn;
  };
  // Keys with the same action stand side by side, the plain key before its control twin, so a
  // change to just one of them shows up.
  const std::vector<Row> rows = {
      {enter, false},     {ctrl('M'), false}, {esc, false},       {ctrl('U'), false},
      {left, false},      {ctrl(']'), false}, {right, false},     {ctrl('\\'), false},
      {home, false},      {ctrl('K'), false}, {end, false},       {ctrl('N'), false},
      {wordLeft, false},  {ctrl('B'), false}, {wordRight, false}, {ctrl('F'), false},
      {ctrlEnd, false},   {ctrl('E'), false}, {ctrl('J'), false}, {ctrl('C'), false},
      {ctrlBreak, false}, {backspace, true},  {del, true},        {tab, true},
  };
  for (const Row& row : rows) {
    // left has to come before insert, because it would switch the mode off again. It also puts the
    // cursor at 2 of 3, so right moves onto the end instead of typing a blank, and both backspace
    // and del have a character to remove.
    Outcome out = apply(typed("abc") + std::vector{left, insert, row.key});
    // The rows have no names, so the key itself is printed to tell which one failed.
    EXPECT_EQ(out.editor.insertMode(), row.staysOn) << "key " << testing::PrintToString(row.key);
  }
}

// The outcome is what readLine acts on: finished returns the line, interrupted ends the program
// and refused beeps. Both break keys, a character code and a scan code, must give the same
// outcome.
TEST(LineEditor, TellsFinishAndBreak) {
  const std::vector<std::pair<KeyValue, EditOutcome>> rows = {
      {enter, EditOutcome::finished},
      {ctrl('C'), EditOutcome::interrupted},
      {ctrlBreak, EditOutcome::interrupted},
      {up, EditOutcome::refused},
      {"a", EditOutcome::none},
  };
  for (const auto& [key, outcome] : rows) {
    LineEditor editor;
    // Puts one character into the line first, so the key under test meets a line that isn't empty;
    // the result of this key is dropped on purpose.
    static_cast<void>(editor.applyKey("1"));
    EXPECT_EQ(editor.applyKey(key).outcome, outcome) << testing::PrintToString(key);
  }
}

// readLine redraws from this index on, so one that is too high would leave old characters on the
// screen. No value means no redraw, which is different from index 0.
TEST(LineEditor, ReportsTheFirstChangedIndex) {
  struct Row {
    const char* name;
    std::vector<KeyValue> setup;
    KeyValue key;
    std::optional<std::size_t> firstChanged;
  };
  // Esc reports 0 although left put the cursor at 2, because it erases the whole line; Ctrl-End
  // from the same place reports 2. Backspace at cursor 3 first steps back, so it reports 2. Right
  // at the end of "ab" types a blank at index 2, while left only moves and reports nothing.
  const std::vector<Row> rows = {
      {"typed", typed("abc"), "d", 3u},
      {"overwritten", typed("abc") + std::vector{home, right}, "X", 1u},
      {"inserted", typed("abc") + std::vector{home, insert}, "X", 0u},
      {"backspace", typed("abc"), backspace, 2u},
      {"delete", typed("abc") + std::vector{home, right}, del, 1u},
      {"erased", typed("abc") + std::vector{left}, esc, 0u},
      {"erasedEmpty", {}, esc, std::nullopt},
      {"erasedToEnd", typed("abc") + std::vector{left}, ctrlEnd, 2u},
      {"erasedAtEnd", typed("abc"), ctrlEnd, std::nullopt},
      {"rightAtEnd", typed("ab"), right, 2u},
      {"moved", typed("ab"), left, std::nullopt},
      {"refused", typed(full), "y", std::nullopt},
  };
  for (const Row& row : rows) {
    // A copy that isn't const, since applyKey changes the editor; the key under test is pressed
    // after the setup, so only its own result is compared.
    LineEditor editor = apply(row.setup).editor;
    EXPECT_EQ(editor.applyKey(row.key).firstChanged, row.firstChanged) << row.name;
  }
}

}  // namespace
}  // namespace boxdot
