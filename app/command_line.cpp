#include "app/command_line.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

#include "app/sheet_size.hpp"
#include "console/numbers/number_parse.hpp"
#include "printer/settings/printer_settings.hpp"
#include "termination/error_messages.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

namespace {

using Mode = CommandLine::Mode;

// nullopt when all is well, else the one line saying what is wrong.
using Problem = std::optional<std::string>;

CommandLine wrong(std::string error) { return {Mode::wrong, {}, std::move(error)}; }

// Well-formed UTF-8 with no control character (C0, DEL or C1) in it.
bool isUtf8Text(std::string_view text) {
  if (g_utf8_validate_len(text.data(), text.size(), nullptr) == FALSE) return false;
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    if (g_unichar_iscntrl(g_utf8_get_char(p)) != FALSE) return false;
  }
  return true;
}

// What a number is, for its message: "lines down", in "20x0".
struct NumberName {
  std::string_view what;
  std::string_view in = {};  // the whole value it is part of; empty: none
};

// A number as the command line reads numbers, from `least` to `most`;
// `whole` for a count.
Problem judgeNumber(NumberName name, std::string_view text, float least, float most, bool whole,
                    std::string_view rule, float& value) {
  std::string bad = "bad " + std::string(name.what) + " " + quoted(text);
  if (!name.in.empty()) bad += " in " + quoted(name.in);
  bad += ": ";
  try {
    const NumberReading reading = readNumber(text);
    if (reading.length != 0 && reading.length != text.size()) return bad + "not a number";
    value = toSingle(reading.value);
  } catch (const FatalError& failure) {
    return bad + std::string(errorMessage(failure.number));
  }
  if (!(value >= least && value <= most) || (whole && value != std::floor(value))) {
    return bad + std::string(rule);
  }
  return std::nullopt;
}

// DOTSxLINES: two sizes and one x between them, each a whole number from 1
// to its limit. The prompts take any number and cut it; a script that asks
// for a fraction or for no dot at all means something else.
Problem readSize(std::string_view size, SheetRequest& request) {
  const std::size_t by = size.find_first_of("xX");
  if (by == std::string_view::npos || size.find_first_of("xX", by + 1) != std::string_view::npos) {
    return "bad sheet size " + quoted(size) + ": DOTSxLINES, such as 20x10";
  }
  if (Problem problem = judgeNumber({"dots across", size}, size.substr(0, by), 1.0f,
                                    dotsAcrossLimit, true, "a whole number from 1 to 65",
                                    request.dotsAcross)) {
    return problem;
  }
  return judgeNumber({"lines down", size}, size.substr(by + 1), 1.0f, linesDownLimit, true,
                     "a whole number from 1 to 132", request.linesDown);
}

// Words are taken in any case: "Big", "PDF".
bool sameWord(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return g_ascii_tolower(x) == g_ascii_tolower(y);
  });
}

Problem readPens(std::string_view pens, SheetRequest& request) {
  if (sameWord(pens, "big")) {
    request.pens = PenSize::big;
  } else if (sameWord(pens, "small")) {
    request.pens = PenSize::small;
  } else {
    return "bad pen size " + quoted(pens) + ": big or small";
  }
  return std::nullopt;
}

Problem readFormat(std::string_view format, SheetRequest& request) {
  constexpr std::array<std::pair<std::string_view, SheetFormat>, 3> formats{
      {{"text", SheetFormat::text}, {"pdf", SheetFormat::pdf}, {"svg", SheetFormat::svg}}};
  for (const auto& [name, value] : formats) {
    if (sameWord(format, name)) {
      request.format = value;
      return std::nullopt;
    }
  }
  return "bad format " + quoted(format) + ": text, pdf or svg";
}

// A whole number from 1 to `most`, as a count.
Problem judgeCount(std::string_view what, std::string_view text, int most, std::string_view rule,
                   int& count) {
  float value = 0.0f;
  if (Problem problem =
          judgeNumber({what}, text, 1.0f, static_cast<float>(most), true, rule, value)) {
    return problem;
  }
  count = static_cast<int>(value);
  return std::nullopt;
}

Problem readBoards(std::string_view text, SheetRequest& request) {
  return judgeCount("boards", text, boardsLimit, "a whole number from 1 to 12", request.boards);
}

Problem readScore(std::string_view, SheetRequest& request) {
  request.score = true;
  return std::nullopt;
}

// A name as a character printer takes it: printable ASCII alone, so that
// no printer is sent a control byte from outside.
bool printableAscii(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// Two to four names, printed as given: on pages any text, but no control
// character from outside. The format is read before.
Problem readPlayers(std::string_view text, SheetRequest& request) {
  const std::string bad = "bad players " + quoted(text) + ": ";
  std::vector<std::string_view> names;
  for (std::size_t from = 0;;) {
    const std::size_t comma = text.find(',', from);
    names.push_back(text.substr(from, comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (names.size() < 2 || names.size() > request.players.size()) {
    return bad + "two to four names with commas between, such as Ann,Bob";
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    if (name.find_first_not_of(' ') == std::string_view::npos) return bad + "an empty name";
    if (request.format == SheetFormat::text) {
      if (!printableAscii(name)) return bad + "names of printable ASCII characters only";
    } else if (!isUtf8Text(name)) {
      return bad + "names of UTF-8 text without control characters";
    }
    request.players[i] = std::string(name);
  }
  return std::nullopt;
}

Problem needsScore(const SheetRequest& request) {
  if (!request.score) return "--players needs --score";
  return std::nullopt;
}

Problem readCoordinates(std::string_view, SheetRequest& request) {
  request.coordinates = true;
  return std::nullopt;
}

Problem needsTextCoordinates(const SheetRequest& request) {
  if (request.format != SheetFormat::text) return "--coordinates takes only --format text";
  return std::nullopt;
}

Problem readWidth(std::string_view text, SheetRequest& request) {
  int width = 0;
  if (Problem problem =
          judgeCount("width", text, widthLimit, "a whole number of columns from 1 to 255", width)) {
    return problem;
  }
  request.width = width;
  return std::nullopt;
}

Problem readPitch(std::string_view text, SheetRequest& request) {
  if (sameWord(text, "fit")) {
    request.pitchFit = true;
    return std::nullopt;
  }
  float pitch = 0.0f;
  if (Problem problem = judgeNumber({"pitch"}, text, pitchLeast, pitchMost, false,
                                    "millimetres from 5 to 20", pitch)) {
    return problem;
  }
  request.pitch = pitch;
  return std::nullopt;
}

// Whether the sheet is laid out on a paper: a PDF, or a drawing of boards.
bool onPaper(const SheetRequest& request) {
  return request.format == SheetFormat::pdf ||
         (request.format == SheetFormat::svg && isBoardSheet(request));
}

Problem needsPages(const SheetRequest& request) {
  if (request.format == SheetFormat::text) return "--pitch needs --format pdf or svg";
  // A drawing of the sheet alone has no page to fit.
  if (request.pitchFit && !onPaper(request)) return "--pitch fit needs --format pdf";
  return std::nullopt;
}

Problem readDot(std::string_view text, SheetRequest& request) {
  float dot = 0.0f;
  if (Problem problem = judgeNumber({"dot"}, text, dotLeast, dotMost, false,
                                    "millimetres from 0.4 to 2", dot)) {
    return problem;
  }
  request.dot = dot;
  return std::nullopt;
}

Problem needsPagesForDot(const SheetRequest& request) {
  if (request.format == SheetFormat::text) return "--dot needs --format pdf or svg";
  return std::nullopt;
}

Problem readOrientation(std::string_view text, SheetRequest& request) {
  if (sameWord(text, "portrait")) {
    request.orientation = Orientation::portrait;
  } else if (sameWord(text, "landscape")) {
    request.orientation = Orientation::landscape;
  } else if (!sameWord(text, "auto")) {
    return "bad orientation " + quoted(text) + ": portrait, landscape or auto";
  }
  return std::nullopt;
}

Problem needsPaperToTurn(const SheetRequest& request) {
  if (!onPaper(request)) return "--orientation needs --format pdf";
  return std::nullopt;
}

Problem readPaper(std::string_view name, SheetRequest& request) {
  request.paper = paperNamed(name);
  if (!request.paper) {
    return "bad paper " + quoted(name) + ": a paper such as a4, letter, legal or a5";
  }
  return std::nullopt;
}

// A drawing of boards is laid out on a paper, as a page of them is.
Problem needsPaperFormat(const SheetRequest& request) {
  if (!onPaper(request)) return "--paper needs --format pdf";
  return std::nullopt;
}

Problem readPrinter(std::string_view dest, SheetRequest& request) {
  if (PrinterSettings probe; !usePrinterValue(probe, dest)) {
    return "bad printer " + quoted(dest) + ": " + std::string(printerValueRule);
  }
  request.printer = std::string(dest);
  return std::nullopt;
}

Problem readWait(std::string_view, SheetRequest& request) {
  request.wait = true;
  return std::nullopt;
}

// A queue, not a device: only a spooler follows or copies a job.
bool printsToAQueue(const SheetRequest& request) {
  PrinterSettings probe;
  return request.printer && usePrinterValue(probe, *request.printer) &&
         probe.kind == PrinterKind::destination;
}

Problem needsQueueToWait(const SheetRequest& request) {
  if (!request.printer) return "--wait needs --printer";
  return std::nullopt;
}

Problem readCopies(std::string_view text, SheetRequest& request) {
  int copies = 0;
  if (Problem problem = judgeCount("copies", text, copiesLimit, "a whole number from 1 to 9999",
                                   copies)) {
    return problem;
  }
  request.copies = copies;
  return std::nullopt;
}

Problem needsQueueToCopy(const SheetRequest& request) {
  if (!printsToAQueue(request)) return "--copies needs --printer to a queue";
  return std::nullopt;
}

// Pages go to standard output only, for now.
Problem needsTextFormat(const SheetRequest& request) {
  if (request.format != SheetFormat::text) return "--printer takes only --format text";
  return std::nullopt;
}

Problem needsTextWidth(const SheetRequest& request) {
  if (request.format != SheetFormat::text) return "--width takes only --format text";
  return std::nullopt;
}

// Read in this order: a reader may use what the rows above it read.
constexpr OptionRow options[]{
    {"--sheet", "DOTSxLINES", readSize, nullptr,
     "whole numbers: DOTS across (1 to 65) and LINES down\n"
     "(1 to 132), e.g. 20x10",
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
     "copies (1 to 9999) of the one job",
     ""},
    {"--format", "", readFormat, nullptr,
     "text (the default): the printer's bytes; pdf: pages\n"
     "of round dots, boxes square, 7.62 mm apart for big\n"
     "pens and 5.08 mm for small, closer (never below\n"
     "5 mm) to fit one page, else over several pages that\n"
     "repeat their shared edge and say where they go;\n"
     "svg: the whole grid as one drawing. Both go to\n"
     "standard output, a PDF never to a terminal",
     "text pdf svg"},
    {"--paper", "NAME", readPaper, needsPaperFormat,
     "the PDF's paper: a4, letter, legal, a5, ... (any\n"
     "case); default the system's (PAPERSIZE,\n"
     "/etc/papersize), else a4; margins 12.7 mm",
     ""},
    {"--boards", "N", readBoards, nullptr,
     "N boards of the size (1 to 12) on one sheet: side by\n"
     "side within the width in text, in a grid on one page\n"
     "in a PDF or SVG, all at one pitch",
     ""},
    {"--score", "", readScore, nullptr, "a line under each board for two names and scores", ""},
    {"--players", "A,B,...", readPlayers, needsScore,
     "two to four names printed in those lines, two a line\n"
     "(printable ASCII in text, any UTF-8 on pages; a name\n"
     "longer than its field is cut)",
     ""},
    {"--width", "COLUMNS", readWidth, needsTextWidth,
     "text: the columns the boards share (default 80, or a\n"
     "wider board's own width)",
     ""},
    {"--coordinates", "", readCoordinates, needsTextCoordinates,
     "text: column letters (a-z, aa, ...) over the dots and\n"
     "row numbers before them",
     ""},
    {"--pitch", "MM", readPitch, needsPages,
     "pdf, svg: the dots this far apart (5 to 20) instead\n"
     "of 7.62 or 5.08 mm; a sheet that does not fit a page\n"
     "then takes several; --pitch fit: the largest pitch\n"
     "that fits one page, at most 20 mm",
     ""},
    {"--dot", "MM", readDot, needsPagesForDot,
     "pdf, svg: the dots' diameter (0.4 to 2); by default\n"
     "0.8 mm up to a 7.62 mm pitch, then growing with it\n"
     "to at most 1.6 mm",
     ""},
    {"--orientation", "", readOrientation, needsPaperToTurn,
     "pdf: the paper upright, turned, or (auto, the\n"
     "default) whichever takes fewer pages, then gives the\n"
     "larger pitch; a page printer's queue does the same\n"
     "unless its options set an orientation",
     "portrait landscape auto"},
    {"--help", "", nullptr, nullptr, "this help", "", Mode::help, "-h"},
    {"--version", "", nullptr, nullptr, "the program's version", "", Mode::version, "-V"},
};

constexpr std::size_t optionCount = std::size(options);
constexpr std::size_t noOption = optionCount;

// The values as given, by their row in `options`.
using Given = std::array<std::optional<std::string_view>, optionCount>;

// The row that `argument` names, as --name or --name=VALUE (the value then
// in `value`); noOption when it names none.
std::size_t optionNamed(std::string_view argument, std::optional<std::string_view>& value) {
  for (std::size_t row = 0; row < optionCount; ++row) {
    const std::string_view name = options[row].name;
    if (argument == name || (!options[row].shortName.empty() && argument == options[row].shortName)) {
      return row;
    }
    if (argument.starts_with(name) && argument.substr(name.size()).starts_with('=')) {
      value = argument.substr(name.size() + 1);
      return row;
    }
  }
  return noOption;
}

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
Problem readOptions(Given& given, const std::vector<std::string_view>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::optional<std::string_view> value;
    const std::size_t row = optionNamed(arguments[i], value);
    if (row == noOption) {
      return "unknown argument " + quoted(arguments[i]) + " (boxdot --help lists the options)";
    }
    const OptionRow& option = options[row];
    const std::string name(option.name);
    if (option.mode != Mode::sheet) return std::string(arguments[i]) + " takes no other arguments";
    if (!takesValue(option)) {
      if (value) return name + " takes no value";
      value = "";
    } else if (!value && i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) {
      // The next option is no value: "--sheet --pens big" lacks the size.
      value = arguments[++i];
    }
    if (takesValue(option) && (!value || value->empty())) return name + " needs a value";
    if (given[row]) return name + " given twice";
    given[row] = value;
  }
  return std::nullopt;
}

constexpr std::size_t rowOf(std::string_view name) {
  for (std::size_t row = 0; row < optionCount; ++row) {
    if (options[row].name == name) return row;
  }
  return noOption;
}

CommandLine readSheet(const Given& given) {
  if (!given[rowOf("--sheet")]) {
    for (std::size_t row = 0; row < optionCount; ++row) {
      if (given[row]) return wrong(std::string(options[row].name) + " needs --sheet");
    }
  }
  CommandLine line{Mode::sheet, {}, {}};
  // The Overview's typical sheet, and the natural first try.
  line.sheet.pens = PenSize::big;
  // Each value on its own first; then what the options ask of one another.
  for (std::size_t row = 0; row < optionCount; ++row) {
    if (!given[row]) continue;
    if (Problem problem = options[row].read(*given[row], line.sheet)) return wrong(*problem);
  }
  for (std::size_t row = 0; row < optionCount; ++row) {
    if (!given[row] || options[row].rule == nullptr) continue;
    if (Problem problem = options[row].rule(line.sheet)) return wrong(*problem);
  }
  return line;
}

}  // namespace

bool isBoardSheet(const SheetRequest& request) {
  return request.boards > 1 || request.score || request.width.has_value() || request.coordinates;
}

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
    head.resize(head.back() == '\n' ? head.size() + descriptionColumn : descriptionColumn, ' ');
    std::string_view lines = option.help;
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
  if (arguments.size() == 1) {
    std::optional<std::string_view> value;
    const std::size_t row = optionNamed(arguments[0], value);
    if (row != noOption && !value && options[row].mode != Mode::sheet) {
      return {options[row].mode, {}, {}};
    }
  }
  Given given;
  if (Problem problem = readOptions(given, arguments)) return wrong(*problem);
  return readSheet(given);
}

}  // namespace boxdot
