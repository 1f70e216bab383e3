#pragma once
// What the printer's failures say in their own words. The failure itself is
// a Failure (termination/run_time_error.hpp), with its cause.

#include <chrono>
#include <string>

#include "termination/run_time_error.hpp"

namespace boxdot {

// What standard error adds to a printer's failure where setting another
// printer is no cure: a spooler to start, a font to install; empty where
// it is (and where nothing was set, `printerChosen` false, since then
// setting one is the cure).
std::string printerRemedy(const Failure& failure, bool printerChosen);

// A timeout as the advice shows it: "30 s", "2.5 s".
std::string secondsText(std::chrono::milliseconds timeout);

}  // namespace boxdot
