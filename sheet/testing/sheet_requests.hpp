#pragma once
// A sheet request of a size and pens alone, for tests.

#include "sheet/sheet_request.hpp"

namespace boxdot::testing {

inline SheetRequest sheetOf(float dots, float lines, PenSize pens) {
  SheetRequest request;
  request.dotsAcross = dots;
  request.linesDown = lines;
  request.pens = pens;
  return request;
}

}  // namespace boxdot::testing
