#include "printer/spooler/job_owner.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace boxdot {
namespace {

using namespace std::chrono_literals;

TEST(JobOwnerTest, ThisRunIsItsOwnProcess) {
  const std::optional<JobOwner> here = thisRun();
  ASSERT_TRUE(here);
  EXPECT_EQ(here->pid, ::getpid());
  EXPECT_EQ(processStart(here->pid), here->started);
  EXPECT_EQ(ownerOfMark(jobMark(here, "0123abcd")), here);
}

// A process that has ended and been reaped is no process.
TEST(JobOwnerTest, EndedProcessHasNoStart) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  EXPECT_TRUE(processStart(child));
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_FALSE(processStart(child));
  EXPECT_FALSE(processStart(0));
  EXPECT_FALSE(processStart(-1));
}

// A mark is an IPP name: at most 255 bytes, and without a comma, which
// libcups would take for a list.
TEST(JobOwnerTest, MarkStaysOneShortName) {
  const JobOwner odd{std::string(300, 'h') + ",/x", "boot,/id", "4026531836", 12, 34};
  const std::string mark = jobMark(odd, "ser/ial,");
  EXPECT_LE(mark.size(), 255u);
  EXPECT_EQ(mark.find(','), std::string::npos);
  const std::optional<JobOwner> read = ownerOfMark(mark);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pid, 12);
  EXPECT_EQ(read->started, 34u);
  EXPECT_EQ(ownerOfMark(jobMark(std::nullopt, "0123abcd")), std::nullopt);
}

TEST(JobOwnerTest, OnlyARunThatIsGoneLeavesItsJobOver) {
  const JobOwner here{"desk", "b00t", "4026531836", 100, 5000};
  JobOwner live = here;  // another run on the same machine, still there
  live.pid = 200;
  live.started = 6000;
  JobOwner reused = live;  // its number now another process's
  reused.started = 5500;
  JobOwner gone = live;
  gone.pid = 300;
  JobOwner elsewhere = live;
  elsewhere.host = "lab";
  JobOwner rebooted = live;  // a machine of the same name, or this one booted again
  rebooted.boot = "0ther";
  JobOwner contained = live;  // a container's processes are not ours to ask
  contained.pidSpace = "4026532000";
  const auto startOf = [](std::int64_t pid) -> std::optional<std::uint64_t> {
    if (pid == 100) return 5000;
    if (pid == 200) return 6000;
    return std::nullopt;
  };
  const std::chrono::seconds day = uncheckedRunPatience;
  const struct {
    const char* what;
    std::string mark;
    std::chrono::seconds age;
    bool over;
  } cases[] = {
      {"this run's own", jobMark(here, "1"), day * 2, false},
      {"a live run's", jobMark(live, "1"), day * 2, false},
      {"a live run's, just made", jobMark(live, "1"), 0s, false},
      {"a run gone", jobMark(gone, "1"), 0s, true},
      {"a run whose number is another's", jobMark(reused, "1"), 0s, true},
      {"another host's, young", jobMark(elsewhere, "1"), day - 1s, false},
      {"another host's, a day old", jobMark(elsewhere, "1"), day, true},
      {"another boot's, young", jobMark(rebooted, "1"), 10s, false},
      {"another boot's, a day old", jobMark(rebooted, "1"), day, true},
      {"a container's, young", jobMark(contained, "1"), 10s, false},
      {"no run named, young", jobMark(std::nullopt, "1"), 10s, false},
      {"no run named, a day old", jobMark(std::nullopt, "1"), day, true},
      {"an earlier version's, young", "0123456789abcdef", 10s, false},
      {"an earlier version's, a day old", "0123456789abcdef", day, true},
      {"garbled, young", "1/desk/b00t/4026531836/x/6000/1", 10s, false},
      {"empty, a day old", "", day, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(leftOver(c.mark, c.age, here, startOf), c.over) << c.what;
  }
  // A run that cannot name itself checks no process.
  EXPECT_FALSE(leftOver(jobMark(gone, "1"), 10s, std::nullopt, startOf));
}

}  // namespace
}  // namespace boxdot
