#pragma once
// For the screen-flow tests on a real terminal: the keys as a terminal sends
// them, attribute rows, and the road from the start to the title.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness.hpp"

namespace boxdot::e2e::flow {

inline const std::string esc = "\x1b";
inline const std::string enter = "\r";
inline const std::string ctrlC = "\x03";
inline const std::string f1 = "\x1bOP";       // SS3 P, xterm family
inline const std::string up = "\x1b[A";       // CSI A
inline const std::string left = "\x1b[D";     // CSI D
inline const std::string insert = "\x1b[2~";  // CSI 2 ~
inline const std::string backspace = "\x7f";  // the pty's erase character

struct Run {
  int from, to;
  int attribute;
};

// One row of attributeRows' hex form, from runs that cover columns 1 to 80.
inline std::string attributeRow(std::initializer_list<Run> runs) {
  std::string out;
  for (const Run& run : runs) {
    for (int column = run.from; column <= run.to; ++column) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", run.attribute);
      if (!out.empty()) out += ' ';
      out += hex;
    }
  }
  return out;
}

inline std::vector<std::string> uniformAttributes(int attribute) {
  return std::vector<std::string>(25, attributeRow({{1, 80, attribute}}));
}

inline std::string repeated(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// 25 rows of UTF-8, blank but for the rows given by number.
inline std::vector<std::string> rowsWith(std::initializer_list<std::pair<int, std::string>> rows) {
  std::vector<std::string> out(25);
  for (const auto& [row, text] : rows) out[static_cast<std::size_t>(row - 1)] = text;
  return out;
}

inline const std::string titleQuestion = "Do you want directions? <Y>es / <N>o / <Q>uit";

// Starts the program and waits for the whole title screen.
inline void startAtTitle(Session& session) {
  session.waitUntilRaw();
  // The whole last row: a frame may reach the terminal in more than one read.
  ASSERT_TRUE(session.waitForText(25, 14, "Made by the boxdot project - free Squarefence sheets"))
      << session.screenText();
  ASSERT_TRUE(session.waitForText(15, 2, titleQuestion)) << session.screenText();
}

// What the progress display shows while the printer has taken `sent`
// bytes of the largest big-pen sheet and waits for the next: rows 12 and 15.
inline std::pair<std::string, std::string> progressAfter(std::size_t sent) {
  constexpr std::size_t rowBytes = 65 * 3 + 4;
  const std::size_t row = sent / rowBytes;  // the first row shows no number
  const std::size_t dot = std::min<std::size_t>((sent % rowBytes) / 3 + 1, 65);
  auto padded = [](std::string text) { return text + std::string(80 - text.size(), ' '); };
  return {padded(std::string(19, ' ') + "Line number  " + std::to_string(row) + " "),
          padded(std::string(9, ' ') + "Postion number  " + std::to_string(dot) + " ")};
}

inline const std::string hitAnyKey = "Hit any key to return to system";

// The screen while the program waits for a key after a printer failed at a
// sheet's first row: the report of `message` on row 2, the wait on row 4,
// `advice` on the bottom row, every other row blank and every cell grey on
// blue.
inline ::testing::AssertionResult reportsAtFirstRow(const Session& session,
                                                    const std::string& message,
                                                    const std::string& advice) {
  std::string report = session.rowText(2);
  report.erase(report.find_last_not_of(' ') + 1);
  const std::regex wanted(message + " in module BOXDOT   at address [0-9A-F]{4}:[0-9A-F]{4}");
  if (!std::regex_match(report, wanted)) {
    return ::testing::AssertionFailure() << "row 2: " << report << "\n" << session.screenText();
  }
  if (auto same = screenIs(session, rowsWith({{2, report}, {4, hitAnyKey}, {25, advice}})); !same) {
    return same;
  }
  return attributesAre(session, 1, 1, uniformAttributes(0x17));
}

}  // namespace boxdot::e2e::flow
