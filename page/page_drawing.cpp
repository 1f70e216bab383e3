#include "page/page_drawing.hpp"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <cstddef>
#include <memory>
#include <numbers>
#include <vector>

#include "page/label_face.hpp"
#include "page/pdf_finishing.hpp"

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

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Each dot a zero-length stroke with round caps, which cairo draws as a disc
// of the line's width: two coordinates a dot keep the document small.
void drawDots(cairo_t* cr, const PageTile& tile, double pitch, double diameter) {
  cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
  cairo_set_line_width(cr, diameter);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int row = 0; row < tile.rows.count(); ++row) {
    const double y = tile.firstDotY + row * pitch;
    for (int dot = 0; dot < tile.dots.count(); ++dot) {
      const double x = tile.firstDotX + dot * pitch;
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x, y);
    }
  }
  cairo_stroke(cr);
}

// The text in the label face, black, its baseline starting at (x, y).
void drawText(cairo_t* cr, const std::string& text, double fontSize, double x, double y) {
  cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
  cairo_set_font_face(cr, labelFace());
  cairo_set_font_size(cr, fontSize);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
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

// The label centred on its place, set as text so it can be searched and
// read back. A turned label's baseline runs down the page: the page's axes
// turn with it, so its place reads as an upright one.
void drawLabel(cairo_t* cr, const PageTile& tile) {
  if (tile.label.empty()) return;
  const double width = labelTextWidth(tile.label, labelFontSize);
  if (tile.labelTurn == 0) {
    drawText(cr, tile.label, labelFontSize, tile.labelX - width / 2.0, tile.labelBaseline);
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, tile.labelBaseline, tile.labelX);
  cairo_rotate(cr, tile.labelTurn * std::numbers::pi / 2.0);
  drawText(cr, tile.label, labelFontSize, -width / 2.0, 0.0);
  cairo_restore(cr);
}

// The score lines from their place, in the label's face, each the line
// spacing below the one before.
void drawScoreLine(cairo_t* cr, const PageTile& tile) {
  if (tile.scoreLine.empty()) return;
  const double size = scoreLineFontSize(tile);
  const std::vector<std::string> lines = scoreLinesOf(tile);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    drawText(cr, lines[i], size, tile.scoreX,
             tile.scoreBaseline + static_cast<double>(i) * scoreLineSpacing);
  }
}

// The tile's own column letters over its first row and row numbers before
// its first column, in the label's face, each centred on its column or row.
void drawCoordinates(cairo_t* cr, const PageTile& tile, const PageLayout& layout) {
  if (!layout.coordinates) return;
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, labelFontSize);
  cairo_text_extents_t extents;
  const double above = tile.firstDotY - layout.dot / 2.0 - coordinateGap;
  for (int column = tile.dots.first; column <= tile.dots.last; ++column) {
    const std::string name = columnName(column);
    cairo_text_extents(cr, name.c_str(), &extents);
    const double x = tile.firstDotX + (column - tile.dots.first) * layout.pitch;
    cairo_move_to(cr, x - extents.x_advance / 2.0, above);
    cairo_show_text(cr, name.c_str());
  }
  const double before = tile.firstDotX - layout.dot / 2.0 - coordinateGap;
  for (int row = tile.rows.first; row <= tile.rows.last; ++row) {
    const std::string number = std::to_string(row);
    cairo_text_extents(cr, number.c_str(), &extents);
    const double y = tile.firstDotY + (row - tile.rows.first) * layout.pitch;
    // Right-aligned to the grid; the digits' middle on the row.
    cairo_move_to(cr, before - extents.x_advance, y - extents.y_bearing / 2.0);
    cairo_show_text(cr, number.c_str());
  }
}

void drawTile(cairo_t* cr, const PageTile& tile, const PageLayout& layout) {
  drawDots(cr, tile, layout.pitch, layout.dot);
  drawCoordinates(cr, tile, layout);
  drawCutMarks(cr, tile);
  drawPageMap(cr, tile);
  drawLabel(cr, tile);
  drawScoreLine(cr, tile);
}

// cairo's errors are sticky: one look once the document is finished.
void finish(cairo_surface_t* surface, cairo_t* cr) {
  cairo_status_t status = cairo_status(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw DrawingFailed(cairo_status_to_string(status));
}

}  // namespace

std::string drawPdf(const PageLayout& layout, std::string_view title) {
  std::string document;
  {
    const Surface surface(
        cairo_pdf_surface_create_for_stream(appendTo, &document, layout.width, layout.height));
    const std::string titleText(title);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, titleText.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "boxdot");
    const Context cr(cairo_create(surface.get()));
    for (const LaidOutPage& page : layout.pages) {
      for (const PageTile& tile : page.tiles) drawTile(cr.get(), tile, layout);
      cairo_show_page(cr.get());
    }
    finish(surface.get(), cr.get());
  }
  return finishPdf(document);
}

std::string drawSvg(const PageLayout& layout) {
  std::string document;
  const Surface surface(
      cairo_svg_surface_create_for_stream(appendTo, &document, layout.width, layout.height));
  const Context cr(cairo_create(surface.get()));
  // The first page: its first tile and the boards that share it.
  if (!layout.pages.empty()) {
    for (const PageTile& tile : layout.pages.front().tiles) {
      drawDots(cr.get(), tile, layout.pitch, layout.dot);
      drawCoordinates(cr.get(), tile, layout);
      drawScoreLine(cr.get(), tile);
    }
  }
  finish(surface.get(), cr.get());
  return document;
}

}  // namespace boxdot
