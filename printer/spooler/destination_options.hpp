#pragma once
// What a destination's own options ask of the pages.

#include <string>
#include <utility>
#include <vector>

#include "units/paper.hpp"

namespace boxdot {

using SpoolerOptions = std::vector<std::pair<std::string, std::string>>;

// What the destination's own options (an instance's, the user's lpoptions)
// ask of the pages: the paper names to try, in turn (the pieces of `media`,
// then `PageSize`), and landscape or not (`landscape`, else
// `orientation-requested` 4 or 5).
std::vector<std::string> requestedPaperNames(const SpoolerOptions& options);
Orientation requestedOrientation(const SpoolerOptions& options);
// Whether those options set an orientation at all; else the pages are laid
// out upright or turned, whichever suits the sheet.
bool setsOrientation(const SpoolerOptions& options);

}  // namespace boxdot
