#include "printer/spooler/spooler_job.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace boxdot {
namespace {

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
