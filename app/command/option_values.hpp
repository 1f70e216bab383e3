#pragma once
// The values of the command line's options: each read into the request
// (read...), and what an option asks of the others (needs...), judged once
// every value is read. What is wrong is refused (Cause::badSetting) with
// the one line that says it.

#include <string>
#include <string_view>

#include "app/command/command_line.hpp"
#include "app/common/sheet_size.hpp"
#include "page/page_layout.hpp"

namespace boxdot::option_values {

// The numbers an option takes: what they are judged by, and what their
// messages and the help say of them.
struct ValueRange {
  float least = 1.0f;
  float most = 1.0f;
  bool whole = true;  // a count, not a measure
  // What it counts ("columns") or measures ("millimetres"); empty for a
  // plain count.
  std::string_view unit = {};
};

// A page's pitch in millimetres, as its points came from them.
constexpr float pitchMillimetres(double points) {
  return static_cast<float>(static_cast<long>(points / mmToPoints(1.0) * 100.0 + 0.5)) / 100.0f;
}

inline constexpr ValueRange dotsRange{1.0f, dotsAcrossLimit};
inline constexpr ValueRange linesRange{1.0f, linesDownLimit};
inline constexpr ValueRange boardsRange{1.0f, 99.0f};
inline constexpr ValueRange widthRange{1.0f, 255.0f, true, "columns"};
inline constexpr ValueRange pitchRange{pitchMillimetres(smallestPitch),
                                       pitchMillimetres(largestPitch), false, "millimetres"};
inline constexpr ValueRange dotRange{0.4f, 2.0f, false, "millimetres"};
// A paper of the user's own size, each side; within what a desk printer
// takes at the least and a plotter's roll at the most.
inline constexpr ValueRange paperSideRange{50.0f, 1200.0f, false, "millimetres"};
// The least margin; what it may be at the most depends on the paper.
inline constexpr ValueRange marginRange{0.0f, 600.0f, false, "millimetres"};
// cupsd's MaxCopies unless its configuration says otherwise.
inline constexpr ValueRange copiesRange{1.0f, 9999.0f};

// "1 to 65", "0.4 to 2".
std::string rangeText(const ValueRange& range);
// "a whole number from 1 to 65", "a whole number of columns from 1 to
// 255", "millimetres from 5 to 20".
std::string ruleText(const ValueRange& range);

void readSize(std::string_view size, SheetRequest& request);
void readPens(std::string_view pens, SheetRequest& request);
void readFormat(std::string_view format, SheetRequest& request);
void readBoards(std::string_view text, SheetRequest& request);
void readScore(std::string_view, SheetRequest& request);
void readPlayers(std::string_view text, SheetRequest& request);
void playersFit(const SheetRequest& request);
void readCoordinates(std::string_view, SheetRequest& request);
void readWidth(std::string_view text, SheetRequest& request);
void readPitch(std::string_view text, SheetRequest& request);
void needsPages(const SheetRequest& request);
void readDot(std::string_view text, SheetRequest& request);
void needsPagesForDot(const SheetRequest& request);
void readOrientation(std::string_view text, SheetRequest& request);
void needsPaperToTurn(const SheetRequest& request);
void readNoWords(std::string_view, SheetRequest& request);
void needsPagesForWords(const SheetRequest& request);
void readPaper(std::string_view name, SheetRequest& request);
void needsPaperFormat(const SheetRequest& request);
void readTitle(std::string_view text, SheetRequest& request);
void titleFits(const SheetRequest& request);
void readRules(std::string_view, SheetRequest& request);
void readRecord(std::string_view, SheetRequest& request);
void readInk(std::string_view text, SheetRequest& request);
void readMargin(std::string_view text, SheetRequest& request);
void needsPaperForMargin(const SheetRequest& request);
void readPrinter(std::string_view dest, SheetRequest& request);
void readWait(std::string_view, SheetRequest& request);
void needsQueueToWait(const SheetRequest& request);
void readCopies(std::string_view text, SheetRequest& request);
void needsQueueToCopy(const SheetRequest& request);
void needsTextFormat(const SheetRequest& request);
void needsTextWidth(const SheetRequest& request);

}  // namespace boxdot::option_values
