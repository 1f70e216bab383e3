#pragma once
// The table of run-time errors by which every failure is raised and reported.

#include <string>
#include <string_view>

#include "termination/run_time_error.hpp"

namespace boxdot {

// The message of an error; "Unprintable error" for a number not in the table.
std::string_view errorMessage(ErrorNumber number);

// "Device unavailable: The printer or class does not exist": the message
// and the failure's own words without their closing stop; a refusal's line
// alone.
std::string failureText(const Failure& failure);

}  // namespace boxdot
