#pragma once
// A job the program lost track of, settled with the spooler on a fresh
// connection: a release whose answer never came.

#include <chrono>

#include "printer/spooler/spooled_job.hpp"

namespace boxdot {

// Whether `job`, whose release went unanswered, was let go after all: its
// state asked on a fresh connection within `patience`. Pending, printing,
// stopped at the printer or completed: yes; held, gone, ended otherwise or
// no answer: no.
bool releasedAfterAll(const SpooledJob& job, std::chrono::milliseconds patience);

}  // namespace boxdot
