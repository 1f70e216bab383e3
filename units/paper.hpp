#pragma once
// A paper as a maker names it: its size upright, and the margins of the
// upright sheet that nothing is printed in; which way up it goes through
// the printer.

#include <string>

#include "units/length.hpp"

namespace boxdot {

struct PaperSize {
  Points width;
  Points height;
  friend constexpr bool operator==(const PaperSize&, const PaperSize&) = default;
};

struct Margins {
  Points top;
  Points right;
  Points bottom;
  Points left;
  friend constexpr bool operator==(const Margins&, const Margins&) = default;
};

struct Paper {
  PaperSize size;
  Margins margins;
  friend constexpr bool operator==(const Paper&, const Paper&) = default;
};

// A paper by its name, as libpaper spells it ("a4", "letter"); a named
// paper has no margins: they are 0.
struct NamedPaper {
  std::string name;
  Paper paper;
};

// Landscape turns the paper a quarter to the left, so the upright top
// margin becomes the left one.
enum class Orientation { portrait, landscape };

}  // namespace boxdot
