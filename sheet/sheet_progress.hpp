#pragma once
// What the generator tells of its progress as it prints, for whoever shows
// it (the screens do, the command line does not): the layers meet here, the
// generator knowing nothing of a screen.

#include "sheet/sheet_pattern.hpp"

namespace boxdot {

class SheetProgress {
 public:
  virtual ~SheetProgress() = default;
  // Before the first item of a sheet in `pattern`.
  virtual void sheetStarted(const SheetPattern& /*pattern*/) {}
  // Before each row after the first, and before each dot of such a row, as
  // the generator's loops count them.
  virtual void rowStarted(float /*rowCounter*/) {}
  virtual void dotStarted(float /*dotCounter*/) {}
};

}  // namespace boxdot
