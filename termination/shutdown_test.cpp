/*
 * Checks a write to a pipe that has lost its reader.
 */
#include "termination/shutdown.hpp"

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

namespace boxdot {
namespace {

TEST(WriteAllBytes, AClosedPipeFailsTheWriteWithoutEndingTheProcess) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // With no read end left, a write raises SIGPIPE, whose default action would end the test
  // process.
  close(ends[0]);
  writeAllBytes(ends[1], "\r\nOverflow\r\n");
  close(ends[1]);
  struct sigaction now{};
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // given back
}

}  // namespace
}  // namespace boxdot
