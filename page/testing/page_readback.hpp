#pragma once
// For tests of drawn pages: the documents rasterised by poppler (pdftoppm)
// or librsvg (rsvg-convert), their text read by pdftotext, and the dots
// found again in the pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace boxdot::testing {

inline constexpr int readBackDpi = 300;

// How dark each pixel is, 0 white to 255 black, row by row.
struct InkImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;
  int dpi = readBackDpi;
};

// Every page of a PDF at readBackDpi.
std::vector<InkImage> rasterisePdf(const std::string& pdf);

// The PDF interpreters a page is read back through.
enum class Rasteriser {
  poppler,      // pdftoppm, anti-aliased, as the viewers built on it show a page
  ghostscript,  // gs, black or white as a printer's raster has it
};
// One page (counted from 1) of a PDF at `dpi`.
InkImage rasterisePdfPage(const std::string& pdf, int page, Rasteriser rasteriser, int dpi);
// The PDF in what a PDF printer's driver sends its printer (the generic PDF
// driver puts a PJL job header around it); empty when there is none.
std::string pdfInJob(const std::string& job);
// An SVG at readBackDpi (its lengths are in points).
InkImage rasteriseSvg(const std::string& svg);
// The text of one page (counted from 1), as pdftotext reads it.
std::string pdfPageText(const std::string& pdf, int page);

// A word as pdftotext -bbox reads it, its box in points from the page's
// top-left corner.
struct ReadWord {
  std::string text;
  double xMin = 0.0;
  double yMin = 0.0;
  double xMax = 0.0;
  double yMax = 0.0;
};
// The words of one page (counted from 1), in pdftotext's reading order.
std::vector<ReadWord> pdfPageWords(const std::string& pdf, int page);

// A glyph drawn on a page, as mupdf's trace shows it: the character it
// stands for (UTF-8), its font and its number in the font, the start of its
// baseline in points from the page's top-left corner. In the order drawn.
struct DrawnGlyph {
  std::string character;
  std::string font;
  int glyph = 0;
  double x = 0.0;
  double y = 0.0;
};
std::vector<DrawnGlyph> pdfPageGlyphs(const std::string& pdf, int page);
// The characters of a page as mupdf's structured text reads them, line by
// line, each line in the order of its text; only character, x and y given.
std::vector<DrawnGlyph> pdfPageCharacters(const std::string& pdf, int page);

// A connected patch of ink, in millimetres from the image's top-left corner.
struct InkMark {
  double centreX = 0.0;
  double centreY = 0.0;
  double width = 0.0;  // of its bounding box
  double height = 0.0;
  double diameter = 0.0;  // of a disc of the same area
};

// What the dots on an image look like.
struct DotReading {
  std::vector<InkMark> dots;    // marks of about `diameter`, rows top down, each left to right
  std::vector<InkMark> others;  // every other mark (letters, say)
  int columns = 0;              // dots in each row; 0 when the rows differ
  int rows = 0;
  double pitchAcross = 0.0;  // mean distance of neighbouring dots, in mm
  double pitchDown = 0.0;
  double gridCentreX = 0.0;  // the middle of the first and last dots, in mm
  double gridCentreY = 0.0;
  double worstOffGrid = 0.0;  // the farthest a dot is from its place on an even grid, mm
};

// The image with everything from `mm` down left white: a page's foot,
// where its caption's punctuation, grown with the pitch, is dot-sized.
InkImage blankedBelow(const InkImage& image, double mm);

// Finds the dots of about `diameter` mm (within 40%) on `image`.
DotReading readDots(const InkImage& image, double diameter);

}  // namespace boxdot::testing
