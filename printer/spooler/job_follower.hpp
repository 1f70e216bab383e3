#pragma once
// Follows one spooler job after it was handed over: questions about the job
// on a connection of their own, and a follower whose thread asks them now
// and then and keeps the latest answer for whoever shows it. Asking it
// never makes the caller wait.

#include <atomic>
#include <chrono>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "printer/spooler/spooler_access.hpp"
#include "printer/spooler/spooled_job.hpp"

namespace boxdot {

// The state for an IPP job-state (3 to 9); unknown for anything else.
JobState jobStateFromIpp(int jobState);

// Asks the spooler about one job, on a connection of its own kept from one
// question to the next; each question waits at most `patience`.
class JobQuestions : public JobAsking {
 public:
  // What gives up a question under way at once.
  struct Heeding {
    const std::atomic<bool>* stop = nullptr;  // set: stop now
    bool ends = true;                         // an end a signal asked for
    int* cancelConnect = nullptr;             // set to 1: stop connecting
  };
  JobQuestions(SpooledJob job, std::chrono::milliseconds patience, Heeding heeding);
  ~JobQuestions() override;
  JobQuestions(const JobQuestions&) = delete;
  JobQuestions& operator=(const JobQuestions&) = delete;

  JobStatus ask() override;

 private:
  struct Asking;
  std::unique_ptr<Asking> asking_;
};

// Asks on a thread of its own, which takes no signal: they are the main
// thread's.
class JobFollower : public JobWatch {
 public:
  struct Pace {
    std::chrono::milliseconds interval{1000};  // from one question to the next
    std::chrono::milliseconds patience{2000};  // for an answer
  };

  explicit JobFollower(SpooledJob job, Pace pace);
  explicit JobFollower(SpooledJob job) : JobFollower(std::move(job), Pace{}) {}
  // Stops at once, a question under way included.
  ~JobFollower() override;
  JobFollower(const JobFollower&) = delete;
  JobFollower& operator=(const JobFollower&) = delete;

  const SpooledJob& job() const override { return job_; }
  // The latest answer; none before the first.
  std::optional<JobStatus> latest() const override;
  int newsFd() const override { return newsFd_; }

 private:
  void follow();
  bool stopping() const { return stop_.load(); }

  const SpooledJob job_;
  const Pace pace_;
  std::atomic<bool> stop_{false};
  int cancelConnect_ = 0;  // libcups reads it while it connects
  mutable std::mutex mutex_;
  std::optional<JobStatus> latest_;
  // Readable once the follower is told to stop: its thread's pauses are
  // turns of the wait loop on it.
  int stopFd_ = -1;
  // Readable once an answer has come that latest() has not given.
  int newsFd_ = -1;
  std::thread thread_;
};

}  // namespace boxdot
