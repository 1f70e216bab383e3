#pragma once
// A sheet as the screens start it: the counters of the printing screen.

#include <string_view>

#include "sheet/sheet_request.hpp"
#include "console/screen/console.hpp"
#include "sheet/sheet_progress.hpp"

namespace boxdot {

// The counters of the printing screen: the line number on its row, the dot
// label and number under it, each brought to the display at once so the
// screen keeps pace with the printer.
class ScreenProgress : public SheetProgress {
 public:
  explicit ScreenProgress(Console& console) : console_(console) {}
  void sheetStarted(const SheetPattern& pattern) override;
  void rowStarted(float rowCounter) override;
  void dotStarted(float dotCounter) override;

 private:
  void show(long row, long column, std::string_view label, float value);
  Console& console_;
  const SheetPattern* pattern_ = &smallPenPattern;
};

}  // namespace boxdot
