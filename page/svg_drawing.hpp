#pragma once
// A laid-out sheet drawn as an SVG tree with libxml2: one disc, one row of
// uses of it, a use a row.

#include <string>
#include <string_view>

#include "page/page_layout.hpp"

namespace boxdot {

// The first page's tiles as one SVG drawing of the layout's size, on white,
// with `title` as its title.
std::string drawSvg(const PageLayout& layout, std::string_view title);

}  // namespace boxdot
