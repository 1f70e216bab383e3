#pragma once
// The command line: the screens without arguments, or one sheet written
// straight away (for scripts and for the spooler).

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/sheet_request.hpp"

namespace boxdot {

struct CommandLine {
  enum class Mode { screens, help, version, sheet };
  Mode mode = Mode::screens;
  SheetRequest sheet;  // for Mode::sheet
};

// One row per option: parsing and --help both come from the table, and the
// completion and boxdot(6) are checked against the help it makes.
struct OptionRow {
  using Mode = CommandLine::Mode;
  // Reads the option's value into the request; a flag's value is empty.
  // A wrong value is refused with the one line saying what is wrong.
  using Reader = void (*)(std::string_view value, SheetRequest& request);
  // What the option asks of the others, judged once every value is read,
  // and refused as a wrong value is.
  using Rule = void (*)(const SheetRequest& request);

  std::string_view name;       // "--sheet"
  // In the help, "DOTSxLINES"; empty for a flag, and for an option that
  // takes one of `words`, shown as "big|small".
  std::string_view valueName;
  Reader read = nullptr;       // nullptr: an option that stands alone
  Rule rule = nullptr;
  // Its lines in --help, '\n' between them.
  std::string_view help;
  // Every value the option takes, blanks between, for the help and the
  // completion; empty: the user's own.
  std::string_view words;
  // What the option alone asks for; Mode::sheet for an option of a sheet.
  Mode mode = Mode::sheet;
  // "-h"; empty: none.
  std::string_view shortName = {};
};

// Every option, in the order --help lists them.
std::span<const OptionRow> commandLineOptions();

// The options' part of --help: each as "  --name VALUE" and its lines, the
// limits they name written from the ranges the values are judged by.
std::string optionsHelp();

// The usage lines that open --help, each option in them as the table shows
// it.
std::string usageText();

// The arguments after the program's name. Sizes are read and judged as the
// prompts read and judge them, except that a sheet must print a dot. A
// wrong argument or value is refused (Cause::badSetting) with the one line
// naming what is wrong.
CommandLine parseCommandLine(const std::vector<std::string_view>& arguments);

}  // namespace boxdot
