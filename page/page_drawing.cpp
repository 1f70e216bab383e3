#include "page/page_drawing.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <map>
#include <memory>
#include <numbers>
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

// Room round a row's discs, so no edge of theirs meets the row's bounds.
constexpr double rowBorder = 1.0;

// One row of dots of each length a document needs, drawn once as filled
// discs: cairo writes each as one PDF form, and every row of that length
// uses it.
class RowsOfDots {
 public:
  RowsOfDots(double pitch, double diameter)
      : pitch_(pitch), diameter_(diameter), offset_(diameter / 2.0 + rowBorder) {}

  // Where a row's discs start, from the row's first dot.
  double offset() const { return offset_; }

  cairo_surface_t* row(int dots) {
    Surface& drawn = rows_[dots];
    if (!drawn) drawn = drawRow(dots);
    return drawn.get();
  }

 private:
  Surface drawRow(int dots) const {
    const cairo_rectangle_t bounds{0.0, 0.0, (dots - 1) * pitch_ + 2.0 * offset_, 2.0 * offset_};
    Surface row(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &bounds));
    const Context cr(cairo_create(row.get()));
    // At cairo's own tolerance each disc is two half circles, 2% of its
    // radius (7 microns) from round: half the path a printer's PostScript
    // gets of four quarters.
    cairo_set_source_rgb(cr.get(), 0.0, 0.0, 0.0);
    for (int dot = 0; dot < dots; ++dot) {
      cairo_new_sub_path(cr.get());
      cairo_arc(cr.get(), offset_ + dot * pitch_, offset_, diameter_ / 2.0, 0.0,
                2.0 * std::numbers::pi);
    }
    cairo_fill(cr.get());
    // A failure here stays with the row and shows on the page that uses it.
    return row;
  }

  double pitch_;
  double diameter_;
  double offset_;
  std::map<int, Surface> rows_;
};

void drawDots(cairo_t* cr, const PageTile& tile, double pitch, RowsOfDots& rows) {
  cairo_surface_t* row = rows.row(tile.dots.count());
  for (int r = 0; r < tile.rows.count(); ++r) {
    const double y = tile.firstDotY + r * pitch;
    cairo_set_source_surface(cr, row, tile.firstDotX - rows.offset(), y - rows.offset());
    cairo_paint(cr);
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

void drawTile(cairo_t* cr, const PageTile& tile, const PageLayout& layout, RowsOfDots& rows) {
  drawDots(cr, tile, layout.pitch, rows);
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
    RowsOfDots rows(layout.pitch, layout.dot);
    const Context cr(cairo_create(surface.get()));
    for (const LaidOutPage& page : layout.pages) {
      for (const PageTile& tile : page.tiles) drawTile(cr.get(), tile, layout, rows);
      cairo_show_page(cr.get());
    }
    finish(surface.get(), cr.get());
  }
  return document;
}

}  // namespace boxdot
