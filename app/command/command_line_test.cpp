/*
 * Runs parseCommandLine and the help writers on tables of arguments and compares the resulting
 * request, or the exact refusal line, with what each row expects. Two helpers carry the tests:
 * parse is for command lines that must be read, refusalOf for those that must be refused. Since
 * refusals are compared word for word, a changed message, range or order of checks shows up here.
 * The later tables list only the options under test and put a common beginning with --sheet before
 * them.
 */
#include "app/command/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "termination/run_time_error.hpp"

namespace boxdot {
namespace {

using Mode = CommandLine::Mode;

// The command line as read; one refused fails the test with its line.
CommandLine parse(std::vector<std::string_view> arguments) {
  try {
    return parseCommandLine(arguments);
  } catch (const Failure& refusal) {
    // ADD_FAILURE records the failure without stopping the test. The empty result has
    // Mode::screens, so a caller that asserts Mode::sheet next stops there instead of comparing a
    // default request.
    ADD_FAILURE() << "refused: " << refusal.words;
    return {};
  }
}

// The one line a wrong command line is refused with; empty when it is read.
std::string refusalOf(std::vector<std::string_view> arguments) {
  try {
    parseCommandLine(arguments);
  } catch (const Failure& refusal) {
    // Every refusal in these tests is also checked for its kind and cause, so the tables need to
    // list only the words.
    EXPECT_TRUE(isRefusal(refusal)) << refusal.words;
    EXPECT_EQ(refusal.cause, Cause::badSetting) << refusal.words;
    return refusal.words;
  }
  return {};
}

// Each spelling is tried alone, the one way these two are accepted. The last line puts -h behind a
// complete sheet: the refusal repeats the argument as typed, "-h", not the row's long name.
TEST(CommandLine, NoArgumentsHelpAndVersion) {
  EXPECT_EQ(parse({}).mode, Mode::screens);
  for (const std::string_view help : {"--help", "-h"}) EXPECT_EQ(parse({help}).mode, Mode::help);
  for (const std::string_view version : {"--version", "-V"}) {
    EXPECT_EQ(parse({version}).mode, Mode::version);
  }
  EXPECT_EQ(refusalOf({"--sheet", "2x2", "-h"}), "-h takes no other arguments");
}

// One rule for both sizes: a whole number from 1 to its limit, read as the
// prompts read numbers; anything else is refused in one line.
TEST(CommandLine, SizesAreWholeNumbersFromOneToTheirLimits) {
  // An empty `error` means that the size must be read, and then the two numbers count; in a row
  // with an error they stay unused.
  struct Case {
    std::string_view size;
    float dotsAcross = 0, linesDown = 0;
    std::string error = {};
  };
  // The edges are tried from both sides: 65 and 132 are read, 66 and 133 are refused, as is 0.
  // &H41 is hexadecimal, 4 * 16 + 1 = 65, and &O17 is octal, 8 + 7 = 15. The refusal quotes the
  // bad half as well as the whole size.
  const Case cases[] = {
      {"1x1", 1, 1},
      {"65x132", 65, 132},
      {"&H41x&O17", 65, 15},
      {"65.00000001x1e2", 65, 100},  // stored as 65, as at the prompts
      {"-5x10", 0, 0, "bad dots across \"-5\" in \"-5x10\": a whole number from 1 to 65"},
      {"5x-10", 0, 0, "bad lines down \"-10\" in \"5x-10\": a whole number from 1 to 132"},
      {"0x5", 0, 0, "bad dots across \"0\" in \"0x5\": a whole number from 1 to 65"},
      {"5x0", 0, 0, "bad lines down \"0\" in \"5x0\": a whole number from 1 to 132"},
      {"0.4x10", 0, 0, "bad dots across \"0.4\" in \"0.4x10\": a whole number from 1 to 65"},
      {"3x0.4", 0, 0, "bad lines down \"0.4\" in \"3x0.4\": a whole number from 1 to 132"},
      {"10.6x2", 0, 0, "bad dots across \"10.6\" in \"10.6x2\": a whole number from 1 to 65"},
      {"66x10", 0, 0, "bad dots across \"66\" in \"66x10\": a whole number from 1 to 65"},
      {"20x133", 0, 0, "bad lines down \"133\" in \"20x133\": a whole number from 1 to 132"},
      {"abcx10", 0, 0, "bad dots across \"abc\" in \"abcx10\": a whole number from 1 to 65"},
      {"20x", 0, 0, "bad lines down \"\" in \"20x\": a whole number from 1 to 132"},
  };
  for (const Case& c : cases) {
    // Serves both kinds of row: refusalOf gives an empty text when the line is read, which equals
    // the empty `error` of a good row. Only the good rows are then parsed again for their numbers.
    EXPECT_EQ(refusalOf({"--sheet", c.size}), c.error) << c.size;
    if (!c.error.empty()) continue;
    const CommandLine line = parse({"--sheet", c.size});
    EXPECT_EQ(line.sheet.dotsAcross, c.dotsAcross) << c.size;
    EXPECT_EQ(line.sheet.linesDown, c.linesDown) << c.size;
  }
}

// Words in any case; big pens unless small are asked for.
TEST(CommandLine, WordsInAnyCaseAndBigPensByDefault) {
  // No --pens here, so this sees the default that readSheet sets before any reader runs.
  EXPECT_EQ(parse({"--sheet", "2x2"}).sheet.pens, PenSize::big);
  EXPECT_EQ(parse({"--sheet", "2x2", "--pens", "Small"}).sheet.pens, PenSize::small);
  EXPECT_EQ(parse({"--sheet", "2x2", "--pens=BIG"}).sheet.pens, PenSize::big);
  EXPECT_EQ(parse({"--sheet", "2x2", "--format", "PDF"}).sheet.format, SheetFormat::pdf);
  EXPECT_EQ(parse({"--sheet", "2x2", "--format=Svg"}).sheet.format, SheetFormat::svg);
  EXPECT_EQ(parse({"--sheet", "2x2", "--format", "TEXT"}).sheet.format, SheetFormat::text);
}

// Sizes are read as the prompts read numbers.
TEST(CommandLine, SheetSizesAsThePromptsTakeThem) {
  // `bigPens` is a number that goes through penSizeFor before the comparison: 1 in the rows with
  // big pens, 0 in those with small. An empty `printer` or `paper` means the request must hold
  // none, not an empty name.
  struct Case {
    std::vector<std::string_view> arguments;
    float dotsAcross, linesDown, bigPens;
    std::optional<std::string> printer;
    SheetFormat format = SheetFormat::text;
    std::optional<std::string> paper = {};  // as libpaper spells it
  };
  // The rows mix both ways of giving a value and several orders of the options: --paper stands
  // before the --format=pdf it needs, which works because rules are judged after all values are
  // read. Sizes take a capital X too, and 1e2 is read as 100.
  const Case cases[] = {
      {{"--sheet", "20x10", "--pens", "big"}, 20, 10, 1, {}},
      {{"--pens=small", "--sheet=39X60"}, 39, 60, 0, {}},
      {{"--sheet", "65x132", "--pens", "small", "--printer", "/dev/usb/lp0"}, 65, 132, 0,
       "/dev/usb/lp0"},
      {{"--sheet", "1x1", "--pens", "big", "--printer=office/draft"}, 1, 1, 1, "office/draft"},
      {{"--sheet", "2x1e2", "--pens", "small"}, 2, 100, 0, {}},
      {{"--sheet", "1x1", "--pens", "big", "--format", "text"}, 1, 1, 1, {}},
      {{"--sheet", "20x10", "--pens", "big", "--format", "pdf"}, 20, 10, 1, {}, SheetFormat::pdf},
      {{"--sheet", "20x10", "--pens", "small", "--paper=LETTER", "--format=pdf"}, 20, 10, 0, {},
       SheetFormat::pdf, "letter"},
      {{"--sheet", "65x132", "--pens", "small", "--format", "pdf", "--paper", "a5"}, 65, 132, 0,
       {}, SheetFormat::pdf, "a5"},
      {{"--format", "svg", "--sheet", "3x2", "--pens", "big"}, 3, 2, 1, {}, SheetFormat::svg},
      {{"--sheet", "12x1 0", "--pens", "big"}, 12, 10, 1, {}},  // blanks inside a number
      {{"--sheet", " 12 x10#", "--pens", "big"}, 12, 10, 1, {}},  // and a type suffix
  };
  // The messages show the second argument, which in most rows is the size, to tell which row
  // failed.
  for (const Case& c : cases) {
    const CommandLine line = parse(c.arguments);
    ASSERT_EQ(line.mode, Mode::sheet);
    EXPECT_EQ(line.sheet.dotsAcross, c.dotsAcross) << c.arguments[1];
    EXPECT_EQ(line.sheet.linesDown, c.linesDown) << c.arguments[1];
    EXPECT_EQ(line.sheet.pens, penSizeFor(c.bigPens)) << c.arguments[1];
    EXPECT_EQ(line.sheet.printer, c.printer) << c.arguments[1];
    EXPECT_EQ(line.sheet.format, c.format) << c.arguments[1];
    // The request holds a paper with its name and its size, the table only the name. The
    // conditional turns a missing paper into nullopt, so that "none asked for" can be compared
    // too; "LETTER" must come back as "letter".
    EXPECT_EQ(line.sheet.paper ? std::optional(line.sheet.paper->name) : std::nullopt, c.paper)
        << c.arguments[1];
  }
}

// Without the option `copies` stays empty rather than becoming 1, so later code can tell "not
// asked for" from "one". 9999 is the largest number accepted; the next test has 10000 refused.
TEST(CommandLine, CopiesGoWithAQueue) {
  EXPECT_EQ(parse({"--sheet", "2x2", "--pens", "big", "--printer", "office"}).sheet.copies,
            std::nullopt);
  const CommandLine line =
      parse({"--sheet", "2x2", "--pens", "big", "--printer=office/draft", "--copies=9999"});
  ASSERT_EQ(line.mode, Mode::sheet);
  EXPECT_EQ(line.sheet.copies, 9999);
}

// Covers each stage that can refuse: arguments of the wrong shape, values no reader accepts, and
// options that do not go together. Each row expects one message, the first that the order of the
// stages brings up.
TEST(CommandLine, EachWrongValueIsNamedInOneLine) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string error;
  };
  // In "--sheet --pens big" the word after --sheet starts with "--" and is not taken as its value,
  // so --sheet is the one that lacks something. 4E38 is beyond single precision, whose largest
  // number is about 3.4E38, hence Overflow and not the range message. "--copies 0" has a queue
  // beside it, so that nothing but the number can be at fault.
  const Case cases[] = {
      {{"--sheet", "20by10", "--pens", "big"},
       "bad sheet size \"20by10\": DOTSxLINES, such as 20x10"},
      {{"--sheet", "4E38x10", "--pens", "big"}, "bad dots across \"4E38\" in \"4E38x10\": Overflow"},
      {{"--sheet", "20x1E400", "--pens", "big"},
       "bad lines down \"1E400\" in \"20x1E400\": Overflow"},
      {{"--sheet", "70000%x10", "--pens", "big"},
       "bad dots across \"70000%\" in \"70000%x10\": Type mismatch"},
      // Text after the lines down, and an option taken for the size.
      {{"--sheet", "10x10x10", "--pens", "big"},
       "bad sheet size \"10x10x10\": DOTSxLINES, such as 20x10"},
      {{"--sheet", "--pens", "big"}, "--sheet needs a value"},
      {{"--sheet", "20x10", "--pens", "--format", "pdf"}, "--pens needs a value"},
      {{"--sheet", "20x10", "--pens", "big", "--format", "ps"},
       "bad format \"ps\": text, pdf or svg"},
      {{"--sheet", "20x10", "--pens", "big", "--format", "pdf", "--paper", "a44"},
       "bad paper \"a44\": a paper such as a4, letter, legal or a5, or WxHmm or WxHin with "
       "sides from 50 to 1200 mm"},
      {{"--sheet", "20x10", "--pens", "big", "--paper", "a4"}, "--paper needs --format pdf, or --format svg with --boards, --score or --record"},
      {{"--sheet", "20x10", "--pens", "big", "--format", "svg", "--paper", "a4"},
       "--paper needs --format pdf, or --format svg with --boards, --score or --record"},
      {{"--sheet", "20x10", "--pens", "big", "--format", "pdf", "--printer", "office"},
       "--printer takes only --format text"},
      {{"--format", "pdf"}, "--format needs --sheet"},
      {{"--sheet", "20x10", "--pens", "big", "--format", "pdf", "--format", "svg"},
       "--format given twice"},
      {{"--sheet", "20x10", "--pens", "medium"}, "bad pen size \"medium\": big or small"},
      {{"--sheet", "20x10", "--pens", "big", "--printer", "two words"},
       "bad printer \"two words\": neither a device (/path) nor a queue (name or name/instance)"},
      {{"--pens", "big"}, "--pens needs --sheet"},
      {{"--printer", "/dev/lp0"}, "--printer needs --sheet"},
      {{"--wait"}, "--wait needs --sheet"},
      {{"--sheet", "20x10", "--pens", "big", "--wait"}, "--wait needs --printer"},
      // The prompts would read the number at the start; here the rest is no size.
      {{"--sheet", "12abcx10", "--pens", "big"},
       "bad dots across \"12abc\" in \"12abcx10\": not a number"},
      {{"--sheet", "5x3", "--pens", "small", "--format", "pdf", "--pitch", "7mm"},
       "bad pitch \"7mm\": not a number"},
      {{"--sheet", "2x2", "--pens", "big", "--printer", "raw", "--wait", "--wait"},
       "--wait given twice"},
      {{"--sheet"}, "--sheet needs a value"},
      {{"--sheet=", "--pens", "big"}, "--sheet needs a value"},
      {{"--sheet", "20x10", "--pens", "big", "--sheet", "2x2"}, "--sheet given twice"},
      {{"--sheet", "20x10", "--pens", "big", "--help"}, "--help takes no other arguments"},
      // Only a spooler makes copies.
      {{"--sheet", "2x2", "--pens", "big", "--copies", "2"}, "--copies needs --printer to a queue"},
      {{"--sheet", "2x2", "--pens", "big", "--printer", "/dev/lp0", "--copies", "2"},
       "--copies needs --printer to a queue"},
      {{"--sheet", "2x2", "--pens", "big", "--format", "pdf", "--copies", "2"},
       "--copies needs --printer to a queue"},
      {{"--sheet", "2x2", "--pens", "big", "--printer", "raw", "--copies", "0"},
       "bad copies \"0\": a whole number from 1 to 9999"},
      {{"--sheet", "2x2", "--pens", "big", "--printer", "raw", "--copies", "1.5"},
       "bad copies \"1.5\": a whole number from 1 to 9999"},
      {{"--sheet", "2x2", "--pens", "big", "--printer", "raw", "--copies", "10000"},
       "bad copies \"10000\": a whole number from 1 to 9999"},
      {{"--colour"}, "unknown argument \"--colour\" (boxdot --help lists the options)"},
      {{"20x10"}, "unknown argument \"20x10\" (boxdot --help lists the options)"},
  };
  // One comparison covers both failures: a wrong message, and a line that was read after all,
  // which gives an empty text.
  for (const Case& c : cases) {
    EXPECT_EQ(refusalOf(c.arguments), c.error);
  }
}

// Boards, score lines, a width and a pitch: numbers read as the sizes are.
TEST(CommandLine, BoardsScoreLinesWidthAndPitch) {
  // `boardSheet` is what printsAsBoards must answer for the row. The other fields mirror the
  // request, with an empty optional where the option was not given.
  struct Case {
    std::vector<std::string_view> arguments;
    int boards;
    bool score;
    Players players;
    std::optional<int> width;
    std::optional<float> pitch;
    bool boardSheet;
  };
  // One plain board is no board sheet, even when asked for with "--boards 1"; two boards, or one
  // with a score line, are. &HC is hexadecimal 12 and 2E1 is 20. The name with a letter outside
  // ASCII is given with --format pdf, since text output takes ASCII only. The pitch of 5 is the
  // least one allowed.
  const Case cases[] = {
      {{"--sheet", "6x6", "--pens", "big"}, 1, false, {}, {}, {}, false},
      {{"--sheet", "6x6", "--pens", "big", "--boards", "1"}, 1, false, {}, {}, {}, false},
      {{"--sheet", "6x6", "--pens", "big", "--boards", "6", "--score"}, 6, true, {}, {}, {}, true},
      {{"--sheet=6x6", "--pens=big", "--boards=&HC", "--width=132"}, 12, false, {}, 132, {}, true},
      {{"--sheet", "5x3", "--pens", "small", "--score", "--players", "Ann,Bob"},
       1, true, {"Ann", "Bob"}, {}, {}, true},
      {{"--sheet", "5x3", "--pens", "small", "--players=Mary Ann,O'Brien", "--score"},
       1, true, {"Mary Ann", "O'Brien"}, {}, {}, true},
      {{"--sheet", "5x3", "--pens", "small", "--score", "--players", "Ann,Bob,Cyd"},
       1, true, {"Ann", "Bob", "Cyd"}, {}, {}, true},
      {{"--sheet", "5x3", "--pens", "small", "--score", "--players", "Zo\xc3\xab,Bob,Cyd,Dee",
        "--format", "pdf"},
       1, true, {"Zo\xc3\xab", "Bob", "Cyd", "Dee"}, {}, {}, true},
      {{"--sheet", "5x3", "--pens", "small", "--format", "pdf", "--pitch", "7.5"},
       1, false, {}, {}, 7.5f, false},
      {{"--sheet", "5x3", "--pens", "small", "--format", "svg", "--pitch", "2E1", "--boards", "2",
        "--paper", "letter"},
       2, false, {}, {}, 20.0f, true},
      {{"--sheet", "5x3", "--pens", "small", "--format", "pdf", "--pitch", "5"},
       1, false, {}, {}, 5.0f, false},
  };
  // The pitches in the table, 7.5, 20 and 5, are exact in binary, so comparing floats for equality
  // holds.
  for (const Case& c : cases) {
    const CommandLine line = parse(c.arguments);
    ASSERT_EQ(line.mode, Mode::sheet);
    EXPECT_EQ(line.sheet.boards, c.boards);
    EXPECT_EQ(line.sheet.score, c.score);
    EXPECT_EQ(line.sheet.players, c.players);
    EXPECT_EQ(line.sheet.width, c.width);
    EXPECT_EQ(line.sheet.pitch, c.pitch);
    EXPECT_EQ(printsAsBoards(line.sheet), c.boardSheet);
  }
  // --pitch takes a word as well as a number: "fit" in any case sets `pitchFit` and leaves `pitch`
  // empty, so no number can be mistaken for a chosen one. The words of --orientation are read in
  // any case too.
  const CommandLine pages = parse({"--sheet", "5x3", "--pens", "small", "--format", "pdf",
                                   "--pitch", "Fit", "--dot", "1.2", "--orientation", "LANDSCAPE"});
  ASSERT_EQ(pages.mode, Mode::sheet);
  EXPECT_TRUE(pages.sheet.pitchFit);
  EXPECT_EQ(pages.sheet.pitch, std::nullopt);
  // 1.2 has no exact binary form; the check holds only if the reader arrives at the same float as
  // the literal 1.2f.
  EXPECT_EQ(pages.sheet.dot, 1.2f);
  EXPECT_EQ(pages.sheet.orientation, Orientation::landscape);
  // "auto" is stored as no orientation at all, the same as leaving the option out. The SVG takes
  // --orientation and --pitch fit here only because --boards is there; the next test has both
  // refused without it.
  EXPECT_EQ(parse({"--sheet", "5x3", "--pens", "small", "--format", "svg", "--boards", "2",
                   "--orientation", "auto", "--pitch", "fit"})
                .sheet.orientation,
            std::nullopt);
  // Coordinates alone, with one board and no score line, are enough to make a board sheet.
  const CommandLine framed = parse({"--sheet", "5x3", "--pens", "small", "--coordinates"});
  ASSERT_EQ(framed.mode, Mode::sheet);
  EXPECT_TRUE(framed.sheet.coordinates);
  EXPECT_TRUE(printsAsBoards(framed.sheet));
}

// Each row holds only the options under test; the loop puts a good 5x3 sheet with small pens in
// front, so the refusal can come from nothing but the row.
TEST(CommandLine, EachWrongBoardsOptionIsNamedInOneLine) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string error;
  };
  // The limits are tried just outside: 0 and 100 boards, 256 columns, a pitch of 4.9 and 20.5, a
  // dot of 0.3 and 2.5. "Ann,Bob\t" would break the ASCII rule of text as well, but the reader
  // judges it before the rule does, so the message speaks of control characters. Refused bytes are
  // expected written out, as in "\\x07", so that the message carries no control character itself.
  // Coordinates make a board sheet, yet do not make an SVG take --pitch fit.
  const Case cases[] = {
      {{"--boards", "100"}, "bad boards \"100\": a whole number from 1 to 99"},
      {{"--boards", "0"}, "bad boards \"0\": a whole number from 1 to 99"},
      {{"--boards", "2.5"}, "bad boards \"2.5\": a whole number from 1 to 99"},
      {{"--boards", "six"}, "bad boards \"six\": a whole number from 1 to 99"},
      {{"--boards", "1E400"}, "bad boards \"1E400\": Overflow"},
      {{"--boards", "70000%"}, "bad boards \"70000%\": Type mismatch"},
      {{"--width", "0"}, "bad width \"0\": a whole number of columns from 1 to 255"},
      {{"--width", "256"}, "bad width \"256\": a whole number of columns from 1 to 255"},
      {{"--width", "80", "--format", "pdf"}, "--width takes only --format text"},
      {{"--pitch", "7"}, "--pitch needs --format pdf or svg"},
      {{"--pitch", "4.9", "--format", "pdf"}, "bad pitch \"4.9\": millimetres from 5 to 20"},
      {{"--pitch", "20.5", "--format", "svg"}, "bad pitch \"20.5\": millimetres from 5 to 20"},
      {{"--score=yes"}, "--score takes no value"},
      {{"--score", "--score"}, "--score given twice"},
      {{"--players", "Ann,Bob"}, "--players needs --score"},
      {{"--score", "--players", "Ann"},
       "bad players \"Ann\": two to four names with commas between, such as Ann,Bob"},
      {{"--score", "--players", "A,B,C,D,E"},
       "bad players \"A,B,C,D,E\": two to four names with commas between, such as Ann,Bob"},
      {{"--score", "--players", "A,B,"}, "bad players \"A,B,\": an empty name"},
      // Pages take any text, but no control character and nothing that is
      // not UTF-8.
      {{"--score", "--format", "pdf", "--players", "Ann,Bob\x07"},
       "bad players \"Ann,Bob\\x07\": names of UTF-8 text without control characters"},
      {{"--score", "--format", "svg", "--players", "Ann,Bob\xc2\x9b"},
       "bad players \"Ann,Bob\\xc2\\x9b\": names of UTF-8 text without control characters"},
      {{"--score", "--format", "pdf", "--players", "Ann,Jos\xe9"},
       "bad players \"Ann,Jos\\xe9\": names of UTF-8 text without control characters"},
      {{"--coordinates=yes"}, "--coordinates takes no value"},
      {{"--orientation", "sideways", "--format", "pdf"},
       "bad orientation \"sideways\": portrait, landscape or auto"},
      {{"--orientation", "landscape"}, "--orientation needs --format pdf, or --format svg with --boards, --score or --record"},
      {{"--orientation", "landscape", "--format", "svg"}, "--orientation needs --format pdf, or --format svg with --boards, --score or --record"},
      {{"--pitch", "fit", "--format", "svg"}, "--pitch fit needs --format pdf, or --format svg with --boards, --score or --record"},
      {{"--pitch", "fit", "--format", "svg", "--coordinates"}, "--pitch fit needs --format pdf, or --format svg with --boards, --score or --record"},
      {{"--dot", "1"}, "--dot needs --format pdf or svg"},
      {{"--dot", "0.3", "--format", "pdf"}, "bad dot \"0.3\": millimetres from 0.4 to 2"},
      {{"--dot", "2.5", "--format", "svg"}, "bad dot \"2.5\": millimetres from 0.4 to 2"},
      {{"--dot", "1mm", "--format", "pdf"}, "bad dot \"1mm\": not a number"},
      {{"--score", "--players", "Ann, "}, "bad players \"Ann, \": an empty name"},
      {{"--score", "--players", ",Bob"}, "bad players \",Bob\": an empty name"},
      {{"--score", "--players", "Ann,B\x1b[2Job"},
       "bad players \"Ann,B\\x1b[2Job\": names of UTF-8 text without control characters"},
      // Text and a printer device take printable ASCII; the name shown as text.
      {{"--score", "--players", "Ann,Jos\xc3\xa9"},
       "bad player \"Jos\xc3\xa9\": names of printable ASCII characters only in text"},
      {{"--score", "--players", "Ann,Jos\xc3\xa9", "--printer", "/dev/null"},
       "bad player \"Jos\xc3\xa9\": names of printable ASCII characters only to a printer device"},
      {{"--score", "--players", "Ann,Bob\t"},
       "bad players \"Ann,Bob\\x09\": names of UTF-8 text without control characters"},
      {{"--boards", "2", "--paper", "a4"}, "--paper needs --format pdf, or --format svg with --boards, --score or --record"},
  };
  for (const Case& c : cases) {
    // A fresh list for each row, so that no option of one row is left over to be "given twice" in
    // the next.
    std::vector<std::string_view> arguments{"--sheet", "5x3", "--pens", "small"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(refusalOf(arguments), c.error);
  }
  // These two stand outside the table because the loop would add the --sheet whose absence they
  // test.
  EXPECT_EQ(refusalOf({"--boards", "2"}), "--boards needs --sheet");
  EXPECT_EQ(refusalOf({"--score"}), "--score needs --sheet");
}

// Several sizes with commas between: a board of each, the list --boards
// times over, at most 99 boards in all.
TEST(CommandLine, BoardsOfSeveralSizes) {
  // Four sizes, twice over, make 4 * 2 = 8 boards. The capital X and the &H5 show that each size
  // in the list is read by the same rules as a single one.
  const CommandLine line = parse({"--sheet", "3x3,4X4,&H5x5,6x6", "--boards", "2"});
  ASSERT_EQ(line.mode, Mode::sheet);
  EXPECT_EQ(line.sheet.sizes, (std::vector<BoardSize>{{3, 3}, {4, 4}, {5, 5}, {6, 6}}));
  EXPECT_EQ(boardCount(line.sheet), 8);
  EXPECT_TRUE(printsAsBoards(line.sheet));
  // Goes one step further, through planSheet: the title names each size once and the number of all
  // boards, not the number of sizes.
  EXPECT_EQ(planSheet(line.sheet).description.title,
            "boxdot 3 x 3, 4 x 4, 5 x 5, 6 x 6 big pens, 8 boards");
  // A single size leaves the list empty; it is found in `dotsAcross` and `linesDown`, so code that
  // reads `sizes` must expect none.
  const CommandLine one = parse({"--sheet", "3x3"});
  EXPECT_TRUE(one.sheet.sizes.empty());
  // Just within the limit: 49 times 2 sizes is 98 boards. The table below takes the next step, 50
  // times 2, which is 100 and refused.
  EXPECT_EQ(parse({"--sheet", "3x3,4x4", "--boards", "49"}).mode, Mode::sheet);
  // A comma at either end leaves an empty size, which is refused and not skipped. The message
  // quotes the one bad size, not the whole list; "3x3;4x4" has no comma and so counts as one size.
  const struct {
    std::vector<std::string_view> arguments;
    std::string error;
  } wrong[] = {
      {{"--sheet", "3x3,"}, "bad sheet size \"\": DOTSxLINES, such as 20x10"},
      {{"--sheet", ",3x3"}, "bad sheet size \"\": DOTSxLINES, such as 20x10"},
      {{"--sheet", "3x3,0x4"}, "bad dots across \"0\" in \"0x4\": a whole number from 1 to 65"},
      {{"--sheet", "3x3,4x133"},
       "bad lines down \"133\" in \"4x133\": a whole number from 1 to 132"},
      {{"--sheet", "3x3;4x4"}, "bad sheet size \"3x3;4x4\": DOTSxLINES, such as 20x10"},
      {{"--sheet", "3x3,4x4", "--boards", "50"},
       "bad boards \"50\": 50 times 2 sizes is 100 boards, at most 99"},
  };
  for (const auto& c : wrong) EXPECT_EQ(refusalOf(c.arguments), c.error);
  // One size and 99 more with a comma before each: 100 sizes, one above the limit. There is no
  // --boards, so the list alone must be refused, and here the message quotes all of it.
  std::string hundred = "1x1";
  for (int i = 1; i < 100; ++i) hundred += ",1x1";
  EXPECT_EQ(refusalOf({"--sheet", hundred}),
            "bad sheet size \"" + hundred + "\": at most 99 boards");
}

// A paper of the user's own size, in mm or inches, and the least margin,
// up to what leaves two dots room on the paper's shorter side.
TEST(CommandLine, PaperOfItsOwnSizeAndTheLeastMargin) {
  // The expected sizes are in points, 72 to the inch: 4 x 6 in is 288 x 432 and 8.5 x 11 in is 612
  // x 792. The 50x1200mm row has both sides right at their limits, together with the least margin,
  // 0. Width and height keep the order in which they were typed.
  const struct {
    std::vector<std::string_view> arguments;
    double width, height;  // points; 0: the paper is not asked for
    std::optional<float> margin;
  } cases[] = {
      {{"--paper", "100x150mm"}, mmToPoints(100), mmToPoints(150), {}},
      {{"--paper", "4X6IN"}, 288, 432, {}},
      {{"--paper", "8.5x11in"}, 612, 792, {}},
      {{"--paper", "50x1200mm", "--margin", "0"}, mmToPoints(50), mmToPoints(1200), 0.0f},
      // (100 - 5 - 0.8) / 2: two dots 5 mm apart across the 100 mm side.
      {{"--paper", "100x150mm", "--margin", "47.1"}, mmToPoints(100), mmToPoints(150), 47.1f},
      {{"--margin", "25"}, 0, 0, 25.0f},
  };
  for (const auto& c : cases) {
    // --pens is left out, so these sheets have big pens; --format pdf is there because --paper and
    // --margin depend on it.
    std::vector<std::string_view> arguments{"--sheet", "5x3", "--format", "pdf"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine line = parse(arguments);
    ASSERT_EQ(line.mode, Mode::sheet) << c.arguments[1];
    EXPECT_EQ(line.sheet.margin, c.margin) << c.arguments[1];
    // The row that gives only a margin has no paper to compare, and reading `paper` further down
    // would have nothing to read from.
    if (c.width == 0) continue;
    ASSERT_TRUE(line.sheet.paper) << c.arguments[1];
    // Millimetres do not come out even in points, 100 mm being about 283.46, so the sizes are
    // compared within a thousandth of a point.
    EXPECT_NEAR(line.sheet.paper->paper.size.width.value, c.width, 1e-3) << c.arguments[1];
    EXPECT_NEAR(line.sheet.paper->paper.size.height.value, c.height, 1e-3) << c.arguments[1];
  }
  // A paper can be wrong in two ways. One that reads as a size but has a side out of range gets
  // `sides` alone; one that cannot be read as a size at all gets `form`, which ends in the same
  // words.
  const std::string sides = "sides from 50 to 1200 mm";
  const std::string form = "a paper such as a4, letter, legal or a5, or WxHmm or WxHin with " + sides;
  const std::string margin = "millimetres from 0 up to what leaves room for two dots";
  // Inches are judged in millimetres: 1 in is 25.4 mm, under 50, and 48 in is 1219.2 mm, over
  // 1200, while the 4 in beside them, 101.6 mm, is in range. A minus sign makes the text no size
  // at all, so "-100x150mm" gets the longer message. A margin beyond the room for two dots depends
  // on the paper, so its message names the paper and the largest margin that fits: 47.1 is read
  // above, 47.2 is refused here.
  const struct {
    std::vector<std::string_view> arguments;
    std::string error;
  } wrong[] = {
      {{"--paper", "49.9x100mm"}, "bad paper \"49.9x100mm\": " + sides},
      {{"--paper", "100x1201mm"}, "bad paper \"100x1201mm\": " + sides},
      {{"--paper", "1x4in"}, "bad paper \"1x4in\": " + sides},
      {{"--paper", "48x4in"}, "bad paper \"48x4in\": " + sides},
      {{"--paper", "-100x150mm"}, "bad paper \"-100x150mm\": " + form},
      {{"--paper", "100x150"}, "bad paper \"100x150\": " + form},
      {{"--paper", "100x150cm"}, "bad paper \"100x150cm\": " + form},
      {{"--paper", "100mm"}, "bad paper \"100mm\": " + form},
      {{"--paper", "ax4in"}, "bad paper \"ax4in\": " + form},
      {{"--paper", "4x6x8in"}, "bad paper \"4x6x8in\": " + form},
      {{"--margin", "-1"}, "bad margin \"-1\": " + margin},
      {{"--margin", "abc"}, "bad margin \"abc\": " + margin},
      {{"--margin", "5mm"}, "bad margin \"5mm\": " + margin},
      {{"--paper", "100x150mm", "--margin", "47.2"},
       "bad margin \"47.2\": millimetres from 0 to 47.1 on 100x150mm paper, leaving room for two "
       "dots"},
      // At a pitch of 20 mm and dots of 2 mm: (210 - 20 - 2) / 2.
      {{"--paper", "a4", "--margin", "95", "--pitch", "20", "--dot", "2"},
       "bad margin \"95\": millimetres from 0 to 94 on a4 paper, leaving room for two dots"},
  };
  for (const auto& c : wrong) {
    std::vector<std::string_view> arguments{"--sheet", "5x3", "--format", "pdf"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(refusalOf(arguments), c.error);
  }
  // --margin is narrower than --paper: these messages name pdf alone, while --paper's also offers
  // an SVG of boards.
  EXPECT_EQ(refusalOf({"--sheet", "5x3", "--margin", "5"}), "--margin needs --format pdf");
  EXPECT_EQ(refusalOf({"--sheet", "5x3", "--format", "svg", "--margin", "5"}),
            "--margin needs --format pdf");
}

// The help writes each limit out from its range and the usage each option
// as the table shows it: no name in braces left, no line past 79 columns,
// and what the usage says of a value is what the option list says.
TEST(CommandLine, HelpAndUsageAreWrittenFromTheTableAndTheLimits) {
  // The two parts are joined as one text, so that the checks for braces and for line length cover
  // both.
  const std::string help = usageText() + optionsHelp();
  // Looks for either brace anywhere: a limit misspelt in a help text would be left standing by
  // withLimits and be found here.
  EXPECT_EQ(help.find_first_of("{}"), std::string::npos) << help;
  // Steps from line to line, each of which has to end in a line break. The assertion must stop the
  // test when there is none: npos + 1 wraps round to 0, and the loop would start again from the
  // top without end. The length is taken without the line break.
  for (std::size_t from = 0; from < help.size();) {
    const std::size_t end = help.find('\n', from);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - from, 79u) << help.substr(from, end - from);
    from = end + 1;
  }
  // Samples of the finished text. "{dots}" and "{copies}" must have become their ranges. The two
  // closing brackets after "N" show that the nesting survives when a value is put in. The last
  // sample ends in a line break after --orientation: the line is 67 columns long there, and a
  // blank and "[--pitch MM|fit]" would bring it to 84.
  EXPECT_NE(optionsHelp().find("DOTS across (1 to 65) and LINES down\n"), std::string::npos);
  EXPECT_NE(optionsHelp().find("copies (1 to 9999) of the one job"), std::string::npos);
  EXPECT_NE(usageText().find("[--copies N]]\n"), std::string::npos);
  EXPECT_NE(usageText().find("[--margin MM] [--orientation portrait|landscape|auto]\n"),
            std::string::npos);
}

}  // namespace
}  // namespace boxdot
