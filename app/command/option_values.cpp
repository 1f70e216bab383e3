#include "app/command/option_values.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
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

// A number as the command line reads numbers, within `range`.
Problem judgeNumber(NumberName name, std::string_view text, const ValueRange& range,
                    float& value) {
  std::string bad = "bad " + std::string(name.what) + " " + quoted(text);
  if (!name.in.empty()) bad += " in " + quoted(name.in);
  bad += ": ";
  try {
    const NumberReading reading = readNumber(text);
    if (reading.length != 0 && reading.length != text.size()) return bad + "not a number";
    value = toSingle(reading.value);
  } catch (const Failure& failure) {
    return bad + std::string(errorMessage(failure.number));
  }
  if (!(value >= range.least && value <= range.most) ||
      (range.whole && value != std::floor(value))) {
    return bad + ruleText(range);
  }
  return std::nullopt;
}

// DOTSxLINES: two sizes and one x between them, each a whole number from 1
// to its limit. The prompts take any number and cut it; a script that asks
// for a fraction or for no dot at all means something else.
Problem readOneSize(std::string_view size, SheetRequest& request) {
  const std::size_t by = size.find_first_of("xX");
  if (by == std::string_view::npos || size.find_first_of("xX", by + 1) != std::string_view::npos) {
    return "bad sheet size " + quoted(size) + ": DOTSxLINES, such as 20x10";
  }
  if (Problem problem =
          judgeNumber({"dots across", size}, size.substr(0, by), dotsRange, request.dotsAcross)) {
    return problem;
  }
  return judgeNumber({"lines down", size}, size.substr(by + 1), linesRange, request.linesDown);
}

// One size, or several with commas between (3x3,4x4,5x5): a board of each.
Problem readSize(std::string_view sizes, SheetRequest& request) {
  if (sizes.find(',') == std::string_view::npos) return readOneSize(sizes, request);
  std::vector<BoardSize> boards;
  for (std::size_t from = 0;;) {
    const std::size_t comma = sizes.find(',', from);
    SheetRequest one;
    if (Problem problem = readOneSize(sizes.substr(from, comma - from), one)) return problem;
    boards.push_back({static_cast<int>(one.dotsAcross), static_cast<int>(one.linesDown)});
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (boards.size() > static_cast<std::size_t>(boardsRange.most)) {
    return "bad sheet size " + quoted(sizes) + ": at most " + limitText(boardsRange.most) +
           " boards";
  }
  request.dotsAcross = static_cast<float>(boards.front().dotsAcross);
  request.linesDown = static_cast<float>(boards.front().rows);
  request.sizes = std::move(boards);
  return std::nullopt;
}

// Words are taken in any case: "Big", "PDF"; ASCII only, whatever the
// locale.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameWord(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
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

// A whole number within `range`, as a count.
Problem judgeCount(std::string_view what, std::string_view text, const ValueRange& range,
                   int& count) {
  float value = 0.0f;
  if (Problem problem = judgeNumber({what}, text, range, value)) return problem;
  count = static_cast<int>(value);
  return std::nullopt;
}

// The sizes are read before: with several, the boards are the list so many
// times over, at most as many as one number of boards.
Problem readBoards(std::string_view text, SheetRequest& request) {
  if (Problem problem = judgeCount("boards", text, boardsRange, request.boards)) return problem;
  if (boardCount(request) > static_cast<int>(boardsRange.most)) {
    return "bad boards " + quoted(text) + ": " + std::to_string(request.boards) + " times " +
           std::to_string(request.sizes.size()) + " sizes is " +
           std::to_string(boardCount(request)) + " boards, at most " +
           limitText(boardsRange.most);
  }
  return std::nullopt;
}

Problem readScore(std::string_view, SheetRequest& request) {
  request.score = true;
  return std::nullopt;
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
Problem readPlayers(std::string_view text, SheetRequest& request) {
  const std::string bad = "bad players " + quotedText(text) + ": ";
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
    if (!isText(name)) return bad + "names of UTF-8 text without control characters";
    request.players[i] = std::string(name);
  }
  return std::nullopt;
}

bool printsToAQueue(const SheetRequest& request);

// A printer of characters gets the names as bytes: printable ASCII only,
// in text and to a device. A queue's own kind is known only when it is
// asked; the printer channel holds it to the same rule.
Problem playersFit(const SheetRequest& request) {
  if (!request.score) return "--players needs --score";
  if (request.format != SheetFormat::text || printsToAQueue(request)) return std::nullopt;
  for (const std::string& name : request.players) {
    if (!printableAscii(name)) {
      return "bad player " + quotedText(name) + ": names of printable ASCII characters only " +
             (request.printer ? "to a printer device" : "in text");
    }
  }
  return std::nullopt;
}

// Any text on pages; the rule below holds a character printer's to ASCII.
Problem readTitle(std::string_view text, SheetRequest& request) {
  if (!isText(text)) {
    return "bad title " + quotedText(text) + ": UTF-8 text without control characters";
  }
  request.heading = std::string(text);
  return std::nullopt;
}

// As the names are: a printer of characters gets the title as bytes.
Problem titleFits(const SheetRequest& request) {
  if (request.format != SheetFormat::text || printsToAQueue(request)) return std::nullopt;
  if (!printableAscii(request.heading)) {
    return "bad title " + quotedText(request.heading) + ": printable ASCII characters only " +
           (request.printer ? "to a printer device" : "in text");
  }
  return std::nullopt;
}

Problem readRules(std::string_view, SheetRequest& request) {
  request.rules = true;
  return std::nullopt;
}

Problem readRecord(std::string_view, SheetRequest& request) {
  request.record = true;
  return std::nullopt;
}

Problem readCoordinates(std::string_view, SheetRequest& request) {
  request.coordinates = true;
  return std::nullopt;
}

Problem readWidth(std::string_view text, SheetRequest& request) {
  int width = 0;
  if (Problem problem = judgeCount("width", text, widthRange, width)) return problem;
  request.width = width;
  return std::nullopt;
}

Problem readPitch(std::string_view text, SheetRequest& request) {
  if (sameWord(text, "fit")) {
    request.pitchFit = true;
    return std::nullopt;
  }
  float pitch = 0.0f;
  if (Problem problem = judgeNumber({"pitch"}, text, pitchRange, pitch)) return problem;
  request.pitch = pitch;
  return std::nullopt;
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

Problem needsPages(const SheetRequest& request) {
  if (request.format == SheetFormat::text) return "--pitch needs --format pdf or svg";
  // A drawing of the sheet alone has no page to fit.
  if (request.pitchFit && !onPaper(request)) return "--pitch fit needs " + std::string(paperFormats);
  return std::nullopt;
}

Problem readDot(std::string_view text, SheetRequest& request) {
  float dot = 0.0f;
  if (Problem problem = judgeNumber({"dot"}, text, dotRange, dot)) return problem;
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
  if (!onPaper(request)) return "--orientation needs " + std::string(paperFormats);
  return std::nullopt;
}

Problem readNoWords(std::string_view, SheetRequest& request) {
  request.words = false;
  return std::nullopt;
}

// A page printer's queue draws pages too.
Problem needsPagesForWords(const SheetRequest& request) {
  if (request.format == SheetFormat::text && !request.printer) {
    return "--no-words needs --format pdf or svg, or --printer";
  }
  return std::nullopt;
}

namespace {

// Whether all of `text` reads as a number: the prompts read "abc" as 0, but
// a length asked for in it means something else.
bool readsAsNumber(std::string_view text) {
  try {
    return !text.empty() && readNumber(text).length == text.size();
  } catch (const Failure&) {
    return true;  // a number too large: judged as such
  }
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
    float side = 0.0f;
    // Any number that reads as one; its size is judged afterwards.
    if (!readsAsNumber(parts[i]) ||
        judgeNumber({"side"}, parts[i], {0.0f, 1e9f, false, "millimetres"}, side)) {
      return std::nullopt;
    }
    mm[i] = side * perUnit;
  }
  return mm;
}

}  // namespace

Problem readPaper(std::string_view name, SheetRequest& request) {
  request.paper = pageAccess().paperNamed(name);
  if (request.paper) return std::nullopt;
  const std::string rule = "sides from " + rangeText(paperSideRange) + " mm";
  const std::optional<std::array<double, 2>> sides = paperSides(name);
  // A name libpaper does not know, or a size out of bounds.
  if (!sides) {
    return "bad paper " + quoted(name) + ": a paper such as a4, letter, legal or a5, or WxHmm " +
           "or WxHin with " + rule;
  }
  for (const double side : *sides) {
    if (!(side >= paperSideRange.least - 1e-6 && side <= paperSideRange.most + 1e-6)) {
      return "bad paper " + quoted(name) + ": " + rule;
    }
  }
  NamedPaper paper;
  for (const char c : name) paper.name += lowerAscii(c);
  paper.paper.size = {toPoints(Millimetres{(*sides)[0]}), toPoints(Millimetres{(*sides)[1]})};
  request.paper = paper;
  return std::nullopt;
}

// A character printer's dots are its own full stops: text takes the
// option and prints as ever, so one script serves every format.
Problem readInk(std::string_view text, SheetRequest& request) {
  if (sameWord(text, "black")) {
    request.ink = DotInk::black;
  } else if (sameWord(text, "grey")) {
    request.ink = DotInk::grey;
  } else {
    return "bad ink " + quoted(text) + ": black or grey";
  }
  return std::nullopt;
}

Problem readMargin(std::string_view text, SheetRequest& request) {
  float margin = 0.0f;
  if (!readsAsNumber(text) || judgeNumber({"margin"}, text, marginRange, margin)) {
    return "bad margin " + quoted(text) + ": millimetres from 0 up to what leaves room for two dots";
  }
  request.margin = margin;
  return std::nullopt;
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

Problem needsPaperForMargin(const SheetRequest& request) {
  if (!onPaper(request)) return "--margin needs --format pdf";
  const NamedPaper paper = request.paper ? *request.paper : pageAccess().systemPaper();
  const float most = mostMargin(request, paper);
  if (*request.margin > most) {
    return "bad margin " + quoted(limitText(*request.margin)) + ": millimetres from 0 to " +
           limitText(most) + " on " + paper.name + " paper, leaving room for two dots";
  }
  return std::nullopt;
}

// A drawing of boards is laid out on a paper, as a page of them is.
Problem needsPaperFormat(const SheetRequest& request) {
  if (!onPaper(request)) return "--paper needs " + std::string(paperFormats);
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
  if (Problem problem = judgeCount("copies", text, copiesRange, copies)) return problem;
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

}  // namespace boxdot::option_values
