#pragma once
// The table of run-time errors by which every failure is raised and reported.

#include <string_view>

#include "termination/run_time_error.hpp"

namespace boxdot {

// The message of an error; "Unprintable error" for a number not in the table.
std::string_view errorMessage(ErrorNumber number);

}  // namespace boxdot
