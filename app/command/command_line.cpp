/*
 * Turns the program's arguments into a CommandLine and writes the help, both from the one
 * `options` table. parseCommandLine settles an empty list and a lone --help or --version itself;
 * otherwise readOptions collects the raw values by row, and readSheet passes them to the rows'
 * readers and then lets the rows' rules judge the whole request. The order of these stages decides
 * which refusal is heard when several things are wrong: the shape of the arguments first, then
 * single values, then combinations. usageText and optionsHelp walk the same table, so a row
 * changed there changes the parsing and the help together.
 */
#include "app/command/command_line.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

#include "app/command/option_values.hpp"
#include "printer/settings/printer_settings.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

namespace {

using Mode = CommandLine::Mode;

using namespace option_values;

// Read in this order: a reader may use what the rows above it read. The
// help names a limit in braces, written from the range its value is judged
// by (withLimits).
constexpr OptionRow options[]{
    {"--sheet", "DOTSxLINES", readSize, nullptr,
     "whole numbers: DOTS across ({dots}) and LINES down\n"
     "({lines}), e.g. 20x10; several with commas between,\n"
     "e.g. 3x3,4x4,5x5,6x6: a board of each, as boards",
     ""},
    {"--pens", "", readPens, nullptr,
     "big pens (the default): three columns a dot and an\n"
     "empty line between rows; small pens: two columns a dot",
     "big small"},
    {"--printer", "DEST", readPrinter, needsTextFormat,
     "send the sheet to DEST, a device or a printer queue as\n"
     "BOXDOT_PRINTER takes it, instead of standard output;\n"
     "a queue that prints pages gets it drawn as by\n"
     "--format pdf, on the queue's paper; to a queue the\n"
     "job's id follows, as lp gives it",
     ""},
    {"--wait", "", readWait, needsQueueToWait,
     "with --printer to a queue: follow the job until it\n"
     "ends, a line on standard error for each state;\n"
     "exit 0 completed, 3 cancelled, 4 aborted, 5 no\n"
     "longer known to the spooler; Ctrl-C stops waiting\n"
     "and leaves the job to the spooler",
     ""},
    {"--copies", "N", readCopies, needsQueueToCopy,
     "with --printer to a queue: the spooler prints N\n"
     "copies ({copies}) of the one job",
     ""},
    {"--format", "", readFormat, nullptr,
     "text (the default): the printer's bytes; pdf: pages\n"
     "of round dots, boxes square, 7.62 mm apart for big\n"
     "pens and 5.08 mm for small, closer (never below\n"
     "{pitchLeast} mm) to fit one page, else over several pages that\n"
     "repeat their shared edge and say where they go;\n"
     "svg: the whole grid as one drawing. Both go to\n"
     "standard output, a PDF never to a terminal",
     "text pdf svg"},
    {"--paper", "NAME", readPaper, needsPaperFormat,
     "the PDF's paper: a4, letter, legal, a5, ... (any\n"
     "case), or WxHmm or WxHin (sides {paperSide} mm);\n"
     "default the system's (PAPERSIZE, /etc/papersize),\n"
     "else a4",
     ""},
    {"--margin", "MM", readMargin, needsPaperForMargin,
     "pdf: no dot nearer the paper's edge than MM (default\n"
     "12.7), from 0 up to what leaves room for two dots",
     ""},
    {"--title", "TEXT", readTitle, titleFits,
     "a heading over the sheet: the first line of a text\n"
     "sheet (printable ASCII), over every page and the SVG\n"
     "(any UTF-8)",
     ""},
    {"--rules", "", readRules, nullptr,
     "the rules of the game in a few sentences: after a\n"
     "text sheet, under the first page's grid",
     ""},
    {"--record", "", readRecord, nullptr,
     "beside each board a numbered table of its moves, a\n"
     "column a player (headed by --players): in text a\n"
     "line a move, on pages as many rows as the board's\n"
     "height holds",
     ""},
    {"--ink", "", readInk, nullptr,
     "pdf, svg, a page printer: the dots black (the\n"
     "default) or mid grey, the words black; text prints\n"
     "as ever",
     "black grey"},
    {"--boards", "N", readBoards, nullptr,
     "N boards of the size ({boards}): side by side within\n"
     "the width in text, rows of them one under another; in\n"
     "a PDF over as many numbered pages as they need, each\n"
     "board whole on a page, all at one pitch; an SVG holds\n"
     "one page of them",
     ""},
    {"--score", "", readScore, nullptr, "a line under each board for two names and scores", ""},
    {"--players", "A,B,...", readPlayers, playersFit,
     "two to four names printed in those lines, two a line\n"
     "(any UTF-8 text on pages, a page printer's included;\n"
     "printable ASCII in text and to a printer of text; a\n"
     "name longer than its field is cut)",
     ""},
    {"--width", "COLUMNS", readWidth, needsTextWidth,
     "text: the columns the boards share (default {defaultWidth}, or a\n"
     "wider board's own width)",
     ""},
    {"--coordinates", "", readCoordinates, nullptr,
     "column letters (a-z, aa, ...) over the dots and row\n"
     "numbers before them; on pages each tile and each\n"
     "board its own",
     ""},
    {"--pitch", "MM", readPitch, needsPages,
     "pdf, svg: the dots this far apart ({pitch}) instead\n"
     "of 7.62 or 5.08 mm; a sheet that does not fit a page\n"
     "then takes several; --pitch fit: the largest pitch\n"
     "that fits one page, at most {pitchMost} mm",
     ""},
    {"--dot", "MM", readDot, needsPagesForDot,
     "pdf, svg: the dots' diameter ({dot}); by default\n"
     "0.8 mm up to a 7.62 mm pitch, then growing with it\n"
     "to at most 1.6 mm",
     ""},
    {"--orientation", "", readOrientation, needsPaperToTurn,
     "pdf: the paper upright, turned, or (auto, the\n"
     "default) whichever takes fewer pages, then gives the\n"
     "larger pitch; a page printer's queue does the same\n"
     "unless its options set an orientation",
     "portrait landscape auto"},
    {"--no-words", "", readNoWords, needsPagesForWords,
     "pdf, svg, a page printer: bare dots, without the\n"
     "words that say on each page what it is, its pitch\n"
     "and how tiles join",
     ""},
    {"--help", "", nullptr, nullptr, "this help", "", Mode::help, "-h"},
    {"--version", "", nullptr, nullptr, "the program's version", "", Mode::version, "-V"},
};

constexpr std::size_t optionCount = std::size(options);
// One past the last row, so it is no index of `options` or of a Given; compare with it before
// using a row number.
constexpr std::size_t noOption = optionCount;

// The values as given, by their row in `options`.
using Given = std::array<std::optional<std::string_view>, optionCount>;

// The row that `argument` names, as --name or --name=VALUE (the value then
// in `value`); noOption when it names none.
std::size_t optionNamed(std::string_view argument, std::optional<std::string_view>& value) {
  // The caller passes `value` in empty: it is set only for --name=VALUE, and that is how "--pens"
  // is told from "--pens=big".
  for (std::size_t row = 0; row < optionCount; ++row) {
    const std::string_view name = options[row].name;
    // A row without a short name holds an empty one. Without the emptiness check an empty argument
    // would equal it and be taken for --sheet, the first such row.
    if (argument == name || (!options[row].shortName.empty() && argument == options[row].shortName)) {
      return row;
    }
    // The '=' must follow the name at once: "--sheet=2x2" gives "2x2", "--sheet=" gives a value
    // that is present but empty, and "--sheets=2x2" names no row. Short names have no such form,
    // so "-h=1" is unknown.
    if (argument.starts_with(name) && argument.substr(name.size()).starts_with('=')) {
      value = argument.substr(name.size() + 1);
      return row;
    }
  }
  return noOption;
}

// A row with neither a valueName nor words is a flag. The parser, the usage and the option list
// all ask here, so filling in either field changes what is accepted as well as what is shown.
bool takesValue(const OptionRow& option) {
  return !option.valueName.empty() || !option.words.empty();
}

// As --help shows it: the name, or the words with | between.
std::string valueShown(const OptionRow& option) {
  std::string shown(option.valueName.empty() ? option.words : option.valueName);
  if (option.valueName.empty()) std::replace(shown.begin(), shown.end(), ' ', '|');
  return shown;
}

// Every option once, each with a value or, a flag, with none.
void readOptions(Given& given, const std::vector<std::string_view>& arguments) {
  // `i` also moves on inside the loop, when the value is an argument of its own.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::optional<std::string_view> value;
    const std::size_t row = optionNamed(arguments[i], value);
    if (row == noOption) {
      refuse(Cause::badSetting,
             "unknown argument " + quoted(arguments[i]) + " (boxdot --help lists the options)");
    }
    const OptionRow& option = options[row];
    const std::string name(option.name);
    // A lone --help or --version was answered in parseCommandLine, so here it has company or a
    // value, as in "--help=x". Refusing it also keeps these rows out of `given`, and readSheet
    // would call their null `read`.
    if (option.mode != Mode::sheet) {
      refuse(Cause::badSetting, std::string(arguments[i]) + " takes no other arguments");
    }
    // A flag is stored as a present but empty value, so it counts as given and its reader gets an
    // empty text. In "--score yes" the "yes" is left for the next turn, where it is an unknown
    // argument.
    if (!takesValue(option)) {
      if (value) refuse(Cause::badSetting, name + " takes no value");
      value = "";
    } else if (!value && i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) {
      // The next option is no value: "--sheet --pens big" lacks the size.
      value = arguments[++i];
    }
    // Judged once the next argument has had its chance to be the value. Only a leading "--" rules
    // it out, so "--sheet -5x10" hands "-5x10" to the reader, which can name what is wrong with
    // it.
    if (takesValue(option) && (!value || value->empty())) {
      refuse(Cause::badSetting, name + " needs a value");
    }
    // Comes after the value check: "--sheet 2x2 --sheet" is told that a value is missing, not that
    // the option came twice.
    if (given[row]) refuse(Cause::badSetting, name + " given twice");
    given[row] = value;
  }
}

// A name that is not in the table gives noOption, which is past the end of a Given, so a caller
// that indexes with the result must name an existing row.
constexpr std::size_t rowOf(std::string_view name) {
  for (std::size_t row = 0; row < optionCount; ++row) {
    if (options[row].name == name) return row;
  }
  return noOption;
}

// Builds the request in two passes over the table. The default pens are set before the first pass,
// so that --pens can replace them.
CommandLine readSheet(const Given& given) {
  if (!given[rowOf("--sheet")]) {
    // At least one option is given here, as parseCommandLine sends no empty list. The one named is
    // the first in table order, not as typed: "--score --boards 2" reports --boards.
    for (std::size_t row = 0; row < optionCount; ++row) {
      if (given[row]) refuse(Cause::badSetting, std::string(options[row].name) + " needs --sheet");
    }
  }
  CommandLine line{Mode::sheet, {}};
  // The Overview's typical sheet, and the natural first try.
  line.sheet.pens = PenSize::big;
  // Each value on its own first; then what the options ask of one another.
  for (std::size_t row = 0; row < optionCount; ++row) {
    if (!given[row]) continue;
    options[row].read(*given[row], line.sheet);
  }
  // A rule may look at options from rows below its own: --printer depends on the format, which is
  // read three rows later. Judging during the first pass would see a half-read request. An option
  // that was not given has no say, even if it has a rule.
  for (std::size_t row = 0; row < optionCount; ++row) {
    if (!given[row] || options[row].rule == nullptr) continue;
    options[row].rule(line.sheet);
  }
  return line;
}

// The help's lines with each limit named in braces written out.
std::string withLimits(std::string_view lines) {
  const std::pair<std::string_view, std::string> limits[]{
      {"{dots}", rangeText(dotsRange)},
      {"{lines}", rangeText(linesRange)},
      {"{copies}", rangeText(copiesRange)},
      {"{boards}", rangeText(boardsRange)},
      {"{pitch}", rangeText(pitchRange)},
      {"{pitchLeast}", limitText(pitchRange.least)},
      {"{pitchMost}", limitText(pitchRange.most)},
      {"{dot}", rangeText(dotRange)},
      {"{paperSide}", rangeText(paperSideRange)},
      {"{defaultWidth}", std::to_string(defaultWidth)},
  };
  std::string text(lines);
  for (const auto& [name, limit] : limits) {
    // The braces belong to the name searched for, so "{pitch}" does not match inside
    // "{pitchLeast}". The search goes on behind the inserted text and does not read its own output
    // again.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
      text.replace(at, name.size(), limit);
      at += limit.size();
    }
  }
  return text;
}

// The forms --help's usage gives, each option by its name ("-h" by its
// short one) or, where the form fixes its value, as "--name=VALUE".
constexpr std::string_view usageForms[]{
    "",
    "--sheet [--pens] [--title] [--rules] [--printer [--wait] [--copies]]",
    "--sheet [--pens] --format=pdf [--paper] [--margin] [--orientation] [--pitch=MM|fit] "
    "[--dot] [--ink] [--no-words]",
    "--sheet [--pens] --format=svg [--ink]",
    "--sheet [--pens] --boards [--score [--players=A,B[,C[,D]]]] [--width | --pitch] "
    "[--coordinates] [--record] [...]",
    "-h | --help | -V | --version",
};

// One word of a usage form as the help writes it: an option with the value
// the table shows for it, brackets kept.
std::string usageWord(std::string_view word) {
  // "[--pens]" is split into "[", "--pens" and "]" and comes back as "[--pens big|small]". A word
  // with no '-' after its opening brackets, such as "|" or "[...]", is returned as it is.
  const std::size_t open = word.find_first_not_of('[');
  if (open == std::string_view::npos || word[open] != '-') return std::string(word);
  // Only the run of ']' at the very end is cut off. In "[--players=A,B[,C[,D]]]]" the value
  // becomes "A,B[,C[,D" and all four closing brackets are put back behind it.
  const std::size_t close = word.find_last_not_of(']') + 1;
  std::string_view option = word.substr(open, close - open);
  std::string value;
  // A value fixed in the form wins over the table's: "--format=pdf" is shown as "--format pdf",
  // not with all three words.
  if (const std::size_t equals = option.find('='); equals != std::string_view::npos) {
    value = option.substr(equals + 1);
    option = option.substr(0, equals);
  }
  for (const OptionRow& row : options) {
    if (row.name != option && row.shortName != option) continue;
    if (value.empty() && takesValue(row)) value = valueShown(row);
    return std::string(word.substr(0, open)) + std::string(option) +
           (value.empty() ? "" : " " + value) + std::string(word.substr(close));
  }
  return std::string(word);
}

}  // namespace

std::string usageText() {
  // Lines of at most 79 columns; a long form goes on over lines indented
  // past "usage: boxdot ".
  constexpr std::size_t lineLength = 79;
  constexpr std::string_view continued = "              ";
  std::string text;
  bool first = true;
  for (std::string_view form : usageForms) {
    std::string line(first ? "usage: boxdot" : "       boxdot");
    first = false;
    while (!form.empty()) {
      // For the last word find gives npos; the two min calls turn that into the rest of the form
      // and keep remove_prefix within its length.
      const std::size_t end = std::min(form.find(' '), form.size());
      const std::string word = usageWord(form.substr(0, end));
      form.remove_prefix(std::min(end + 1, form.size()));
      // The 1 is the blank before the word. The third form's first line reaches exactly 79 with
      // "[--paper NAME]" and stays whole; "[--margin MM]" then starts the next. The second
      // condition keeps a word too long for any line from leaving a line with nothing but the
      // indent or the program's name.
      if (line.size() + 1 + word.size() > lineLength && line.size() > continued.size()) {
        text += line + "\n";
        line = std::string(continued) + word;
      } else {
        line += " " + word;
      }
    }
    text += line + "\n";
  }
  return text;
}

// The table lives as long as the program, so the span stays valid wherever it is kept.
std::span<const OptionRow> commandLineOptions() { return options; }

std::string optionsHelp() {
  // The descriptions start in this column, counted from 0.
  constexpr std::size_t descriptionColumn = 22;
  std::string help;
  for (const OptionRow& option : options) {
    std::string head = "  ";
    if (!option.shortName.empty()) head += std::string(option.shortName) + ", ";
    head += option.name;
    if (takesValue(option)) head += " " + valueShown(option);
    // Too long a head stands on a line of its own.
    if (head.size() + 2 > descriptionColumn) head += "\n";
    // Pads up to the description in both cases: "  --sheet DOTSxLINES" is 20 long and gets two
    // blanks, while "  --format text|pdf|svg" is 23, ends in a line break and gets 22 blanks on
    // the line below.
    head.resize(head.back() == '\n' ? head.size() + descriptionColumn : descriptionColumn, ' ');
    const std::string text = withLimits(option.help);
    std::string_view lines = text;
    // The first description line follows the head, the later ones follow blanks of the same width.
    // A help text must not end in '\n', or a line of blanks alone would come after it. `lines`
    // views `text`, which therefore has to outlive the loop.
    for (;;) {
      const std::size_t end = std::min(lines.find('\n'), lines.size());
      help += head;
      help += lines.substr(0, end);
      help += '\n';
      if (end == lines.size()) break;
      lines.remove_prefix(end + 1);
      head.assign(descriptionColumn, ' ');
    }
  }
  return help;
}

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
  if (arguments.empty()) return {};
  // Help and version count only as the single argument and without a value; "--help=x" falls
  // through and is refused in readOptions.
  if (arguments.size() == 1) {
    std::optional<std::string_view> value;
    const std::size_t row = optionNamed(arguments[0], value);
    if (row != noOption && !value && options[row].mode != Mode::sheet) {
      return {options[row].mode, {}};
    }
  }
  Given given;
  readOptions(given, arguments);
  return readSheet(given);
}

}  // namespace boxdot
