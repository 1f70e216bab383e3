#include "printer/spooler/spooler_job.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace boxdot {
namespace {

// The paper an instance or the user's lpoptions ask for: media (which may
// also name a tray), then a driver's PageSize.
TEST(JobPaperTest, PaperNamesFromTheDestinationsOptions) {
  // The order of the options does not matter: media's names come before PageSize's even when
  // PageSize is listed first. Empty pieces give no name.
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

// An empty landscape value counts as yes. When landscape is given, even as off,
// orientation-requested is not consulted.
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
    // front() on an empty vector is undefined, hence the check.
    EXPECT_EQ(requestedOrientation(c.options), c.orientation)
        << (c.options.empty() ? "" : c.options.front().first + "=" + c.options.front().second);
  }
}

// What the spooler says of each kind of queue (measured on CUPS 2.4): a raw
// queue claims every format, a text-only driver no PDF, and a driverless
// queue is raw for a moment after lpadmin has returned.
TEST(QueueKindTest, BytesOnlyToRawAndTextOnlyQueues) {
  const std::vector<std::string> everything = {"application/octet-stream", "application/pdf",
                                               "image/pwg-raster", "text/plain"};
  const std::vector<std::string> textOnly = {"application/octet-stream",
                                             "application/vnd.cups-raw", "text/plain"};
  const std::string raw = "Local Raw Printer";
  const std::string ipp = "ipp://printer.local:631/ipp/print";
  const struct {
    QueueReport report;
    std::optional<QueueKind> kind;
  } cases[] = {
      {{raw, everything, "usb://Acme/Dots?serial=1", 0}, QueueKind::bytes},
      {{raw, {}, "parallel:/dev/lp0", 0}, QueueKind::bytes},
      {{raw, everything, ipp, 3600}, QueueKind::bytes},
      // Just set up: perhaps a driverless queue whose driver is on its way.
      {{raw, everything, ipp, 1}, std::nullopt},
      {{raw, everything, "ipps://printer.local/ipp/print", 0}, std::nullopt},
      {{raw, everything, "dnssd://Printer._ipp._tcp.local/", 0}, std::nullopt},
      {{raw, everything, "", 0}, std::nullopt},
      {{raw, everything, ipp, queueSettleSeconds}, QueueKind::bytes},
      {{"Generic Text-Only Printer", textOnly, "socket://printer:9100", 0}, QueueKind::bytes},
      {{"Generic PDF Printer", everything, "usb://Acme/Laser", 0}, QueueKind::pages},
      // Driverless: cupsd converts the PDF for a raster-only printer.
      {{"Printer - IPP Everywhere", everything, ipp, 0}, QueueKind::pages},
      {{"", everything, "", 0}, QueueKind::pages},
      // Said nothing: asked again, never guessed.
      {{"Printer - IPP Everywhere", {}, ipp, 100}, std::nullopt},
      {{"", {}, "", 100}, std::nullopt},
      // Takes neither: the PDF, which the spooler refuses aloud.
      {{"Odd", {"image/urf"}, ipp, 100}, QueueKind::pages},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(queueKindFor(c.report), c.kind)
        << c.report.makeAndModel << " " << c.report.deviceUri << " "
        << c.report.secondsSinceChange << " " << c.report.formats.size();
  }
}

}  // namespace
}  // namespace boxdot
