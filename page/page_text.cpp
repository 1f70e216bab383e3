/*
 * Sets words with Pango and turns them into lengths, cairo drawing or SVG path data. Fonts::set is
 * the common step: it lays a word out in the one-file font map and, only if a glyph is missing
 * there, lays the whole word out again in a map of the installed fonts, made at that moment.
 * measure keeps its results by text alone, at one fixed size, while painting and outlining lay the
 * word out afresh at its real size. The methods are const, yet they share and change the font
 * description, the cache and the late-made map, so calls on one PageText must not overlap.
 */
#include "page/page_text.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

#include "page/page_drawing.hpp"

namespace boxdot {

namespace {

struct ObjectRelease {
  void operator()(void* object) const { g_object_unref(object); }
};
using Layout = std::unique_ptr<PangoLayout, ObjectRelease>;

// Words are measured once, at this size, and scaled: unhinted and with
// unrounded glyph positions, a word's lengths grow in proportion to its
// size.
constexpr double measuredSize = 64.0;

// A context of `map` at 72 dots an inch, so that its units are points, and
// with the unhinted metrics that PDF and SVG pages use.
PangoContext* contextOf(PangoFontMap* map) {
  PangoContext* context = pango_font_map_create_context(map);
  // Pango's cairo contexts otherwise assume 96 dots an inch.
  pango_cairo_context_set_resolution(context, 72.0);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  // Rounded positions would spoil the scaling in measure: a digit of 1303/2048 of the size
  // advances 40.72 at size 64, and rounding it to 41 would make it 5.125 rather than 5.09 at size
  // 8.
  pango_context_set_round_glyph_positions(context, FALSE);
  return context;
}

// The first glyph that no font had, as the character it stands for.
std::optional<gunichar> firstUnknown(PangoLayout* layout) {
  if (pango_layout_get_unknown_glyphs_count(layout) == 0) return std::nullopt;
  // One line is enough: layoutIn sets no width to wrap at and keeps the text a single paragraph.
  // The runs stand in visual order, so in right-to-left text the search begins at the left.
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  for (GSList* run = line != nullptr ? line->runs : nullptr; run != nullptr; run = run->next) {
    const PangoGlyphString* glyphs = static_cast<PangoGlyphItem*>(run->data)->glyphs;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      const PangoGlyph glyph = glyphs->glyphs[i].glyph;
      // Pango stores a character without a glyph as its code with a flag bit set, so U+4E00
      // arrives as 0x10004E00 and clearing the bit gives the character back.
      if ((glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0) return glyph & ~PANGO_GLYPH_UNKNOWN_FLAG;
    }
  }
  return std::nullopt;
}

// "no installed font has the character U+4E00 "一"".
std::string missingText(gunichar character) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  // g_unichar_to_utf8 writes at most six bytes and no terminator; the zeroed array supplies it.
  char utf8[8] = {};
  g_unichar_to_utf8(character, utf8);
  return std::string("no installed font has the character ") + code + " \"" + utf8 + "\"";
}

}  // namespace

struct PageText::Fonts {
  // DejaVu Sans alone, from its file.
  PangoFontMap* own = nullptr;
  PangoContext* ownContext = nullptr;
  // The installed fonts as fontconfig finds them, loaded on first need.
  PangoFontMap* system = nullptr;
  PangoContext* systemContext = nullptr;
  PangoFontDescription* face = nullptr;
  // The transparent comparison lets measure look a string_view up without building a string first.
  mutable std::map<std::string, TextExtent, std::less<>> measured;

  // Pointers may still be null here: the system pair until some word needs it, and all of them
  // when the constructor raises before making any.
  ~Fonts() {
    if (face != nullptr) pango_font_description_free(face);
    for (void* object : {static_cast<void*>(ownContext), static_cast<void*>(own),
                         static_cast<void*>(systemContext), static_cast<void*>(system)}) {
      if (object != nullptr) g_object_unref(object);
    }
  }

  Layout layoutIn(PangoContext* context, std::string_view text, double size) const {
    Layout layout(pango_layout_new(context));
    // The one description is given its size anew for each layout. The layout keeps a copy, so a
    // later call at another size leaves earlier layouts as they were.
    pango_font_description_set_absolute_size(face, size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), face);
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    return layout;
  }

  // In DejaVu Sans where it has every character, else in what fontconfig
  // chooses for each run of them.
  Layout set(std::string_view text, double size) {
    Layout layout = layoutIn(ownContext, text, size);
    if (pango_layout_get_unknown_glyphs_count(layout.get()) == 0) return layout;
    if (system == nullptr) {
      system = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
      // Loaded explicitly, because the constructor has made its one-file configuration the current
      // one, and a map left to the default would find only that font.
      FcConfig* installed = FcInitLoadConfigAndFonts();
      pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(system), installed);
      FcConfigDestroy(installed);
      systemContext = contextOf(system);
    }
    // The result may still hold unknown glyphs, when no installed font has the character; callers
    // that care ask firstUnknown.
    return layoutIn(systemContext, text, size);
  }
};

PageText::PageText(const std::string& fontFile) : fonts_(std::make_unique<Fonts>()) {
  FcConfig* config = FcConfigCreate();
  const bool read = config != nullptr &&
                    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(fontFile.c_str()));
  if (!read) {
    if (config != nullptr) FcConfigDestroy(config);
    // No drawing fault: the system lacks a file, as a printer may lack
    // paper.
    raiseFailure({error::deviceIoError, Cause::missingFont,
                  "the labels' font " + fontFile +
                      " is missing or unreadable (Debian's fonts-dejavu-core has it)",
                  fontFile});
  }
  // Made the current configuration first: a new font map would otherwise
  // load the system's (3.5 ms of a 10 ms sheet) before it is told of this.
  FcConfigSetCurrent(config);
  fonts_->own = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts_->own), config);
  FcConfigDestroy(config);
  fonts_->ownContext = contextOf(fonts_->own);
  fonts_->face = pango_font_description_from_string("DejaVu Sans");
}

// Defined here because unique_ptr can delete Fonts only where the type is complete.
PageText::~PageText() = default;

TextExtent PageText::measure(std::string_view text, double size) const {
  auto known = fonts_->measured.find(text);
  if (known == fonts_->measured.end()) {
    const Layout layout = fonts_->set(text, measuredSize);
    if (const std::optional<gunichar> missing = firstUnknown(layout.get())) {
      // Raised before anything is stored, so the same text fails again on the next call instead of
      // finding a half-made entry.
      drawingFailed(Cause::drawing, missingText(*missing));
    }
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), &ink, &logical);
    // Both the baseline and ink.y count down from the layout's top, so their difference is the
    // ink's height over the baseline. The double keeps the division below from dropping the
    // fraction.
    const double baseline = pango_layout_get_baseline(layout.get());
    known = fonts_->measured
                .emplace(std::string(text),
                         TextExtent{static_cast<double>(logical.width) / PANGO_SCALE,
                                    (baseline - ink.y) / PANGO_SCALE})
                .first;
  }
  // A word measured at 64 and asked for at 8 has its stored lengths multiplied by 0.125.
  const double scale = size / measuredSize;
  return {known->second.advance * scale, known->second.inkAbove * scale};
}

// Gives byte offsets, not character counts, leaving out the start and including the end. "e"
// followed by U+0301 is two characters in three bytes and yields only 3; empty text yields
// nothing. The text must be valid UTF-8, since the walk trusts its lead bytes.
std::vector<std::size_t> PageText::cuts(std::string_view text) const {
  const auto characters = static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
  // Pango describes the positions between characters, one more than there are characters.
  std::vector<PangoLogAttr> attributes(characters + 1);
  pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_get_default(),
                      attributes.data(), static_cast<int>(attributes.size()));
  std::vector<std::size_t> cuts;
  const char* at = text.data();
  for (std::size_t i = 1; i <= characters; ++i) {
    at = g_utf8_next_char(at);
    if (attributes[i].is_cursor_position) cuts.push_back(static_cast<std::size_t>(at - text.data()));
  }
  return cuts;
}

std::optional<std::string> PageText::missingCharacter(std::string_view text) const {
  // Laid out directly rather than through measure, which would raise a Failure where this has to
  // return the message.
  const Layout layout = fonts_->set(text, measuredSize);
  const std::optional<gunichar> missing = firstUnknown(layout.get());
  if (!missing) return std::nullopt;
  return missingText(*missing);
}

void PageText::paint(cairo_t* cr, const PlacedWord& word) const {
  const Layout layout = fonts_->set(word.text, word.size);
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
  // Moved first and turned second, so that the word turns about the start of its own baseline. The
  // turn counts quarter turns, clockwise where y grows downwards: 1 is 90 degrees.
  cairo_translate(cr, word.x, word.y);
  if (word.turn != 0) cairo_rotate(cr, word.turn * std::numbers::pi / 2.0);
  // Pango sets a layout from its top-left corner.
  cairo_move_to(cr, 0.0, -static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE);
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
}

std::string PageText::outline(const PlacedWord& word) const {
  const Layout layout = fonts_->set(word.text, word.size);
  // Unbounded: Pango leaves out glyphs that fall outside a surface's bounds.
  cairo_surface_t* scratch = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
  cairo_t* cr = cairo_create(scratch);
  cairo_move_to(cr, 0.0, -static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE);
  pango_cairo_layout_path(cr, layout.get());
  cairo_path_t* path = cairo_copy_path(cr);
  std::string data;
  const auto point = [&](const cairo_path_data_t& at) {
    for (const double value : {at.point.x, at.point.y}) {
      char text[32];
      const double rounded = std::round(value * 1000.0) / 1000.0;
      // A tiny negative such as -0.0004 rounds to minus zero, which compares equal to 0.0 and is
      // replaced so that no "-0" is written. to_chars ignores the locale, so the decimal mark
      // stays a point.
      const auto [end, failed] = std::to_chars(text, text + sizeof text, rounded == 0.0 ? 0.0 : rounded);
      data += ' ';
      data.append(text, failed == std::errc{} ? end : text);
    }
  };
  if (path->status == CAIRO_STATUS_SUCCESS) {
    // A part's length counts its header as well as its points: 2 for a move or line, 4 for a
    // curve, 1 for a close. Its points therefore begin at part[1].
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
      const cairo_path_data_t* part = &path->data[i];
      switch (part->header.type) {
        case CAIRO_PATH_MOVE_TO:
          data += 'M';
          point(part[1]);
          break;
        case CAIRO_PATH_LINE_TO:
          data += 'L';
          point(part[1]);
          break;
        case CAIRO_PATH_CURVE_TO:
          data += 'C';
          for (int p = 1; p <= 3; ++p) point(part[p]);
          break;
        case CAIRO_PATH_CLOSE_PATH:
          data += 'Z';
          break;
      }
    }
  }
  // Copied out before the path is freed, and acted on only once path, context and surface are
  // released.
  const cairo_status_t status = path->status;
  cairo_path_destroy(path);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  if (status != CAIRO_STATUS_SUCCESS) cairoFailed(status);
  return data;
}

const PageText& pageText() {
  // If the constructor raises, the static stays unmade and the next call tries again.
  static const PageText text;
  return text;
}

}  // namespace boxdot
