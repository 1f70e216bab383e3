#pragma once
// The words of the pages, set with Pango (HarfBuzz's shaping, bidi) on
// cairo: measured for the layout, painted on a PDF page, and as outlines
// for an SVG. DejaVu Sans first, read from its own file into a font set
// of its own, so that a page of Latin words does not load the system's
// whole font configuration; a word with a character it lacks is set with
// fontconfig's choice of the installed fonts.

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page/text_measure.hpp"

namespace boxdot {

// DejaVu Sans, as Debian's fonts-dejavu-core installs it.
inline constexpr const char* labelFontFile = BOXDOT_LABEL_FONT;

class PageText : public TextMeasurer {
 public:
  // Raises a Failure (Cause::missingFont), naming the file, when
  // `fontFile` is missing or no font.
  explicit PageText(const std::string& fontFile = labelFontFile);
  ~PageText() override;
  PageText(const PageText&) = delete;
  PageText& operator=(const PageText&) = delete;

  // Raises a Failure naming the first character no installed font has.
  TextExtent measure(std::string_view text, double size) const override;
  // At Unicode's grapheme boundaries, as Pango finds them.
  std::vector<std::size_t> cuts(std::string_view text) const override;
  // The first character of `text` that no installed font has, as a line
  // that names it: "no installed font has U+E000 (...)"; nothing when every
  // character has a glyph.
  std::optional<std::string> missingCharacter(std::string_view text) const;

  // The word drawn in black on `cr` where it was placed.
  void paint(cairo_t* cr, const PlacedWord& word) const;
  // The word's glyphs as the path data of an SVG path, in points from
  // the start of its baseline, unturned.
  std::string outline(const PlacedWord& word) const;

 private:
  struct Fonts;
  std::unique_ptr<Fonts> fonts_;
};

// The run's one setter, made on first use: the font files are read once.
const PageText& pageText();

}  // namespace boxdot
