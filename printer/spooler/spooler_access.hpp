#pragma once
// What the program asks of the print spooler, as the program's screens and
// command line see it: a job for a sheet, a job followed, a job asked
// about. The talk with CUPS behind it lives in a module of its own, loaded
// the first time a sheet goes to a spooler, so that the screens load
// nothing of it; spoolerAccess() is that module's, or (in tests) the
// spooler linked in.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printer/settings/printer_settings.hpp"
#include "printer/spooler/print_document.hpp"
#include "printer/spooler/spooled_job.hpp"

namespace boxdot {

// gone: the spooler no longer knows the job (purged, cancelled with its
// history, or its queue deleted).
enum class JobState {
  pending,
  held,
  printing,
  stopped,
  cancelled,
  aborted,
  completed,
  gone,
  unknown
};

// Cancelled, aborted, completed and gone: the job changes no more.
inline bool isFinal(JobState state) {
  return state == JobState::cancelled || state == JobState::aborted ||
         state == JobState::completed || state == JobState::gone;
}

struct JobStatus {
  bool reached = false;  // false: the spooler did not answer the latest question
  JobState state = JobState::unknown;
  // The printer's side, asked while the job waits or prints.
  bool printerStopped = false;
  std::string printerMessage;
  std::vector<std::string> printerReasons;  // "none" left out
  friend bool operator==(const JobStatus&, const JobStatus&) = default;
};

// A sheet as a spooler job (SpoolerJob says how).
class SpoolerJobPort {
 public:
  virtual ~SpoolerJobPort() = default;
  virtual void open(const SpoolerDestination& destination, const std::string& title,
                    const PageDocumentFor& pages, std::chrono::milliseconds timeout) = 0;
  virtual void writeBytes(std::string_view bytes) = 0;
  virtual void finish() = 0;
  virtual void close() noexcept = 0;
  virtual SpooledJob spooled() const = 0;
};

// A job followed now and then, never making the caller wait (JobFollower).
class JobWatch {
 public:
  virtual ~JobWatch() = default;
  virtual const SpooledJob& job() const = 0;
  // The latest answer; none before the first. Taking it takes the news.
  virtual std::optional<JobStatus> latest() const = 0;
  // Readable while an answer has come that latest() has not yet given: for
  // the wait for a key to watch. -1 when the system gave no descriptor.
  virtual int newsFd() const = 0;
};

// Questions about one job, each waiting at most its patience (JobQuestions).
class JobAsking {
 public:
  virtual ~JobAsking() = default;
  virtual JobStatus ask() = 0;
};

class SpoolerAccess {
 public:
  virtual ~SpoolerAccess() = default;
  virtual std::unique_ptr<SpoolerJobPort> newJob() = 0;
  // Followed once a second on a thread of its own.
  virtual std::unique_ptr<JobWatch> follow(const SpooledJob& job) = 0;
  // Questions on the calling thread, which an end a signal asks for cuts
  // short.
  virtual std::unique_ptr<JobAsking> questions(const SpooledJob& job,
                                               std::chrono::milliseconds patience) = 0;
};

// The spooler's side; raises a Failure (Cause::partMissing) when it cannot be
// loaded.
SpoolerAccess& spoolerAccess();
// The spooler of this build, linked in (the module's, and the tests').
SpoolerAccess& linkedSpoolerAccess();

}  // namespace boxdot
