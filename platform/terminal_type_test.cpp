// The terminal type against the system's own terminfo database.

#include "platform/terminal_type.hpp"

#include <gtest/gtest.h>

namespace boxdot {
namespace {

// Depends on the installed terminfo: without an entry for vt100, say, that case fails as unknown.
TEST(TerminalType, OnlyTypesWithCursorAddressingRunTheScreens) {
  constexpr std::string_view need = "the screens need a terminal with cursor addressing, and ";
  constexpr std::string_view sheet = "; boxdot --sheet makes a sheet without them";
  struct Case {
    const char* term;
    // The middle of the sentence only; nullopt means the screens can run.
    std::optional<std::string> missing;
  };
  const Case cases[] = {
      {"xterm-256color", std::nullopt},
      {"linux", std::nullopt},
      {"vt100", std::nullopt},
      {"dumb", "TERM=dumb has none"},
      {"no-such-terminal", "TERM=no-such-terminal is unknown to terminfo"},
      {"", "TERM is not set"},
      {nullptr, "TERM is not set"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> expected;
    // Whole sentences are compared, so rewording either fixed part fails the four refusing cases.
    if (c.missing) expected = std::string(need) + *c.missing + std::string(sheet);
    // A null term must not be streamed as a C string.
    EXPECT_EQ(whyScreensCannotRun(c.term), expected) << (c.term != nullptr ? c.term : "unset");
  }
}

}  // namespace
}  // namespace boxdot
