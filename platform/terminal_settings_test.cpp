// What the names a terminal leaves in the environment let the program ask
// of its window, as the terminals measured under Xvfb answer.

#include "platform/terminal_settings.hpp"

#include <gtest/gtest.h>

namespace boxdot {
namespace {

TEST(WindowAbilities, OnlyNamedTerminalsAreAskedToGrowOrGivenATitle) {
  struct Case {
    const char* terminal;
    TerminalNames names;
    bool sizeRequest;
    bool titleStack;
  };
  const Case cases[] = {
      {"xterm", {"xterm-256color", nullptr, "379", nullptr}, true, true},
      {"gnome-terminal (VTE)", {"xterm-256color", "7006", nullptr, nullptr}, true, false},
      {"sakura (VTE)", {"xterm-256color", "7006", nullptr, nullptr}, true, false},
      {"rxvt-unicode", {"rxvt-unicode-256color", nullptr, nullptr, nullptr}, true, false},
      {"mlterm", {"mlterm", nullptr, nullptr, nullptr}, true, false},
      {"konsole", {"xterm-256color", nullptr, nullptr, "221203"}, false, false},
      // Started from xterm or a VTE terminal, it inherits their names too.
      {"konsole from xterm", {"xterm-256color", "7006", "379", "221203"}, false, false},
      // Over ssh, or after sudo's env_reset, nothing but TERM says which.
      {"konsole over ssh", {"xterm-256color", nullptr, nullptr, nullptr}, false, false},
      {"qterminal", {"xterm-256color", nullptr, nullptr, nullptr}, false, false},
      {"st", {"st-256color", nullptr, nullptr, nullptr}, false, false},
      {"tmux in xterm", {"tmux-256color", nullptr, "379", nullptr}, true, false},
      {"empty names", {"xterm", "", "", ""}, false, false},
      {"no TERM", {nullptr, nullptr, nullptr, nullptr}, false, false},
  };
  for (const Case& c : cases) {
    const WindowAbilities abilities = windowAbilitiesOf(c.names);
    EXPECT_EQ(abilities.sizeRequest, c.sizeRequest) << c.terminal;
    EXPECT_EQ(abilities.titleStack, c.titleStack) << c.terminal;
  }
}

}  // namespace
}  // namespace boxdot
