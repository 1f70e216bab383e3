#pragma once
// Pages a raster printer got, read back as the drawn pages are: PWG raster
// through libcups's raster reader.

#include <string>
#include <vector>

#include "page/testing/page_readback.hpp"

namespace boxdot::testing {

// The whole pages of a PWG raster document (what a raster printer gets), as
// ink at readBackDpi; none when it is no PWG raster. A page still arriving
// is left out.
std::vector<InkImage> pwgRasterPages(const std::string& raster);

}  // namespace boxdot::testing
