#include "app/command_line.hpp"

#include <array>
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

// The options that take a value, as --name VALUE or --name=VALUE.
struct Valued {
  std::string_view name;
  std::optional<std::string_view> value;
};

struct SheetOptions {
  std::array<Valued, 5> options{
      {{"--sheet", {}}, {"--pens", {}}, {"--printer", {}}, {"--format", {}}, {"--paper", {}}}};
  Valued& sheet() { return options[0]; }
  Valued& pens() { return options[1]; }
  Valued& printer() { return options[2]; }
  Valued& format() { return options[3]; }
  Valued& paper() { return options[4]; }
  bool wait = false;  // --wait, the one option without a value
};

// Takes the option at `arguments[i]` and its value, moving `i` past a value
// given on its own; nullptr when the argument is no option of a sheet.
Valued* takeOption(SheetOptions& sheet, const std::vector<std::string_view>& arguments,
                   std::size_t& i, std::optional<std::string_view>& value) {
  const std::string_view argument = arguments[i];
  for (Valued& option : sheet.options) {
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
    if (!value || value->empty()) return std::string(option->name) + " needs a value";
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
    value = toSingle(parseNumber(text));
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

Problem readPaper(std::string_view name, SheetRequest& request) {
  if (request.format != SheetFormat::pdf) return "--paper needs --format pdf";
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
  // In this order: --paper and --printer depend on the format.
  const std::array<std::pair<Valued*, Reader>, 5> readers{{{&options.sheet(), readSize},
                                                           {&options.pens(), readPens},
                                                           {&options.format(), readFormat},
                                                           {&options.paper(), readPaper},
                                                           {&options.printer(), readPrinter}}};
  for (const auto& [option, read] : readers) {
    if (!option->value) continue;
    if (Problem problem = read(*option->value, line.sheet)) return wrong(*problem);
  }
  return line;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
  if (arguments.empty()) return {};
  if (arguments.size() == 1 && arguments[0] == "--help") return {Mode::help, {}, {}};
  if (arguments.size() == 1 && arguments[0] == "--version") return {Mode::version, {}, {}};
  SheetOptions options;
  if (Problem problem = readOptions(options, arguments)) return wrong(*problem);
  return readSheet(options);
}

}  // namespace boxdot
