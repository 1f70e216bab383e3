#pragma once
// What the harness's own files share; tests include harness.hpp only.

#include <sys/types.h>
#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness.hpp"

namespace boxdot::e2e {

// Ends a test's set-up that the machine refused, with errno's reason.
[[noreturn]] void failSetup(const std::string& what);

// Appends the code point `c` as UTF-8.
void appendUtf8(std::string& out, std::uint32_t c);
// Splits UTF-8 into one string per character (a malformed byte stands alone).
std::vector<std::string> splitUtf8(std::string_view text);

// A libvterm colour as a PC colour number, defaultColour or otherColour.
int pcColour(const VTermColor& colour, bool isDefault);

// Starts `options.program` on the terminal `slave` (its controlling terminal,
// in a session of its own) with the environment the options ask for.
pid_t spawnChild(const Options& options, int slave);

}  // namespace boxdot::e2e
