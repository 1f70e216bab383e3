// The spooler of this build, as the module gives it to the program.

#include <memory>

#include "printer/spooler/job_follower.hpp"
#include "printer/spooler/spooler_access.hpp"
#include "printer/spooler/spooler_job.hpp"

namespace boxdot {

namespace {

class LinkedSpooler final : public SpoolerAccess {
 public:
  std::unique_ptr<SpoolerJobPort> newJob() override { return std::make_unique<SpoolerJob>(); }
  std::unique_ptr<JobWatch> follow(const SpooledJob& job) override {
    return std::make_unique<JobFollower>(job);
  }
  std::unique_ptr<JobAsking> questions(const SpooledJob& job,
                                       std::chrono::milliseconds patience) override {
    return std::make_unique<JobQuestions>(job, patience, JobQuestions::Heeding{});
  }
};

}  // namespace

SpoolerAccess& linkedSpoolerAccess() {
  static LinkedSpooler spooler;
  return spooler;
}

}  // namespace boxdot
