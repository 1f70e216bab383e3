/*
 * Reads font files into cairo faces through FreeType and measures text with them, to place
 * coordinates and size score lines. Measuring goes through labelTextExtents, which builds an
 * unhinted font from the cached face on each call; labelTextWidth takes its advance, and
 * coordinatesOf and scoreLineFontSize work from these figures. The state kept between calls is the
 * FreeType handle and the map of faces, both made on first use.
 */
#include "page/label_face.hpp"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <memory>

#include "page/page_drawing.hpp"

namespace boxdot {

namespace {

// FreeType's own handle, never released: cairo may hold a face of it in its
// caches until the process ends.
FT_Library freeTypeLibrary() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) throw DrawingFailed("FreeType cannot start");
    return made;
  }();
  return library;
}

// cairo tells user data apart by the key's address, so its contents do not matter.
const cairo_user_data_key_t faceOwnerKey{};

// The FT_Face must live as long as cairo's face of it, which cairo's caches
// may outlast this call by: cairo releases it.
cairo_font_face_t* faceFromFile(const std::string& fontFile) {
  FT_Face face = nullptr;
  if (FT_New_Face(freeTypeLibrary(), fontFile.c_str(), 0, &face) != 0) {
    throw LabelFontUnreadable(fontFile);
  }
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  const cairo_status_t status = cairo_font_face_set_user_data(
      cairoFace, &faceOwnerKey, face, [](void* owned) { FT_Done_Face(static_cast<FT_Face>(owned)); });
  // Nothing was attached, so cairo will not run the callback: the FT_Face is released by hand,
  // after the cairo face that refers to it.
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cairoFace);
    FT_Done_Face(face);
    throw DrawingFailed(cairo_status_to_string(status));
  }
  return cairoFace;
}

}  // namespace

cairo_font_face_t* labelFace(const std::string& fontFile) {
  // One face a file for the whole run (the tests name other files).
  static std::map<std::string, cairo_font_face_t*> faces;
  const auto known = faces.find(fontFile);
  if (known != faces.end()) return known->second;
  // A throw from faceFromFile comes before the insertion, so a failed file leaves no entry and is
  // tried again next time. The map keeps its reference: callers must not destroy the face.
  return faces.emplace(fontFile, faceFromFile(fontFile)).first->second;
}

cairo_text_extents_t labelTextExtents(std::string_view text, double fontSize) {
  cairo_matrix_t size;
  cairo_matrix_init_scale(&size, fontSize, fontSize);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  const std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(
      cairo_font_options_create(), cairo_font_options_destroy);
  // Without hinting, widths grow in proportion to the size, which scoreLineFontSize relies on.
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  const std::unique_ptr<cairo_scaled_font_t, decltype(&cairo_scaled_font_destroy)> font(
      cairo_scaled_font_create(labelFace(), &size, &identity, options.get()),
      cairo_scaled_font_destroy);
  // A string_view need not end in a NUL, which cairo's call needs.
  const std::string utf8(text);
  cairo_text_extents_t extents;
  cairo_scaled_font_text_extents(font.get(), utf8.c_str(), &extents);
  // A font that could not be created also reports its error here, as cairo hands back an error
  // object, not null.
  if (cairo_scaled_font_status(font.get()) != CAIRO_STATUS_SUCCESS) {
    throw DrawingFailed(cairo_status_to_string(cairo_scaled_font_status(font.get())));
  }
  return extents;
}

double labelTextWidth(std::string_view text, double fontSize) {
  return labelTextExtents(text, fontSize).x_advance;
}

std::vector<PlacedText> coordinatesOf(const PageTile& tile, const PageLayout& layout) {
  std::vector<PlacedText> placed;
  if (!layout.coordinates) return placed;
  const double above = tile.firstDotY - layout.dot / 2.0 - coordinateGap;
  for (int column = tile.dots.first; column <= tile.dots.last; ++column) {
    std::string name = columnName(column);
    // Counted from the tile's own first column: on a tile starting at 33, column 35 stands two
    // pitches right of firstDotX.
    const double x = tile.firstDotX + (column - tile.dots.first) * layout.pitch;
    const double left = x - labelTextWidth(name, labelFontSize) / 2.0;
    placed.push_back({std::move(name), left, above});
  }
  const double before = tile.firstDotX - layout.dot / 2.0 - coordinateGap;
  for (int row = tile.rows.first; row <= tile.rows.last; ++row) {
    std::string number = std::to_string(row);
    const cairo_text_extents_t extents = labelTextExtents(number, labelFontSize);
    const double y = tile.firstDotY + (row - tile.rows.first) * layout.pitch;
    // y_bearing is negative for ink above the baseline: digits 6 points tall give -6, so the
    // baseline drops 3 below the row's centre.
    placed.push_back({std::move(number), before - extents.x_advance, y - extents.y_bearing / 2.0});
  }
  return placed;
}

std::vector<std::string> scoreLinesOf(const PageTile& tile) {
  std::vector<std::string> lines;
  for (std::size_t from = 0;;) {
    const std::size_t end = tile.scoreLine.find('\n', from);
    // On the last line `end` is npos and substr stops at the string's end. An empty score line
    // gives one empty string.
    lines.push_back(tile.scoreLine.substr(from, end - from));
    if (end == std::string::npos) return lines;
    from = end + 1;
  }
}

double scoreLineFontSize(const PageTile& tile) {
  double widest = 0.0;
  for (const std::string& line : scoreLinesOf(tile)) {
    widest = std::max(widest, labelTextWidth(line, scoreFontSize));
  }
  // A widest line of 200 in a room of 150 gives three quarters of scoreFontSize.
  if (widest > tile.scoreWidth && widest > 0.0) return scoreFontSize * tile.scoreWidth / widest;
  return scoreFontSize;
}

}  // namespace boxdot
