#include "page/page_drawing.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstddef>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "page/page_text.hpp"

namespace boxdot {

namespace {

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;

// Called from cairo's C frames, which no exception may cross: a document
// that cannot grow is cairo's write error, which it reports at the finish.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) noexcept {
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// The dot as the one glyph of a font of the document's own, a pitch its
// advance, so a row of dots is one string: cairo writes the font as a Type 3
// font, which the PDF-to-PostScript and PCL converters keep as a font (one
// glyph, cached), where they wrote a row form's discs out again at each use.
class DotFont {
 public:
  DotFont(double pitch, double diameter) : face_(cairo_user_font_face_create()) {
    cairo_user_font_face_set_init_func(face_.get(), measureFont);
    cairo_user_font_face_set_render_glyph_func(face_.get(), renderGlyph);
    // The face owns its shape: cairo's caches may keep the face past us.
    auto shape = std::make_unique<Shape>(Shape{diameter / 2.0, pitch});
    const cairo_status_t status = cairo_font_face_set_user_data(
        face_.get(), &shapeKey, shape.get(), [](void* owned) { delete static_cast<Shape*>(owned); });
    if (status != CAIRO_STATUS_SUCCESS) cairoFailed(status);
    advance_ = shape.release()->advance;
  }

  // A row of `dots` from the first dot's centre at (x, y).
  void showRow(cairo_t* cr, double x, double y, int dots) {
    const auto count = static_cast<std::size_t>(dots);
    glyphs_.resize(count);
    for (std::size_t dot = 0; dot < count; ++dot) {
      glyphs_[dot] = {dotGlyph, x + static_cast<double>(dot) * advance_, y};
    }
    // Each dot reads as a blank: text taken from the page is its labels.
    text_.assign(count, ' ');
    clusters_.assign(count, {1, 1});
    cairo_set_font_face(cr, face_.get());
    cairo_set_font_size(cr, 1.0);
    cairo_show_text_glyphs(cr, text_.data(), dots, glyphs_.data(), dots, clusters_.data(), dots,
                           cairo_text_cluster_flags_t{});
  }

 private:
  // In points: at a size of 1 the glyph space is the page's.
  struct Shape {
    double radius;
    double advance;
  };
  struct FaceRelease {
    void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
  };

  static constexpr unsigned long dotGlyph = 1;
  static inline const cairo_user_data_key_t shapeKey{};

  static const Shape& shapeOf(cairo_scaled_font_t* font) {
    return *static_cast<const Shape*>(
        cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &shapeKey));
  }

  // cairo guesses how far glyphs may reach from the font's extents, and
  // clips each string to its ink where the guess falls short.
  static cairo_status_t measureFont(cairo_scaled_font_t* font, cairo_t*,
                                    cairo_font_extents_t* extents) {
    const Shape& shape = shapeOf(font);
    extents->ascent = shape.radius;
    extents->descent = shape.radius;
    extents->height = 2.0 * shape.radius;
    extents->max_x_advance = shape.advance;
    extents->max_y_advance = 0.0;
    return CAIRO_STATUS_SUCCESS;
  }

  // At cairo's own tolerance the disc is two half circles, 2% of its radius
  // (7 microns) from round.
  static cairo_status_t renderGlyph(cairo_scaled_font_t* font, unsigned long, cairo_t* cr,
                                    cairo_text_extents_t* extents) {
    const Shape& shape = shapeOf(font);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0.0, 0.0, shape.radius, 0.0, 2.0 * std::numbers::pi);
    cairo_fill(cr);
    extents->x_advance = shape.advance;
    return CAIRO_STATUS_SUCCESS;
  }

  std::unique_ptr<cairo_font_face_t, FaceRelease> face_;
  double advance_ = 0.0;
  std::vector<cairo_glyph_t> glyphs_;
  std::string text_;
  std::vector<cairo_text_cluster_t> clusters_;
};

// The glyph has no colour of its own: the dots take the fill set here.
void drawDots(cairo_t* cr, const PageTile& tile, const PageLayout& layout, DotFont& dots) {
  cairo_set_source_rgb(cr, layout.dotFill, layout.dotFill, layout.dotFill);
  for (int r = 0; r < tile.rows.count(); ++r) {
    dots.showRow(cr, tile.firstDotX, tile.firstDotY + r * layout.pitch, tile.dots.count());
  }
}

// The cut marks, thin and grey so they read as guides, not as dots.
void drawCutMarks(cairo_t* cr, const PageTile& tile) {
  if (tile.cutMarks.empty()) return;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
  cairo_set_line_width(cr, 0.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (const CutMark& mark : tile.cutMarks) {
    cairo_move_to(cr, mark.x1, mark.y1);
    cairo_line_to(cr, mark.x2, mark.y2);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

// The tiles as boxes, the page's own filled.
void drawPageMap(cairo_t* cr, const PageTile& tile) {
  if (!tile.map) return;
  const PageMap& map = *tile.map;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
  cairo_set_line_width(cr, 0.3);
  for (int row = 0; row < map.down; ++row) {
    for (int column = 0; column < map.across; ++column) {
      cairo_rectangle(cr, map.left + column * map.cellWidth + mapGap / 2.0,
                      map.top + row * map.cellHeight + mapGap / 2.0, map.cellWidth - mapGap,
                      map.cellHeight - mapGap);
      if (row == map.row && column == map.column) {
        cairo_fill_preserve(cr);
      }
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

void drawTile(cairo_t* cr, const PageTile& tile, const PageLayout& layout, DotFont& dots) {
  drawDots(cr, tile, layout, dots);
  drawCutMarks(cr, tile);
  drawPageMap(cr, tile);
  // Set as text, so the words can be searched and read back.
  for (const PlacedWord& word : tile.words) pageText().paint(cr, word);
}

// cairo's errors are sticky: one look once the document is finished.
void finish(cairo_surface_t* surface, cairo_t* cr) {
  cairo_status_t status = cairo_status(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  if (status != CAIRO_STATUS_SUCCESS) cairoFailed(status);
}

}  // namespace

void cairoFailed(cairo_status_t status, const std::source_location& where) {
  drawingFailed(status == CAIRO_STATUS_NO_MEMORY ? Cause::outOfMemory : Cause::drawing,
                cairo_status_to_string(status), where);
}

std::string drawPdf(const PageLayout& layout, std::string_view title) {
  std::string document;
  {
    const Surface surface(
        cairo_pdf_surface_create_for_stream(appendTo, &document, layout.width, layout.height));
    const std::string titleText(title);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, titleText.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "boxdot");
    DotFont dots(layout.pitch, layout.dot);
    const Context cr(cairo_create(surface.get()));
    for (const LaidOutPage& page : layout.pages) {
      for (const PageTile& tile : page.tiles) drawTile(cr.get(), tile, layout, dots);
      cairo_show_page(cr.get());
    }
    finish(surface.get(), cr.get());
  }
  return document;
}

}  // namespace boxdot
