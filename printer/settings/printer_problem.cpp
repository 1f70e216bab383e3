/*
 * Turns a printer failure's cause into a hint for the user and a timeout into short text; both
 * functions work from their arguments alone.
 */
#include "printer/settings/printer_problem.hpp"

#include <cstdio>

namespace boxdot {

std::string secondsText(std::chrono::milliseconds timeout) {
  const auto count = timeout.count();
  char text[32];
  if (count % 1000 == 0) {
    std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(count / 1000));
  } else {
    // Three significant digits without trailing zeros: 2500 ms gives "2.5 s", and 12345 ms is
    // shortened to "12.3 s".
    std::snprintf(text, sizeof text, "%.3g s", static_cast<double>(count) / 1000.0);
  }
  return text;
}

std::string printerRemedy(const Failure& failure, bool printerChosen) {
  switch (failure.cause) {
    case Cause::spoolerUnreachable:
      if (!printerChosen) return "";
      return std::string("no print spooler") +
             (failure.where.empty() ? " answers" : " at " + failure.where) + "; is cupsd running?";
    case Cause::spoolerSilent:
      return "is cupsd stuck?";
    case Cause::missingFont:
      return "install fonts-dejavu-core";
    default:
      return "";
  }
}

}  // namespace boxdot
