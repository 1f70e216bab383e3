#pragma once
// How the words of a page are measured, for the layout that places them:
// one measurer for every word of a document, handed in by whoever draws it,
// so what the layout places is what the drawing sets.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace boxdot {

// A word set at one size: how far it advances along its baseline, and how
// high its ink stands over it, in points.
struct TextExtent {
  double advance = 0.0;
  double inkAbove = 0.0;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // `text` (UTF-8) set at `size` points.
  virtual TextExtent measure(std::string_view text, double size) const = 0;
  // Where `text` may be cut short, as byte offsets after each character a
  // reader sees as one (a letter with its marks), in order: here after
  // every code point.
  virtual std::vector<std::size_t> cuts(std::string_view text) const;
};

// Without a face: 0.55 of the size a character and ink 0.73 of it high, about
// what a sans-serif face gives; for layouts worked out where nothing is drawn.
const TextMeasurer& estimatedText();

// A word where the layout put it: `text` at `size` points, its baseline
// starting at (x, y) on the page and turned `turn` quarter turns clockwise
// about that point; `advance` as the measurer gave it.
struct PlacedWord {
  std::string text;
  double size = 0.0;
  double x = 0.0;
  double y = 0.0;
  int turn = 0;
  double advance = 0.0;
  bool operator==(const PlacedWord&) const = default;
};

}  // namespace boxdot
