// The screen flow: one table row per screen says what entering it does and
// which keys lead where. Transitions are decided here and nowhere else.

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <span>

#include "app/screens/closing_screen.hpp"
#include "app/common/job_status_row.hpp"
#include "app/screens/program.hpp"
#include "app/screens/screen_state.hpp"
#include "app/screens/screens.hpp"
#include "printer/spooler/spooler_access.hpp"
#include "app/screens/printing_screen.hpp"

namespace boxdot {

namespace {

constexpr long enterCode = 13;
constexpr long escCode = 27;
// How often a key loop that follows something looks for news to show
// where the news does not end the wait itself.
constexpr std::chrono::milliseconds followCheck{250};

// A spooler job followed while the job-completed question waits, and what
// the screen shows of it.
struct FollowedJob {
  std::unique_ptr<JobWatch> follower;
  std::optional<JobStatus> shown;
};

struct Flow {
  Console& console;
  PrinterChannel& printer;
  ProgramData data;
  FollowedJob followed;
};

// A key a screen accepts: the one-character text it must equal, where it
// leads, and the pen setting it chooses, if any.
struct KeyRule {
  long code;
  ScreenState next;
  std::optional<float> bigPens = std::nullopt;
};

struct StateRow {
  ScreenState state;
  // Draws the screen. Returns the next state when entering decides it (the
  // typed prompts, the printing); otherwise the key loop runs.
  std::optional<ScreenState> (*enter)(Flow&);
  // Tested in this order; a key that matches none is dropped.
  std::span<const KeyRule> keys;
  // Where any key at all leads, for a screen that takes every key.
  std::optional<ScreenState> anyKey = std::nullopt;
  // Shows the latest of what the screen follows while its key loop waits;
  // false once there is nothing (more) to follow.
  bool (*follow)(Flow&) = nullptr;
};

using S = ScreenState;

// Both cases of each letter are listed: the comparison is case-sensitive.
// The title and job-completed questions list no Esc, so it is dropped there.
constexpr KeyRule titleKeys[] = {
    {'Y', S::Directions}, {'y', S::Directions},       {'Q', S::Closing},
    {'q', S::Closing},    {'N', S::DotsAcrossPrompt}, {'n', S::DotsAcrossPrompt},
};
constexpr KeyRule penSizeKeys[] = {
    {'B', S::WidthConfirmation, 1.0f},
    {'b', S::WidthConfirmation, 1.0f},
    {'s', S::WidthConfirmation, 0.0f},
    {'S', S::WidthConfirmation, 0.0f},
    {escCode, S::Title},
};
// N asks the sizes again with the settings as they stand, not from the title.
constexpr KeyRule widthKeys[] = {
    {escCode, S::Title},        {'Y', S::PrinterReadyPrompt}, {'y', S::PrinterReadyPrompt},
    {'N', S::DotsAcrossPrompt}, {'n', S::DotsAcrossPrompt},
};
constexpr KeyRule printerReadyKeys[] = {
    {enterCode, S::PrintingSheet},
    {escCode, S::Title},
};
// Y starts over from the title, with its reset, not from the prompts.
constexpr KeyRule jobCompletedKeys[] = {
    {'Y', S::Title},
    {'y', S::Title},
    {'N', S::Closing},
    {'n', S::Closing},
};

// Every entry to the title starts from the start values and a closed printer,
// so the next sheet opens it afresh. The screen is left as it was.
std::optional<ScreenState> enterTitle(Flow& flow) {
  flow.data = ProgramData{};
  flow.printer.close();
  drawTitleScreen(flow.console, flow.data);
  return std::nullopt;
}

// A screen whose drawing is all its entry does; its key loop follows.
template <void (*draw)(Console&)>
std::optional<ScreenState> drawThenAwaitKey(Flow& flow) {
  draw(flow.console);
  return std::nullopt;
}

std::optional<ScreenState> enterDotsAcross(Flow& flow) {
  return askDotsAcross(flow.console, flow.data);
}

std::optional<ScreenState> enterLinesDown(Flow& flow) {
  return askLinesDown(flow.console, flow.data);
}

std::optional<ScreenState> enterWidthConfirmation(Flow& flow) {
  drawWidthConfirmation(flow.console, flow.data);
  return std::nullopt;
}

std::optional<ScreenState> enterPrintingSheet(Flow& flow) {
  SheetRequest sheet;
  sheet.dotsAcross = flow.data.dotsAcross;
  sheet.linesDown = flow.data.linesDown;
  sheet.pens = penSizeFor(flow.data.bigPens);
  ScreenProgress progress(flow.console);
  printPlannedSheet(flow.printer, planSheet(sheet), progress);
  return S::JobCompleted;
}

// A sheet that went to a spooler is followed there while the question waits.
std::optional<ScreenState> enterJobCompleted(Flow& flow) {
  drawJobCompleted(flow.console);
  if (const std::optional<SpooledJob>& job = flow.printer.lastJob()) {
    flow.followed.follower = spoolerAccess().follow(*job);
  }
  return std::nullopt;
}

// The bottom row, blank on this screen, shows the job once the spooler has
// said something of it, and again whenever that changes.
bool followJob(Flow& flow) {
  FollowedJob& followed = flow.followed;
  if (!followed.follower) return false;
  const std::optional<JobStatus> latest = followed.follower->latest();
  if (latest && latest != followed.shown) {
    drawBottomRow(flow.console, jobStatusText(followed.follower->job(), *latest));
    followed.shown = latest;
  }
  // A job that changes no more needs no more looks.
  return !(followed.shown && followed.shown->reached && isFinal(followed.shown->state));
}

std::optional<ScreenState> enterClosing(Flow& flow) { drawClosingScreenAndEnd(flow.console); }

constexpr std::array<StateRow, screenStateCount> stateTable{{
    {S::Title, enterTitle, titleKeys},
    {S::Directions, drawThenAwaitKey<drawDirectionsScreen>, {}, S::Title},
    {S::DotsAcrossPrompt, enterDotsAcross, {}},
    {S::LinesDownPrompt, enterLinesDown, {}},
    {S::PenSizePrompt, drawThenAwaitKey<drawPenSizePrompt>, penSizeKeys},
    {S::WidthConfirmation, enterWidthConfirmation, widthKeys},
    {S::PrinterReadyPrompt, drawThenAwaitKey<drawPrinterReadyPrompt>, printerReadyKeys},
    {S::PrintingSheet, enterPrintingSheet, {}},
    {S::JobCompleted, enterJobCompleted, jobCompletedKeys, std::nullopt, followJob},
    {S::Closing, enterClosing, {}},
}};

constexpr bool tableFollowsEnumOrder() {
  for (std::size_t i = 0; i < stateTable.size(); ++i) {
    if (static_cast<std::size_t>(stateTable[i].state) != i) return false;
  }
  return true;
}
static_assert(tableFollowsEnumOrder());

// The next key, using no CPU while none comes; a screen that follows
// something shows its news meanwhile.
KeyValue nextKey(Flow& flow, const StateRow& row) {
  while (row.follow && row.follow(flow)) {
    // The follower's answers end the wait as they come; without a
    // descriptor for them, a look every followCheck.
    const int news = flow.followed.follower ? flow.followed.follower->newsFd() : -1;
    const auto deadline = news >= 0 ? ConsoleDevice::Clock::time_point::max()
                                    : ConsoleDevice::Clock::now() + followCheck;
    const KeyValue key = flow.console.waitKeyOrNews(deadline, news);
    if (!key.none()) return key;
  }
  return flow.console.waitKey();
}

// Waits until a key the screen accepts arrives; every other key is dropped
// without a trace.
ScreenState awaitAcceptedKey(Flow& flow, const StateRow& row) {
  for (;;) {
    flow.data.lastKey = nextKey(flow, row);
    if (flow.data.lastKey.none()) continue;
    // A key value is one whole key, so an extended key counts once.
    if (row.anyKey) return *row.anyKey;
    for (const KeyRule& rule : row.keys) {
      if (compareText(flow.data.lastKey.text(), charFromCode(rule.code)) != Order::equal) continue;
      if (rule.bigPens) flow.data.bigPens = *rule.bigPens;
      return rule.next;
    }
  }
}

}  // namespace

void runProgram(Console& console, PrinterChannel& printer) {
  Flow flow{console, printer, ProgramData{}, FollowedJob{}};
  ScreenState state = S::Title;
  for (;;) {
    const StateRow& row = stateTable[static_cast<std::size_t>(state)];
    const std::optional<ScreenState> decided = row.enter(flow);
    state = decided ? *decided : awaitAcceptedKey(flow, row);
    // What a screen followed ends with it; the next screen clears its row.
    flow.followed = {};
  }
}

}  // namespace boxdot
