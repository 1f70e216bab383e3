#pragma once
// Where a sheet's bytes go: the printer channel, or a test's string.

#include <string_view>

#include "sheet/sheet_description.hpp"

namespace boxdot {

// The end of every printed row.
inline constexpr std::string_view lineEnd = "\r\n";

class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  // Told before the sheet's first item what the sheet is; sends nothing.
  virtual void beginSheet(const SheetDescription&) {}
  virtual void printerWrite(std::string_view text) = 0;  // one text item
  virtual void printerEndLine() = 0;                     // CR LF as an item of its own
  // The sheet's last item has been handed over.
  virtual void endSheet() {}
};

}  // namespace boxdot
