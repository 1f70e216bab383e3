/*
 * Looks up a destination's options by name and works out which papers to try and which way the
 * pages lie. The three public functions share optionValue, whose null result keeps an option that
 * is absent apart from one set to an empty value.
 */
#include "printer/spooler/destination_options.hpp"

#include <strings.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace boxdot {

namespace {

// As the spooler's filters read a yes-or-no option.
bool saysYes(const std::string& value) {
  // Anything but these three words, in either case, means yes, even an empty value.
  return ::strcasecmp(value.c_str(), "no") != 0 && ::strcasecmp(value.c_str(), "off") != 0 &&
         ::strcasecmp(value.c_str(), "false") != 0;
}

const std::string* optionValue(const SpoolerOptions& options, std::string_view name) {
  for (const auto& [key, value] : options) {
    // The first of several equal keys wins; the pointer is into the caller's options and lasts
    // only as long as they do.
    if (key == name) return &value;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> requestedPaperNames(const SpoolerOptions& options) {
  std::vector<std::string> names;
  // media may also name a tray or a kind of paper: "iso_a4_210x297mm,tray-1".
  if (const std::string* media = optionValue(options, "media")) {
    std::string_view rest = *media;
    while (!rest.empty()) {
      // Without a comma, npos becomes the length of the rest, so the last piece is taken whole and
      // the loop ends. Empty pieces are skipped: "a4,,tray-1" gives "a4" and "tray-1".
      const std::size_t comma = std::min(rest.find(','), rest.size());
      if (comma > 0) names.emplace_back(rest.substr(0, comma));
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
  }
  if (const std::string* pageSize = optionValue(options, "PageSize")) {
    if (!pageSize->empty()) names.push_back(*pageSize);
  }
  return names;
}

Orientation requestedOrientation(const SpoolerOptions& options) {
  // When present, landscape decides alone: "no" gives portrait even beside orientation-requested
  // 4.
  if (const std::string* landscape = optionValue(options, "landscape")) {
    return saysYes(*landscape) ? Orientation::landscape : Orientation::portrait;
  }
  if (const std::string* requested = optionValue(options, "orientation-requested")) {
    // 4 landscape, 5 reverse landscape; 3 and 6 are upright.
    if (*requested == "4" || *requested == "5") return Orientation::landscape;
  }
  return Orientation::portrait;
}

bool setsOrientation(const SpoolerOptions& options) {
  return optionValue(options, "landscape") != nullptr ||
         optionValue(options, "orientation-requested") != nullptr;
}

}  // namespace boxdot
