// Printing through a print spooler of the test's own, as a user with no
// printer setting meets it: the default queue as lp chooses it, and each
// sheet of a run a job of its own that prints while the program asks again.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "printer/testing/private_spooler.hpp"
#include "tests/e2e/harness.hpp"
#include "tests/e2e/screens_flow_support.hpp"

namespace boxdot::e2e {
namespace {

using flow::startAtTitle;
using testing::PrivateSpooler;

const std::string jobCompleted = "Job completed............Do you want to do that again? <Y/N>";

// Leaves from the job-completed question, cutting the closing pause short.
void leave(Session& session) {
  session.send("n");
  ASSERT_TRUE(session.waitForTextAnywhere("We hope you enjoy playing Squarefence."))
      << session.screenText();
  session.send(" ");
  EXPECT_EQ(session.waitForExit(), 0);
}

// With no BOXDOT_PRINTER and no /dev/lp0, each source of the default queue
// in turn, every later one taking over from the one before.
TEST(Spooler, DefaultQueueIsChosenAsLpChoosesIt) {
  if (access("/dev/lp0", F_OK) == 0) GTEST_SKIP() << "this machine has a parallel port";
  PrivateSpooler spooler;
  const struct {
    const char* source;
    std::vector<std::string> command;  // run before the program starts
    std::vector<std::pair<std::string, std::string>> env;
    const char* queue;
  } steps[] = {
      {"the server's default", {"lpadmin", "-d", "raw"}, {}, "raw"},
      {"the user's lpoptions", {"lpoptions", "-d", "text"}, {}, "text"},
      {"PRINTER", {}, {{"PRINTER", "raw"}}, "raw"},
      {"LPDEST", {}, {{"PRINTER", "raw"}, {"LPDEST", "text"}}, "text"},
  };
  for (const auto& step : steps) {
    if (!step.command.empty()) {
      ASSERT_TRUE(spooler.command(step.command)) << step.source;
    }
    const std::size_t before = spooler.jobsPrinted(step.queue).size();
    Options options;
    options.env = step.env;
    options.env.emplace_back("BOXDOT_PRINTER", "");
    Session session(options);
    startAtTitle(session);
    session.send("n2\r1\rsy\r");
    ASSERT_TRUE(session.waitForText(15, 10, jobCompleted)) << step.source << session.screenText();
    const std::vector<int> jobs = spooler.waitForJobs(step.queue, before + 1);
    ASSERT_EQ(jobs.size(), before + 1) << step.source;
    EXPECT_EQ(spooler.waitForJob(step.queue, jobs.back()), " . .\r\n") << step.source;
    leave(session);
  }
}

// Each sheet is its own job, printed before the question after it is
// answered; the second starts afresh after the title screen.
TEST(Spooler, TwoSheetsOfARunAreTwoJobs) {
  PrivateSpooler spooler;
  Options options;
  options.env = {{"BOXDOT_PRINTER", "raw"}};
  Session session(options);
  startAtTitle(session);
  const std::pair<std::string, std::string> sheets[] = {
      {"n2\r2\rsy\r", " . .\r\n . .\r\n"},
      {"n3\r1\rby\r", "  .  .  .\r\n\r\n"},
  };
  int count = 0;
  for (const auto& [keys, bytes] : sheets) {
    session.send(keys);
    ASSERT_TRUE(session.waitForText(15, 10, jobCompleted)) << session.screenText();
    ++count;
    const std::vector<int> jobs = spooler.waitForJobs("raw", static_cast<std::size_t>(count));
    ASSERT_EQ(static_cast<int>(jobs.size()), count) << "printed while the question waits";
    EXPECT_EQ(spooler.waitForJob("raw", jobs.back()), bytes);
    if (count == 1) {
      session.send("y");
      ASSERT_TRUE(session.waitForTextAnywhere(flow::titleQuestion)) << session.screenText();
    }
  }
  leave(session);
  const std::vector<int> jobs = spooler.jobsPrinted("raw");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(spooler.jobTitle("raw", jobs[0]), "boxdot 2 x 2 small pens");
  EXPECT_EQ(spooler.jobTitle("raw", jobs[1]), "boxdot 3 x 1 big pens");
}

// A queue that refuses the job ends the program with the device's report,
// at the first item.
TEST(Spooler, RefusingQueueEndsWithTheReport) {
  PrivateSpooler spooler;
  ASSERT_TRUE(spooler.command({"cupsreject", "raw"}));
  Options options;
  options.env = {{"BOXDOT_PRINTER", "raw"}};
  Session session(options);
  startAtTitle(session);
  session.send("n2\r1\rsy\r");
  ASSERT_TRUE(session.waitForTextAnywhere("Device timeout in module BOXDOT"))
      << session.screenText();
  ASSERT_TRUE(session.waitForTextAnywhere("Hit any key")) << session.screenText();
  session.settle();  // a key sent before the wait has begun is discarded
  session.send(" ");
  EXPECT_EQ(session.waitForExit(), 255);
}

}  // namespace
}  // namespace boxdot::e2e
