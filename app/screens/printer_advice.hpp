#pragma once
// The screen's line under a printer's report, made from what the printer
// said of its failure.

#include <string>

#include "printer/settings/printer_problem.hpp"
#include "printer/settings/printer_settings.hpp"

namespace boxdot {

// The screen's one line under a printer's report: what was tried and what
// to do, printable ASCII, at most 80 characters.
std::string printerAdvice(PrinterRoute route, const PrinterSettings& settings,
                          const PrinterProblem& problem);

}  // namespace boxdot
