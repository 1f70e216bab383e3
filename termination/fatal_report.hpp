#pragma once
// The one-line report of a fatal error, as it goes to standard output.

#include <string>

#include "termination/run_time_error.hpp"

namespace boxdot {

// CR LF, the message, " in module BOXDOT   at address HHHH:HHHH", CR LF.
std::string fatalReportText(const Failure& failure);

}  // namespace boxdot
