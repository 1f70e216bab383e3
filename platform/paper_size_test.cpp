// Against the real libpaper, with its settings pointed at files of the test's.

#include "platform/paper_size.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/testing/scoped_environment.hpp"

namespace boxdot {
namespace {

using testing::ScopedEnvironment;

TEST(PaperSize, NamedPapersInAnyCase) {
  struct Case {
    const char* name;
    const char* spelled;
    double width, height;
  };
  // Sizes are in points: A4's 210 mm are 210 / 25.4 * 72 = 595.276, and the tolerance of 0.01
  // takes up the rounding.
  const Case cases[] = {
      {"a4", "a4", 595.276, 841.89}, {"A4", "a4", 595.276, 841.89},  {"Letter", "letter", 612, 792},
      {"LEGAL", "legal", 612, 1008}, {"a5", "a5", 419.528, 595.276},
  };
  for (const Case& c : cases) {
    const std::optional<NamedPaper> paper = paperNamed(c.name);
    // Asserted, not expected, because the lines below dereference it.
    ASSERT_TRUE(paper) << c.name;
    EXPECT_EQ(paper->name, c.spelled);
    EXPECT_NEAR(paper->paper.size.width.value, c.width, 0.01) << c.name;
    EXPECT_NEAR(paper->paper.size.height.value, c.height, 0.01) << c.name;
  }
  // A name has to match whole: one character too many, even a blank, makes it unknown.
  for (const char* unknown : {"", "a44", "letter ", "foolscap-ish"}) {
    EXPECT_FALSE(paperNamed(unknown)) << unknown;
  }
}

TEST(PaperSize, SystemPaperAsDebianSetsItElseA4) {
  // The process id keeps test runs going on at the same time from sharing a file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("boxdot-papersize-" + std::to_string(::getpid()));
  // The unnamed stream is closed at the end of this statement, so the name is on file before
  // systemPaper looks for it.
  std::ofstream(file) << "letter\n";
  struct Case {
    std::optional<std::string> papersize;  // nullopt: unset
    std::string paperconf;
    std::string expected;
  };
  // In the last case the file names a known paper, yet A4 is expected: systemPaper looks up a
  // single name and does not go on to the file when that one fails.
  const Case cases[] = {
      {{}, file.string(), "letter"},           // the file, as /etc/papersize
      {"legal", file.string(), "legal"},       // the variable before the file
      {{}, "/nonexistent/papersize", "a4"},    // no setting at all
      {"no-such-paper", file.string(), "a4"},  // a name nobody knows
  };
  for (const Case& c : cases) {
    const ScopedEnvironment size("PAPERSIZE", c.papersize);
    const ScopedEnvironment conf("PAPERCONF", c.paperconf);
    EXPECT_EQ(systemPaper().name, c.expected)
        << c.papersize.value_or("(unset)") << " " << c.paperconf;
  }
  // The checks above are EXPECTs, so a failing case still lets the test get here and remove the
  // file.
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace boxdot
