#pragma once
// What the printer's failures say in their own words. The failure itself is
// a Failure (termination/run_time_error.hpp), with its cause.

#include <chrono>
#include <string>

#include "termination/run_time_error.hpp"

namespace boxdot {

// A timeout as the advice shows it: "30 s", "2.5 s".
std::string secondsText(std::chrono::milliseconds timeout);

}  // namespace boxdot
