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

CommandLine wrong(std::string error) { return {Mode::wrong, {}, std::move(error)}; }

// The options that take a value, as --name VALUE or --name=VALUE.
struct Valued {
  std::string_view name;
  std::optional<std::string_view> value;
};

// A typed size as the prompts take it: read, stored as a single, and judged
// against its limit; 0 (no number at all included) is no size. The error
// names the value; nullopt when it is good.
std::optional<std::string> judgeSize(std::string_view what, std::string_view text,
                                     std::string_view whole, float limit, float& value) {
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

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
  if (arguments.empty()) return {};
  if (arguments.size() == 1 && arguments[0] == "--help") return {Mode::help, {}, {}};
  if (arguments.size() == 1 && arguments[0] == "--version") return {Mode::version, {}, {}};

  std::array<Valued, 3> options{{{"--sheet", {}}, {"--pens", {}}, {"--printer", {}}}};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    Valued* option = nullptr;
    std::optional<std::string_view> value;
    for (Valued& candidate : options) {
      if (argument == candidate.name) {
        option = &candidate;
        if (i + 1 < arguments.size()) value = arguments[++i];
      } else if (argument.starts_with(candidate.name) &&
                 argument.substr(candidate.name.size()).starts_with('=')) {
        option = &candidate;
        value = argument.substr(candidate.name.size() + 1);
      }
    }
    if (option == nullptr) {
      if (argument == "--help" || argument == "--version") {
        return wrong(std::string(argument) + " takes no other arguments");
      }
      return wrong("unknown argument " + quoted(argument) + " (boxdot --help lists the options)");
    }
    if (!value || value->empty()) return wrong(std::string(option->name) + " needs a value");
    if (option->value) return wrong(std::string(option->name) + " given twice");
    option->value = value;
  }
  const auto& [sheet, pens, printer] = options;
  if (!sheet.value) return wrong(std::string(pens.value ? "--pens" : "--printer") + " needs --sheet");
  if (!pens.value) return wrong("--sheet needs --pens big or --pens small");

  CommandLine line{Mode::sheet, {}, {}};
  SheetRequest& request = line.sheet;
  const std::string_view size = *sheet.value;
  const std::size_t by = size.find_first_of("xX");
  if (by == std::string_view::npos) {
    return wrong("bad sheet size " + quoted(size) + ": DOTSxLINES, such as 20x10");
  }
  const std::string_view dotsText = size.substr(0, by);
  if (auto error = judgeSize("dots across", dotsText, size, dotsAcrossLimit, request.dotsAcross)) {
    return wrong(*error);
  }
  if (auto error = judgeSize("lines down", size.substr(by + 1), size, linesDownLimit,
                             request.linesDown)) {
    return wrong(*error);
  }
  if (*pens.value == "big") {
    request.pens = PenSize::big;
  } else if (*pens.value == "small") {
    request.pens = PenSize::small;
  } else {
    return wrong("bad pen size " + quoted(*pens.value) + ": big or small");
  }
  // The width message's sum must hold in single precision, as on the screens.
  try {
    static_cast<void>(announcedWidth(request.dotsAcross, request.pens));
  } catch (const FatalError& failure) {
    return wrong("bad dots across " + quoted(dotsText) + " in " + quoted(size) + ": " +
                 std::string(errorMessage(failure.number)) + " in the sheet's width");
  }
  if (printer.value) {
    const std::string_view dest = *printer.value;
    if (PrinterSettings probe; !usePrinterValue(probe, dest)) {
      return wrong("bad printer " + quoted(dest) + ": " + std::string(printerValueRule));
    }
    request.printer = std::string(dest);
  }
  return line;
}

}  // namespace boxdot
