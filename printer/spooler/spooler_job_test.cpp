#include "printer/spooler/spooler_job.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace boxdot {
namespace {

// The queue's margins, each at least 6 mm: the generic PDF driver's are kept,
// a queue that claims to print to the edge is kept off it.
TEST(JobPaperTest, QueuesMarginsButNeverCloserThanSixMillimetres) {
  const double six = 6.0 * 72 / 25.4;
  const struct {
    PageArea queue;
    Margins margins;  // top, right, bottom, left
  } cases[] = {
      {{612, 792, 18, 18, 36, 36}, {36, 18, 36, 18}},
      {{595.28, 841.89, 0, 0, 0, 0}, {six, six, six, six}},
      {{595.28, 841.89, 20, 30, 5, 40}, {six, 30, 40, 20}},
  };
  for (const auto& c : cases) {
    for (const Orientation orientation : {Orientation::portrait, Orientation::landscape}) {
      const Paper paper = jobPaper(c.queue, orientation);
      EXPECT_EQ(paper.width, c.queue.width);
      EXPECT_EQ(paper.height, c.queue.length);
      EXPECT_EQ(paper.orientation, orientation);
      EXPECT_NEAR(paper.margins.top, c.margins.top, 1e-9) << c.queue.top;
      EXPECT_NEAR(paper.margins.right, c.margins.right, 1e-9) << c.queue.right;
      EXPECT_NEAR(paper.margins.bottom, c.margins.bottom, 1e-9) << c.queue.bottom;
      EXPECT_NEAR(paper.margins.left, c.margins.left, 1e-9) << c.queue.left;
    }
  }
}

// The paper an instance or the user's lpoptions ask for: media (which may
// also name a tray), then a driver's PageSize.
TEST(JobPaperTest, PaperNamesFromTheDestinationsOptions) {
  const struct {
    SpoolerOptions options;
    std::vector<std::string> names;
  } cases[] = {
      {{}, {}},
      {{{"number-up", "2"}}, {}},
      {{{"media", "iso_a4_210x297mm"}}, {"iso_a4_210x297mm"}},
      {{{"media", "A4,tray-1"}}, {"A4", "tray-1"}},
      {{{"PageSize", "Letter"}, {"media", "a4"}}, {"a4", "Letter"}},
      {{{"media", ",,"}, {"PageSize", ""}}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(requestedPaperNames(c.options), c.names) << c.options.size();
  }
}

TEST(JobPaperTest, LandscapeAsTheSpoolersFiltersReadIt) {
  const struct {
    SpoolerOptions options;
    Orientation orientation;
  } cases[] = {
      {{}, Orientation::portrait},
      {{{"landscape", "true"}}, Orientation::landscape},
      {{{"landscape", ""}}, Orientation::landscape},
      {{{"landscape", "no"}}, Orientation::portrait},
      {{{"landscape", "False"}}, Orientation::portrait},
      {{{"orientation-requested", "4"}}, Orientation::landscape},
      {{{"orientation-requested", "5"}}, Orientation::landscape},
      {{{"orientation-requested", "3"}}, Orientation::portrait},
      {{{"orientation-requested", "6"}}, Orientation::portrait},
      // landscape says it first, as in the filters.
      {{{"orientation-requested", "4"}, {"landscape", "off"}}, Orientation::portrait},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(requestedOrientation(c.options), c.orientation)
        << (c.options.empty() ? "" : c.options.front().first + "=" + c.options.front().second);
  }
}

TEST(SpoolerErrorTest, IppStatusesBecomeTheDevicesErrorsAndCauses) {
  using C = PrinterCause;
  const struct {
    int status;
    ErrorNumber error;
    PrinterCause cause;
  } cases[] = {
      {0x0406, error::deviceUnavailable, C::noSuchQueue},
      {0x0407, error::deviceUnavailable, C::noSuchQueue},  // gone
      {0x0502, error::deviceUnavailable, C::spoolerUnreachable},
      // Refused at once: no timeout.
      {0x0506, error::deviceUnavailable, C::notAccepting},
      {0x0401, error::permissionDenied, C::forbidden},
      {0x0403, error::permissionDenied, C::forbidden},  // not authorised
      {0x0402, error::permissionDenied, C::needsPassword},
      {0x1000, error::permissionDenied, C::needsPassword},  // no password given
      {0x0500, error::deviceIoError, C::spoolerError},
      {0x0400, error::deviceIoError, C::spoolerError},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spoolerErrorFor(c.status), c.error) << std::hex << c.status;
    EXPECT_EQ(spoolerCauseFor(c.status), c.cause) << std::hex << c.status;
  }
}

}  // namespace
}  // namespace boxdot
