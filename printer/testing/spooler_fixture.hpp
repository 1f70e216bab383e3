#pragma once
// A test with a private spooler of its own and a printer channel: sheets fed
// to the channel as the program feeds them, and the one job a queue printed.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printer/printer_channel.hpp"
#include "printer/testing/private_spooler.hpp"
#include "printer/testing/sheet_feed.hpp"

namespace boxdot::testing {

// A sheet's settings as the screens hold them, in whole dots and lines.
struct WholeSheet {
  int dotsAcross;
  int linesDown;
  float bigPens;
};

class SpoolerFixture : public ::testing::Test {
 protected:
  // The sheet through the channel to BOXDOT_PRINTER as it is set now.
  void print(const WholeSheet& sheet) {
    feedSheet(printer, sheet.dotsAcross, sheet.linesDown, penSizeFor(sheet.bigPens));
  }
  // The one job the queue has printed since the test began.
  std::string onlyJob(const std::string& queue) {
    const std::vector<int> jobs = spooler.waitForJobs(queue, 1);
    if (jobs.size() != 1) return "(" + std::to_string(jobs.size()) + " jobs)";
    return spooler.waitForJob(queue, jobs[0]).value_or("(no job)");
  }

  PrivateSpooler spooler;
  PrinterChannel printer;
};

}  // namespace boxdot::testing
