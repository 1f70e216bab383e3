#include "printer/spooler/spooler_job.hpp"

#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

namespace boxdot {
namespace {

std::map<std::string, double> numbers(const SpoolerOptions& options) {
  std::map<std::string, double> values;
  for (const auto& [name, value] : options) values[name] = std::atof(value.c_str());
  return values;
}

// The layout's own arithmetic on papers the private spooler's queues do not
// have; the printed page itself is read back in the spooler tests.
TEST(PageLayoutTest, WholeSheetFitsTheAreaWithSquareBoxesAndTenPitchAtMost) {
  const PageArea a4{595.28, 841.89, 0, 0, 0, 0};
  const PageArea letterLandscape{792, 612, 18, 18, 36, 36};
  const struct {
    PageArea page;
    SheetDescription sheet;
    double cpi;
  } cases[] = {
      // Height decides: 264 lines of big pens on A4 with no margins.
      {a4, {"", 195, 264, 3, 2}, 1.005 * 72 * 264 / (2.0 / 3 * 841.89)},
      // Width decides: 195 columns across 756 points.
      {letterLandscape, {"", 195, 4, 3, 2}, 1.005 * 72 * 195 / 756},
      // Small pens, small sheet: 10 to the inch, lines half as dense.
      {a4, {"", 8, 3, 2, 1}, 10},
      // No dots at all: only the line ends count.
      {a4, {"", 0, 2, 3, 2}, 10},
  };
  for (const auto& c : cases) {
    const auto values = numbers(pageLayoutOptions(c.page, c.sheet));
    EXPECT_NEAR(values.at("cpi"), c.cpi, 1e-3) << c.sheet.columns << " x " << c.sheet.lineEnds;
    const double acrossPoints = c.sheet.columnsPerDot * 72 / values.at("cpi");
    const double downPoints = c.sheet.linesPerRow * 72 / values.at("lpi");
    EXPECT_NEAR(acrossPoints / downPoints, 1.0, 1e-3);
    EXPECT_EQ(values.at("page-left"), c.page.left);
    EXPECT_EQ(values.at("page-bottom"), c.page.bottom);
  }
}

TEST(SpoolerErrorTest, IppStatusesBecomeTheDevicesErrors) {
  const std::pair<int, ErrorNumber> cases[] = {
      {0x0406, error::deviceUnavailable}, {0x0502, error::deviceUnavailable},
      {0x0506, error::deviceTimeout},     {0x0401, error::permissionDenied},
      {0x0403, error::permissionDenied},  {0x1000, error::permissionDenied},
      {0x0500, error::deviceIoError},     {0x0400, error::deviceIoError},
  };
  for (const auto& [status, expected] : cases) {
    EXPECT_EQ(spoolerErrorFor(status), expected) << std::hex << status;
  }
}

}  // namespace
}  // namespace boxdot
