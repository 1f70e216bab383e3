#include "app/command/option_values.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/common/sheet_size.hpp"
#include "console/numbers/number_parse.hpp"
#include "page/page_access.hpp"
#include "printer/settings/printer_settings.hpp"
#include "termination/error_messages.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot::option_values {

// What a number is, for its message: "lines down", in "20x0".
struct NumberName {
  std::string_view what;
  std::string_view in = {};  // the whole value it is part of; empty: none
};

std::string rangeText(const ValueRange& range) {
  return limitText(range.least) + " to " + limitText(range.most);
}

std::string ruleText(const ValueRange& range) {
  const std::string unit(range.unit);
  const std::string kind =
      range.whole ? "a whole number" + (unit.empty() ? "" : " of " + unit) : unit;
  return kind + " from " + rangeText(range);
}

// Whether `value` is one of `range`'s.
bool within(float value, const ValueRange& range) {
  return value >= range.least && value <= range.most &&
         (!range.whole || value == std::floor(value));
}

// A number as the command line reads numbers, within `range`.
float judgeNumber(NumberName name, std::string_view text, const ValueRange& range) {
  std::string why;
  float value = 0.0f;
  try {
    const NumberReading reading = readNumber(text);
    if (reading.length != 0 && reading.length != text.size()) {
      why = "not a number";
    } else {
      value = toSingle(reading.value);
    }
  } catch (const Failure& failure) {
    why = errorMessage(failure.number);
  }
  if (why.empty() && !within(value, range)) why = ruleText(range);
  if (why.empty()) return value;
  std::string bad = "bad " + std::string(name.what) + " " + quoted(text);
  if (!name.in.empty()) bad += " in " + quoted(name.in);
  refuse(Cause::badSetting, bad + ": " + why);
}

// DOTSxLINES: two sizes and one x between them, each a whole number from 1
// to its limit. The prompts take any number and cut it; a script that asks
// for a fraction or for no dot at all means something else.
void readOneSize(std::string_view size, SheetRequest& request) {
  const std::size_t by = size.find_first_of("xX");
  if (by == std::string_view::npos || size.find_first_of("xX", by + 1) != std::string_view::npos) {
    refuse(Cause::badSetting, "bad sheet size " + quoted(size) + ": DOTSxLINES, such as 20x10");
  }
  request.dotsAcross = judgeNumber({"dots across", size}, size.substr(0, by), dotsRange);
  request.linesDown = judgeNumber({"lines down", size}, size.substr(by + 1), linesRange);
}

// One size, or several with commas between (3x3,4x4,5x5): a board of each.
void readSize(std::string_view sizes, SheetRequest& request) {
  if (sizes.find(',') == std::string_view::npos) {
    readOneSize(sizes, request);
    return;
  }
  std::vector<BoardSize> boards;
  for (std::size_t from = 0;;) {
    const std::size_t comma = sizes.find(',', from);
    SheetRequest one;
    readOneSize(sizes.substr(from, comma - from), one);
    boards.push_back({static_cast<int>(one.dotsAcross), static_cast<int>(one.linesDown)});
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (boards.size() > static_cast<std::size_t>(boardsRange.most)) {
    refuse(Cause::badSetting, "bad sheet size " + quoted(sizes) + ": at most " +
                                  limitText(boardsRange.most) + " boards");
  }
  request.dotsAcross = static_cast<float>(boards.front().dotsAcross);
  request.linesDown = static_cast<float>(boards.front().rows);
  request.sizes = std::move(boards);
}

// Words are taken in any case: "Big", "PDF"; ASCII only, whatever the
// locale.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameWord(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

void readPens(std::string_view pens, SheetRequest& request) {
  if (sameWord(pens, "big")) {
    request.pens = PenSize::big;
  } else if (sameWord(pens, "small")) {
    request.pens = PenSize::small;
  } else {
    refuse(Cause::badSetting, "bad pen size " + quoted(pens) + ": big or small");
  }
}

void readFormat(std::string_view format, SheetRequest& request) {
  constexpr std::array<std::pair<std::string_view, SheetFormat>, 3> formats{
      {{"text", SheetFormat::text}, {"pdf", SheetFormat::pdf}, {"svg", SheetFormat::svg}}};
  for (const auto& [name, value] : formats) {
    if (sameWord(format, name)) {
      request.format = value;
      return;
    }
  }
  refuse(Cause::badSetting, "bad format " + quoted(format) + ": text, pdf or svg");
}

// A whole number within `range`, as a count.
int judgeCount(std::string_view what, std::string_view text, const ValueRange& range) {
  return static_cast<int>(judgeNumber({what}, text, range));
}

// The sizes are read before: with several, the boards are the list so many
// times over, at most as many as one number of boards.
void readBoards(std::string_view text, SheetRequest& request) {
  request.boards = judgeCount("boards", text, boardsRange);
  if (boardCount(request) > static_cast<int>(boardsRange.most)) {
    refuse(Cause::badSetting, "bad boards " + quoted(text) + ": " + std::to_string(request.boards) +
                                  " times " + std::to_string(request.sizes.size()) + " sizes is " +
                                  std::to_string(boardCount(request)) + " boards, at most " +
                                  limitText(boardsRange.most));
  }
}

void readScore(std::string_view, SheetRequest& request) {
  request.score = true;
}

// Well-formed UTF-8 without control characters; the page drawing's module
// is asked only beyond printable ASCII.
bool isText(std::string_view text) {
  return printableAscii(text) || pageAccess().isPageText(text);
}

// A value in double quotes as the user wrote it where it is text, so that
// "Zoë" reads as Zoë; escaped byte by byte where it is not.
std::string quotedText(std::string_view text) {
  if (!isText(text)) return quoted(text);
  std::string shown = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') shown += '\\';
    shown += c;
  }
  return shown + "\"";
}

// Two to four names, printed as given: any text, but no control character
// from outside. What the sheet becomes may ask for less (playersFit).
void readPlayers(std::string_view text, SheetRequest& request) {
  const std::string bad = "bad players " + quotedText(text) + ": ";
  std::vector<std::string_view> names;
  for (std::size_t from = 0;;) {
    const std::size_t comma = text.find(',', from);
    names.push_back(text.substr(from, comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (names.size() < 2 || names.size() > request.players.size()) {
    refuse(Cause::badSetting, bad + "two to four names with commas between, such as Ann,Bob");
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    if (name.find_first_not_of(' ') == std::string_view::npos) {
      refuse(Cause::badSetting, bad + "an empty name");
    }
    if (!isText(name)) {
      refuse(Cause::badSetting, bad + "names of UTF-8 text without control characters");
    }
    request.players[i] = std::string(name);
  }
}

bool printsToAQueue(const SheetRequest& request);

// A printer of characters gets the names as bytes: printable ASCII only,
// in text and to a device. A queue's own kind is known only when it is
// asked; the printer channel holds it to the same rule.
void playersFit(const SheetRequest& request) {
  if (!request.score) refuse(Cause::badSetting, "--players needs --score");
  if (request.format != SheetFormat::text || printsToAQueue(request)) return;
  for (const std::string& name : request.players) {
    if (!printableAscii(name)) {
      refuse(Cause::badSetting, "bad player " + quotedText(name) +
                                    ": names of printable ASCII characters only " +
                                    (request.printer ? "to a printer device" : "in text"));
    }
  }
}

// Any text on pages; the rule below holds a character printer's to ASCII.
void readTitle(std::string_view text, SheetRequest& request) {
  if (!isText(text)) {
    refuse(Cause::badSetting,
           "bad title " + quotedText(text) + ": UTF-8 text without control characters");
  }
  request.heading = std::string(text);
}

// As the names are: a printer of characters gets the title as bytes.
void titleFits(const SheetRequest& request) {
  if (request.format != SheetFormat::text || printsToAQueue(request)) return;
  if (!printableAscii(request.heading)) {
    refuse(Cause::badSetting, "bad title " + quotedText(request.heading) +
                                  ": printable ASCII characters only " +
                                  (request.printer ? "to a printer device" : "in text"));
  }
}

void readRules(std::string_view, SheetRequest& request) {
  request.rules = true;
}

void readRecord(std::string_view, SheetRequest& request) {
  request.record = true;
}

void readCoordinates(std::string_view, SheetRequest& request) {
  request.coordinates = true;
}

void readWidth(std::string_view text, SheetRequest& request) {
  request.width = judgeCount("width", text, widthRange);
}

void readPitch(std::string_view text, SheetRequest& request) {
  if (sameWord(text, "fit")) {
    request.pitchFit = true;
    return;
  }
  request.pitch = judgeNumber({"pitch"}, text, pitchRange);
}

// Whether the sheet is laid out on a paper: a PDF, or a drawing of boards
// (more than one, or with score lines: a drawing of the sheet alone, with
// its coordinates or not, is its grid and no paper).
bool onPaper(const SheetRequest& request) {
  return request.format == SheetFormat::pdf ||
         (request.format == SheetFormat::svg &&
          (boardCount(request) > 1 || request.score || request.record));
}

// What a paper's option needs, as the rule is.
constexpr std::string_view paperFormats =
    "--format pdf, or --format svg with --boards, --score or --record";

void needsPages(const SheetRequest& request) {
  if (request.format == SheetFormat::text) {
    refuse(Cause::badSetting, "--pitch needs --format pdf or svg");
  }
  // A drawing of the sheet alone has no page to fit.
  if (request.pitchFit && !onPaper(request)) {
    refuse(Cause::badSetting, "--pitch fit needs " + std::string(paperFormats));
  }
}

void readDot(std::string_view text, SheetRequest& request) {
  request.dot = judgeNumber({"dot"}, text, dotRange);
}

void needsPagesForDot(const SheetRequest& request) {
  if (request.format == SheetFormat::text) {
    refuse(Cause::badSetting, "--dot needs --format pdf or svg");
  }
}

void readOrientation(std::string_view text, SheetRequest& request) {
  if (sameWord(text, "portrait")) {
    request.orientation = Orientation::portrait;
  } else if (sameWord(text, "landscape")) {
    request.orientation = Orientation::landscape;
  } else if (!sameWord(text, "auto")) {
    refuse(Cause::badSetting, "bad orientation " + quoted(text) + ": portrait, landscape or auto");
  }
}

void needsPaperToTurn(const SheetRequest& request) {
  if (!onPaper(request)) {
    refuse(Cause::badSetting, "--orientation needs " + std::string(paperFormats));
  }
}

void readNoWords(std::string_view, SheetRequest& request) {
  request.words = false;
}

// A page printer's queue draws pages too.
void needsPagesForWords(const SheetRequest& request) {
  if (request.format == SheetFormat::text && !request.printer) {
    refuse(Cause::badSetting, "--no-words needs --format pdf or svg, or --printer");
  }
}

namespace {

// The number all of `text` reads as, within `range`; nullopt for anything
// else: the prompts read "abc" as 0, but a length asked for in it means
// something else; nor is a number too large one of a range's.
std::optional<float> numberWithin(std::string_view text, const ValueRange& range) {
  if (text.empty()) return std::nullopt;
  try {
    const NumberReading reading = readNumber(text);
    if (reading.length != text.size()) return std::nullopt;
    const float value = toSingle(reading.value);
    if (within(value, range)) return value;
  } catch (const Failure&) {
  }
  return std::nullopt;
}

// WxHmm or WxHin, in any case: a paper of the user's own size, named as
// given; nullopt when `text` is not of that form. Its sides, in mm, are
// judged by the caller.
std::optional<std::array<double, 2>> paperSides(std::string_view text) {
  if (text.size() < 3) return std::nullopt;
  const std::string_view unit = text.substr(text.size() - 2);
  const double perUnit = sameWord(unit, "mm") ? 1.0 : sameWord(unit, "in") ? 25.4 : 0.0;
  if (perUnit == 0.0) return std::nullopt;
  const std::string_view sides = text.substr(0, text.size() - 2);
  const std::size_t by = sides.find_first_of("xX");
  if (by == std::string_view::npos) return std::nullopt;
  std::array<double, 2> mm{};
  const std::string_view parts[]{sides.substr(0, by), sides.substr(by + 1)};
  for (std::size_t i = 0; i < 2; ++i) {
    // Any number that reads as one; its size is judged afterwards.
    const std::optional<float> side = numberWithin(parts[i], {0.0f, 1e9f, false, "millimetres"});
    if (!side) return std::nullopt;
    mm[i] = *side * perUnit;
  }
  return mm;
}

}  // namespace

void readPaper(std::string_view name, SheetRequest& request) {
  request.paper = pageAccess().paperNamed(name);
  if (request.paper) return;
  const std::string rule = "sides from " + rangeText(paperSideRange) + " mm";
  const std::optional<std::array<double, 2>> sides = paperSides(name);
  // A name libpaper does not know, or a size out of bounds.
  if (!sides) {
    refuse(Cause::badSetting, "bad paper " + quoted(name) +
                                  ": a paper such as a4, letter, legal or a5, or WxHmm " +
                                  "or WxHin with " + rule);
  }
  for (const double side : *sides) {
    if (!(side >= paperSideRange.least - 1e-6 && side <= paperSideRange.most + 1e-6)) {
      refuse(Cause::badSetting, "bad paper " + quoted(name) + ": " + rule);
    }
  }
  NamedPaper paper;
  for (const char c : name) paper.name += lowerAscii(c);
  paper.paper.size = {toPoints(Millimetres{(*sides)[0]}), toPoints(Millimetres{(*sides)[1]})};
  request.paper = paper;
}

// A character printer's dots are its own full stops: text takes the
// option and prints as ever, so one script serves every format.
void readInk(std::string_view text, SheetRequest& request) {
  if (sameWord(text, "black")) {
    request.ink = DotInk::black;
  } else if (sameWord(text, "grey")) {
    request.ink = DotInk::grey;
  } else {
    refuse(Cause::badSetting, "bad ink " + quoted(text) + ": black or grey");
  }
}

void readMargin(std::string_view text, SheetRequest& request) {
  request.margin = numberWithin(text, marginRange);
  if (!request.margin) {
    refuse(Cause::badSetting, "bad margin " + quoted(text) +
                                  ": millimetres from 0 up to what leaves room for two dots");
  }
}

// The most margin that leaves room for two dots across and down on the
// sheet's paper, at the pitch and the dots asked (else at the closest
// pitch), in mm, cut to a tenth.
float mostMargin(const SheetRequest& request, const NamedPaper& paper) {
  const double shorter = pointsToMm(std::min(paper.paper.size.width, paper.paper.size.height).value);
  const double pitch = request.pitch ? *request.pitch : pointsToMm(smallestPitch);
  const double dot = request.dot ? *request.dot : pointsToMm(dotDiameterFor(mmToPoints(pitch)));
  return static_cast<float>(std::floor((shorter - pitch - dot) / 2.0 * 10.0) / 10.0);
}

void needsPaperForMargin(const SheetRequest& request) {
  if (!onPaper(request)) refuse(Cause::badSetting, "--margin needs --format pdf");
  const NamedPaper paper = request.paper ? *request.paper : pageAccess().systemPaper();
  const float most = mostMargin(request, paper);
  if (*request.margin > most) {
    refuse(Cause::badSetting, "bad margin " + quoted(limitText(*request.margin)) +
                                  ": millimetres from 0 to " + limitText(most) + " on " +
                                  paper.name + " paper, leaving room for two dots");
  }
}

// A drawing of boards is laid out on a paper, as a page of them is.
void needsPaperFormat(const SheetRequest& request) {
  if (!onPaper(request)) refuse(Cause::badSetting, "--paper needs " + std::string(paperFormats));
}

void readPrinter(std::string_view dest, SheetRequest& request) {
  if (PrinterSettings probe; !usePrinterValue(probe, dest)) {
    refuse(Cause::badSetting, "bad printer " + quoted(dest) + ": " + std::string(printerValueRule));
  }
  request.printer = std::string(dest);
}

void readWait(std::string_view, SheetRequest& request) {
  request.wait = true;
}

// A queue, not a device: only a spooler follows or copies a job.
bool printsToAQueue(const SheetRequest& request) {
  PrinterSettings probe;
  return request.printer && usePrinterValue(probe, *request.printer) &&
         probe.kind == PrinterKind::destination;
}

void needsQueueToWait(const SheetRequest& request) {
  if (!request.printer) refuse(Cause::badSetting, "--wait needs --printer");
}

void readCopies(std::string_view text, SheetRequest& request) {
  request.copies = judgeCount("copies", text, copiesRange);
}

void needsQueueToCopy(const SheetRequest& request) {
  if (!printsToAQueue(request)) refuse(Cause::badSetting, "--copies needs --printer to a queue");
}

// Pages go to standard output only, for now.
void needsTextFormat(const SheetRequest& request) {
  if (request.format != SheetFormat::text) {
    refuse(Cause::badSetting, "--printer takes only --format text");
  }
}

void needsTextWidth(const SheetRequest& request) {
  if (request.format != SheetFormat::text) {
    refuse(Cause::badSetting, "--width takes only --format text");
  }
}

}  // namespace boxdot::option_values
