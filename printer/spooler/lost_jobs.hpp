#pragma once
// A job the program lost track of, settled with the spooler on a fresh
// connection: a release whose answer never came, a job whose Create-Job
// answer never came, and held jobs a run that was killed left behind.
// Each job carries a mark of its own (jobMarkAttribute) that the spooler
// keeps with it, so that it can be found without its number.

#include <cups/http.h>

#include <chrono>
#include <string>

#include "printer/spooler/spooled_job.hpp"

namespace boxdot {

// Whether `job`, whose release went unanswered, was let go after all: its
// state asked on a fresh connection within `patience`. Pending, printing,
// stopped at the printer or completed: yes; held, gone, ended otherwise or
// no answer: no.
bool releasedAfterAll(const SpooledJob& job, std::chrono::milliseconds patience);

// The job attribute that carries the mark, and a new mark for a job of
// this run (see job_owner.hpp).
inline constexpr const char* jobMarkAttribute = "boxdot-job-mark";
std::string newJobMark();

// Cancels this user's unfinished jobs that carry `mark`, asked on a fresh
// connection within `patience`, with `proof` of the user (see cancelJob).
// Raises nothing.
void cancelMarkedJobs(const std::string& mark, std::chrono::milliseconds patience,
                      const std::string& proof) noexcept;

// Cancels what runs that are gone left: this user's jobs with a mark,
// still held as they were created (job-hold-until indefinite), that
// leftOver() finds left over; never a job whose run still lives. Asked on
// `http`, the job's own connection. Raises nothing.
void cancelLeftOverJobs(http_t* http) noexcept;

}  // namespace boxdot
