#pragma once
// The screen's line under a printer's report, made from what the printer
// said of its failure.

#include <string>

#include "printer/settings/printer_settings.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

// The screen's one line under a printer's report: what was tried and what
// to do, printable ASCII, at most 80 characters.
std::string printerAdvice(PrinterRoute route, const PrinterSettings& settings,
                          const Failure& problem);

}  // namespace boxdot
