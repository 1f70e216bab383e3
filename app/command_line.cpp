#include "app/command_line.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// The options that take a value, as --name VALUE or --name=VALUE; a flag
// takes none, and stands with an empty one.
struct Valued {
  std::string_view name;
  std::optional<std::string_view> value;
  bool flag = false;
};

struct SheetOptions {
  std::array<Valued, 11> options{{{"--sheet", {}},
                                  {"--pens", {}},
                                  {"--printer", {}},
                                  {"--format", {}},
                                  {"--paper", {}},
                                  {"--boards", {}},
                                  {"--score", {}, true},
                                  {"--players", {}},
                                  {"--width", {}},
                                  {"--pitch", {}},
                                  {"--coordinates", {}, true}}};
  Valued& sheet() { return options[0]; }
  Valued& pens() { return options[1]; }
  Valued& printer() { return options[2]; }
  Valued& format() { return options[3]; }
  Valued& paper() { return options[4]; }
  Valued& boards() { return options[5]; }
  Valued& score() { return options[6]; }
  Valued& players() { return options[7]; }
  Valued& width() { return options[8]; }
  Valued& pitch() { return options[9]; }
  Valued& coordinates() { return options[10]; }
  bool wait = false;  // --wait, the one option without a value
};

// Takes the option at `arguments[i]` and its value, moving `i` past a value
// given on its own; nullptr when the argument is no option of a sheet.
Valued* takeOption(SheetOptions& sheet, const std::vector<std::string_view>& arguments,
                   std::size_t& i, std::optional<std::string_view>& value) {
  const std::string_view argument = arguments[i];
  for (Valued& option : sheet.options) {
    if (argument == option.name && option.flag) {
      value = "";
      return &option;
    }
    if (argument == option.name) {
      // The next option is no value: "--sheet --pens big" lacks the size.
      if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) {
        value = arguments[++i];
      }
      return &option;
    }
    if (argument.starts_with(option.name) && argument.substr(option.name.size()).starts_with('=')) {
      value = argument.substr(option.name.size() + 1);
      return &option;
    }
  }
  return nullptr;
}

// Every option once, each with a value.
Problem readOptions(SheetOptions& sheet, const std::vector<std::string_view>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--wait") {
      if (sheet.wait) return std::string("--wait given twice");
      sheet.wait = true;
      continue;
    }
    std::optional<std::string_view> value;
    Valued* option = takeOption(sheet, arguments, i, value);
    if (option == nullptr) {
      if (argument == "--help" || argument == "--version") {
        return std::string(argument) + " takes no other arguments";
      }
      return "unknown argument " + quoted(argument) + " (boxdot --help lists the options)";
    }
    if (option->flag && !value->empty()) return std::string(option->name) + " takes no value";
    if (!option->flag && (!value || value->empty())) {
      return std::string(option->name) + " needs a value";
    }
    if (option->value) return std::string(option->name) + " given twice";
    option->value = value;
  }
  return std::nullopt;
}

// A typed size as the prompts take it: read, stored as a single, and judged
// against its limit; 0 (no number at all included) is no size.
Problem judgeSize(std::string_view what, std::string_view text, std::string_view whole, float limit,
                  float& value) {
  const std::string bad = "bad " + std::string(what) + " " + quoted(text) + " in " + quoted(whole);
  try {
    const NumberReading reading = readNumber(text);
    // The prompts ignore what follows a number; a script means something by it.
    if (reading.length != 0 && reading.length != text.size()) return bad + ": not a number";
    value = toSingle(reading.value);
  } catch (const FatalError& failure) {
    return bad + ": " + std::string(errorMessage(failure.number));
  }
  if (value > limit) return bad + ": more than " + std::to_string(static_cast<int>(limit));
  if (value == 0.0f) return bad + ": 0 or no number";
  return std::nullopt;
}

// DOTSxLINES: two sizes and one x between them; the rows must hold a dot.
Problem readSize(std::string_view size, SheetRequest& request) {
  const std::size_t by = size.find_first_of("xX");
  if (by == std::string_view::npos || size.find_first_of("xX", by + 1) != std::string_view::npos) {
    return "bad sheet size " + quoted(size) + ": DOTSxLINES, such as 20x10";
  }
  const std::string_view dotsText = size.substr(0, by);
  if (Problem problem =
          judgeSize("dots across", dotsText, size, dotsAcrossLimit, request.dotsAcross)) {
    return problem;
  }
  if (Problem problem =
          judgeSize("lines down", size.substr(by + 1), size, linesDownLimit, request.linesDown)) {
    return problem;
  }
  // The screens print such a sheet as line ends alone; a script means none.
  // From 1 to the limit, the width message's sum always holds.
  if (!(request.dotsAcross >= 1.0f)) {
    return "bad dots across " + quoted(dotsText) + " in " + quoted(size) +
           ": less than 1, so no dot would print";
  }
  return std::nullopt;
}

Problem readPens(std::string_view pens, SheetRequest& request) {
  if (pens == "big") {
    request.pens = PenSize::big;
  } else if (pens == "small") {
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
    if (format == name) {
      request.format = value;
      return std::nullopt;
    }
  }
  return "bad format " + quoted(format) + ": text, pdf or svg";
}

// A number as the command line reads numbers, from `least` to `most`;
// `whole` for a count.
Problem judgeNumber(std::string_view what, std::string_view text, float least, float most,
                    bool whole, std::string_view rule, float& value) {
  const std::string bad = "bad " + std::string(what) + " " + quoted(text) + ": ";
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

Problem readBoards(std::string_view text, SheetRequest& request) {
  float boards = 0.0f;
  if (Problem problem = judgeNumber("boards", text, 1.0f, static_cast<float>(boardsLimit), true,
                                    "a whole number from 1 to 12", boards)) {
    return problem;
  }
  request.boards = static_cast<int>(boards);
  return std::nullopt;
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
// character from outside.
Problem readPlayers(std::string_view text, SheetRequest& request) {
  if (!request.score) return "--players needs --score";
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

Problem readCoordinates(std::string_view, SheetRequest& request) {
  if (request.format != SheetFormat::text) return "--coordinates takes only --format text";
  request.coordinates = true;
  return std::nullopt;
}

Problem readWidth(std::string_view text, SheetRequest& request) {
  if (request.format != SheetFormat::text) return "--width takes only --format text";
  float width = 0.0f;
  if (Problem problem = judgeNumber("width", text, 1.0f, static_cast<float>(widthLimit), true,
                                    "a whole number of columns from 1 to 255", width)) {
    return problem;
  }
  request.width = static_cast<int>(width);
  return std::nullopt;
}

Problem readPitch(std::string_view text, SheetRequest& request) {
  if (request.format == SheetFormat::text) return "--pitch needs --format pdf or svg";
  float pitch = 0.0f;
  if (Problem problem = judgeNumber("pitch", text, pitchLeast, pitchMost, false,
                                    "millimetres from 5 to 20", pitch)) {
    return problem;
  }
  request.pitch = pitch;
  return std::nullopt;
}

Problem readPaper(std::string_view name, SheetRequest& request) {
  // A drawing of boards is laid out on a paper, as a page of them is.
  if (request.format != SheetFormat::pdf &&
      !(request.format == SheetFormat::svg && isBoardSheet(request))) {
    return "--paper needs --format pdf";
  }
  request.paper = paperNamed(name);
  if (!request.paper) {
    return "bad paper " + quoted(name) + ": a paper such as a4, letter, legal or a5";
  }
  return std::nullopt;
}

Problem readPrinter(std::string_view dest, SheetRequest& request) {
  // Pages go to standard output only, for now.
  if (request.format != SheetFormat::text) return "--printer takes only --format text";
  if (PrinterSettings probe; !usePrinterValue(probe, dest)) {
    return "bad printer " + quoted(dest) + ": " + std::string(printerValueRule);
  }
  request.printer = std::string(dest);
  return std::nullopt;
}

CommandLine readSheet(SheetOptions& options) {
  if (!options.sheet().value) {
    for (Valued& option : options.options) {
      if (option.value) return wrong(std::string(option.name) + " needs --sheet");
    }
    if (options.wait) return wrong("--wait needs --sheet");
  }
  if (options.wait && !options.printer().value) return wrong("--wait needs --printer");
  if (!options.pens().value) return wrong("--sheet needs --pens big or --pens small");
  CommandLine line{Mode::sheet, {}, {}};
  line.sheet.wait = options.wait;
  using Reader = Problem (*)(std::string_view, SheetRequest&);
  // In this order: the later ones depend on the format, --players on
  // --score, --paper on the boards.
  const std::array<std::pair<Valued*, Reader>, 11> readers{{{&options.sheet(), readSize},
                                                            {&options.pens(), readPens},
                                                            {&options.format(), readFormat},
                                                            {&options.boards(), readBoards},
                                                            {&options.score(), readScore},
                                                            {&options.players(), readPlayers},
                                                            {&options.coordinates(), readCoordinates},
                                                            {&options.width(), readWidth},
                                                            {&options.pitch(), readPitch},
                                                            {&options.paper(), readPaper},
                                                            {&options.printer(), readPrinter}}};
  for (const auto& [option, read] : readers) {
    if (!option->value) continue;
    if (Problem problem = read(*option->value, line.sheet)) return wrong(*problem);
  }
  return line;
}

}  // namespace

bool isBoardSheet(const SheetRequest& request) {
  return request.boards > 1 || request.score || request.width.has_value() || request.coordinates;
}

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
  if (arguments.empty()) return {};
  if (arguments.size() == 1 && arguments[0] == "--help") return {Mode::help, {}, {}};
  if (arguments.size() == 1 && arguments[0] == "--version") return {Mode::version, {}, {}};
  SheetOptions options;
  if (Problem problem = readOptions(options, arguments)) return wrong(*problem);
  return readSheet(options);
}

}  // namespace boxdot
