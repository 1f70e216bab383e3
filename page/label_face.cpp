#include "page/label_face.hpp"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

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

const cairo_user_data_key_t faceOwnerKey{};

// The FT_Face must live as long as cairo's face of it, which cairo's caches
// may outlast this call by: cairo releases it.
cairo_font_face_t* faceFromFile(const std::string& fontFile) {
  FT_Face face = nullptr;
  if (FT_New_Face(freeTypeLibrary(), fontFile.c_str(), 0, &face) != 0) {
    throw DrawingFailed("the labels' font " + fontFile +
                        " is missing or unreadable (Debian's fonts-dejavu-core has it)");
  }
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  const cairo_status_t status = cairo_font_face_set_user_data(
      cairoFace, &faceOwnerKey, face, [](void* owned) { FT_Done_Face(static_cast<FT_Face>(owned)); });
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
  return faces.emplace(fontFile, faceFromFile(fontFile)).first->second;
}

cairo_text_extents_t labelTextExtents(std::string_view text, double fontSize) {
  cairo_matrix_t size;
  cairo_matrix_init_scale(&size, fontSize, fontSize);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  const std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(
      cairo_font_options_create(), cairo_font_options_destroy);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  const std::unique_ptr<cairo_scaled_font_t, decltype(&cairo_scaled_font_destroy)> font(
      cairo_scaled_font_create(labelFace(), &size, &identity, options.get()),
      cairo_scaled_font_destroy);
  const std::string utf8(text);
  cairo_text_extents_t extents;
  cairo_scaled_font_text_extents(font.get(), utf8.c_str(), &extents);
  if (cairo_scaled_font_status(font.get()) != CAIRO_STATUS_SUCCESS) {
    throw DrawingFailed(cairo_status_to_string(cairo_scaled_font_status(font.get())));
  }
  return extents;
}

double labelTextWidth(std::string_view text, double fontSize) {
  return labelTextExtents(text, fontSize).x_advance;
}

TextExtent LabelFaceText::measure(std::string_view text, double size) const {
  const cairo_text_extents_t extents = labelTextExtents(text, size);
  return {extents.x_advance, -extents.y_bearing};
}

}  // namespace boxdot
