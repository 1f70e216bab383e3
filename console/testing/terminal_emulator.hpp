#pragma once
// A real terminal emulator (libvterm) that renderer bytes are replayed into,
// and the comparison of what it shows with the cell grid.

#include <vterm.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "console/screen/console_state.hpp"
#include "console/vt/cp437.hpp"
#include "console/vt/renderer.hpp"

namespace boxdot::testing {

// Where a terminal departs from libvterm, emulated in front of it.
struct TerminalQuirks {
  // false: an erase fills with the terminal's default colours, not the
  // current background (GNU screen's terminfo has no bce).
  bool backgroundErase = true;
  // DEC special graphics mapped over all of G0, as rxvt-unicode, st and
  // mlterm map more of it than xterm: in that set only the line-drawing
  // bytes show as lines, any other byte, blank included, as U+FFFD.
  bool strictDecGraphics = false;
};

// What the strict terminal shows for a byte in DEC special graphics.
inline char32_t strictDecGraphicsGlyph(char byte);

// A real terminal emulator that the renderer's bytes are replayed into.
class TestTerminal {
 public:
  TestTerminal(int rows, int columns, bool utf8, TerminalQuirks quirks = {})
      : vt_(vterm_new(rows, columns)), quirks_(quirks) {
    // The strict set's glyphs reach libvterm as UTF-8.
    vterm_set_utf8(vt_, utf8 || quirks.strictDecGraphics ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &TestTerminal::onProperty;
    callbacks_.bell = &TestTerminal::onBell;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~TestTerminal() { vterm_free(vt_); }
  TestTerminal(const TestTerminal&) = delete;
  TestTerminal& operator=(const TestTerminal&) = delete;

  void feed(std::string_view bytes) {
    if (quirks_.backgroundErase && !quirks_.strictDecGraphics) {
      vterm_input_write(vt_, bytes.data(), bytes.size());
      return;
    }
    std::string passed;
    for (char b : bytes) passed += filtered(b);
    vterm_input_write(vt_, passed.data(), passed.size());
  }
  void resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }

  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c{};
    // libvterm counts from 0, so cell 1,1 is read at 0,0. The result of the call is not checked; c
    // starts zeroed so that it is never uninitialised.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    return c;
  }
  // The glyph of a cell; never-written cells are blanks.
  char32_t glyph(int row, int column) const {
    const VTermScreenCell c = cell(row, column);
    return c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  }
  std::string rowText(int row, int columns) const {
    std::string s;
    // Keeps the low byte of each code point, so this suits ASCII text: a ╔ (U+2554) would come out
    // as T (0x54).
    for (int c = 1; c <= columns; ++c) s += static_cast<char>(glyph(row, c));
    return s;
  }
  std::pair<int, int> cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
  }

  bool cursorVisible = true;
  int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
  // Counts up over the whole life of the object; a test that wants the bells of one feed compares
  // before and after.
  int bells = 0;

 private:
  // Static because libvterm takes a plain function pointer; user is the this pointer given in the
  // constructor. Returning 1 accepts the property, also for those not recorded here.
  static int onProperty(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<TestTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape = value->number;
    return 1;
  }
  static int onBell(void* user) {
    ++static_cast<TestTerminal*>(user)->bells;
    return 1;
  }

  // The bytes libvterm gets for `b`, after the quirks: a small parser of
  // what the renderer sends (controls, ESC sequences, CSI, strings).
  std::string filtered(char b) {
    const auto byte = static_cast<unsigned char>(b);
    switch (state_) {
      case State::ground:
        if (b == '\x1b') {
          state_ = State::escape;
          sequence_ = b;
          return {};
        }
        if (quirks_.strictDecGraphics && g0Graphics_ && byte >= 0x20 && byte < 0x7F) {
          return utf8Of(strictDecGraphicsGlyph(b));
        }
        return std::string(1, b);
      case State::escape:
        sequence_ += b;
        if (b == '[') {
          state_ = State::controlSequence;
        } else if (b == ']' || b == 'P') {
          state_ = State::controlString;
        } else if (byte >= 0x20 && byte <= 0x2F) {
          state_ = State::escapeIntermediate;
        } else {
          state_ = State::ground;
          return std::exchange(sequence_, {});
        }
        return {};
      case State::escapeIntermediate:
        sequence_ += b;
        if (byte >= 0x20 && byte <= 0x2F) return {};
        state_ = State::ground;
        if (sequence_.size() == 3 && sequence_[1] == '(') {  // SCS: designate G0
          g0Graphics_ = b == '0';
          if (quirks_.strictDecGraphics) sequence_ = "\x1b(B";  // the glyphs are mapped here
        }
        return std::exchange(sequence_, {});
      case State::controlSequence:
        sequence_ += b;
        if (byte < 0x40 || byte > 0x7E) return {};
        state_ = State::ground;
        // ED, EL, ECH, ICH, IL, DL, SU, SD fill cells: without bce in the
        // default colours, so the pen is put aside around them (DECSC, DECRC).
        if (!quirks_.backgroundErase &&
            std::string_view("JKX@LMST").find(b) != std::string_view::npos) {
          return "\x1b" "7\x1b[0m" + std::exchange(sequence_, {}) + "\x1b" "8";
        }
        return std::exchange(sequence_, {});
      case State::controlString:
        sequence_ += b;
        if (b == '\a' || (b == '\\' && sequence_[sequence_.size() - 2] == '\x1b')) {
          state_ = State::ground;
          return std::exchange(sequence_, {});
        }
        return {};
    }
    return {};
  }

  static std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
  }

  enum class State { ground, escape, escapeIntermediate, controlSequence, controlString };

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  TerminalQuirks quirks_;
  State state_ = State::ground;
  std::string sequence_;
  bool g0Graphics_ = false;
};

// Indexed by PC colour number: bit 0 is blue, bit 1 green, bit 2 red, each worth 170, and bit 3
// adds 85 to all three. Colour 6 departs from this with green at 85, which makes it brown.
inline constexpr std::array<std::array<int, 3>, 16> paletteRgb{{
    {0, 0, 0},       {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
}};
// The ANSI index a terminal gives each PC colour number.
inline constexpr std::array<int, 16> ansiIndex{0, 4, 2, 6, 1, 5, 3, 7,
                                               8, 12, 10, 14, 9, 13, 11, 15};

// The default flag is tested first because libvterm sets it beside the colour's type, so a default
// colour would otherwise be printed as an ordinary index or RGB value.
inline std::string describe(const VTermColor& c, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) {
    return "default";
  }
  if (VTERM_COLOR_IS_INDEXED(&c)) return "index " + std::to_string(c.indexed.idx);
  return "rgb " + std::to_string(c.rgb.red) + "," + std::to_string(c.rgb.green) + "," +
         std::to_string(c.rgb.blue);
}

// pc must be 0 to 15, as it indexes the tables directly; terminalsOwnColour does not belong here.
// Colour 6 gives "index 3", or "rgb 170,85,0" with trueColour.
inline std::string expectedColour(int pc, const RenderOptions& options) {
  if (!options.trueColour) {
    return "index " + std::to_string(ansiIndex[static_cast<std::size_t>(pc)]);
  }
  const auto& c = paletteRgb[static_cast<std::size_t>(pc)];
  return "rgb " + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// A colour the renderer leaves to the terminal (noColour).
inline constexpr int terminalsOwnColour = -1;

// Whether a cell's colour is PC colour `pc`, as `describe` would show it.
inline bool isColour(const VTermColor& c, bool background, int pc, const RenderOptions& options) {
  const bool isDefault = background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c);
  if (pc == terminalsOwnColour) return isDefault;
  // A default colour can have the same RGB values as a palette entry, so it is refused even then:
  // the renderer must have set the colour itself.
  if (isDefault) return false;
  const auto i = static_cast<std::size_t>(pc);
  if (!options.trueColour) return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == ansiIndex[i];
  return VTERM_COLOR_IS_RGB(&c) && c.rgb.red == paletteRgb[i][0] &&
         c.rgb.green == paletteRgb[i][1] && c.rgb.blue == paletteRgb[i][2];
}

// Expects one well-formed character of one to three bytes and checks nothing. For ╔, the bytes E2
// 95 94 give 0x2000 | 0x540 | 0x14 = 0x2554.
inline char32_t decodeUtf8(std::string_view s) {
  const auto b = [&s](std::size_t i) {
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended where char is
    // signed.
    return static_cast<char32_t>(static_cast<unsigned char>(s[i]));
  };
  if (s.size() == 1) return b(0);
  if (s.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

// What libvterm shows for the bytes of the DEC special graphics set.
inline char32_t decGraphicsGlyph(char byte) {
  switch (byte) {
    case '`': return U'◆';
    case 'a': return U'▒';
    case 'f': return U'°';
    case 'g': return U'±';
    case 'j': return U'┘';
    case 'k': return U'┐';
    case 'l': return U'┌';
    case 'm': return U'└';
    case 'n': return U'┼';
    case 'q': return U'─';
    case 't': return U'├';
    case 'u': return U'┤';
    case 'v': return U'┴';
    case 'w': return U'┬';
    case 'x': return U'│';
    // These slanted signs differ from the ≤ and ≥ of codes 243 and 242; the expectation follows
    // the emulator, not the code page.
    case 'y': return U'⩽';
    case 'z': return U'⩾';
    case '{': return U'π';
    case '}': return U'£';
    case '~': return U'·';
    default: return static_cast<char32_t>(byte);
  }
}

inline char32_t strictDecGraphicsGlyph(char byte) {
  if (std::string_view("`afgjklmnqtuvwxyz{}~").find(byte) == std::string_view::npos) {
    return U'\uFFFD';
  }
  return decGraphicsGlyph(byte);
}

// Colours are PC numbers from 0 to 15, or terminalsOwnColour.
struct ExpectedCell {
  char32_t glyph;
  int foreground, background;
  bool blink;
  bool bold = false;
  bool reverse = false;
};

// Full blocks (and without UTF-8 every block) show as blanks in their
// colour: reversed without colour, or left out when black.
inline bool shownAsBlank(const Cell& cell, const RenderOptions& options) {
  const int foreground = cell.attribute & 15;
  if (!options.utf8) return cp437ToAscii(cell.code).set == AsciiGlyph::Set::solid;
  return cell.code == 219 && (cell.attribute & 128) == 0 &&
         (options.noColour || options.trueColour || foreground < 8);
}

inline ExpectedCell expectedCell(const Cell& cell, const RenderOptions& options) {
  ExpectedCell e{0, cell.attribute & 15, (cell.attribute >> 4) & 7, (cell.attribute & 128) != 0};
  if (shownAsBlank(cell, options)) {
    e.glyph = U' ';
    e.background = e.foreground;
    e.reverse = options.noColour && e.foreground != 0;
    if (options.noColour) {
      e.bold = e.foreground >= 8;
      e.foreground = e.background = terminalsOwnColour;
    }
    return e;
  }
  if (options.noColour) {
    // The terminal's colours; a bright foreground as bold.
    e.bold = e.foreground >= 8;
    e.foreground = e.background = terminalsOwnColour;
  }
  if (options.utf8) {
    e.glyph = decodeUtf8(cp437ToUtf8(cell.code));
    return e;
  }
  const AsciiGlyph g = cp437ToAscii(cell.code);
  switch (g.set) {
    case AsciiGlyph::Set::ascii: e.glyph = static_cast<char32_t>(g.byte); break;
    case AsciiGlyph::Set::decGraphics: e.glyph = decGraphicsGlyph(g.byte); break;
    case AsciiGlyph::Set::solid:
      break;  // shown as a blank, above
  }
  return e;
}

// The first cell or cursor property where the terminal differs from the grid.
inline std::string firstDifference(const TestTerminal& t, const ConsoleState& s,
                                   const RenderOptions& o) {
  for (int r = 1; r <= screenRows; ++r) {
    for (int c = 1; c <= screenColumns; ++c) {
      const ExpectedCell e = expectedCell(s.cell(r, c), o);
      const VTermScreenCell got = t.cell(r, c);
      const auto where = [r, c] {
        return "cell " + std::to_string(r) + "," + std::to_string(c) + ": ";
      };
      if (t.glyph(r, c) != e.glyph) {
        return where() + "glyph U+" + std::to_string(t.glyph(r, c)) + " instead of U+" +
               std::to_string(e.glyph);
      }
      if (!isColour(got.fg, false, e.foreground, o)) {
        return where() + "foreground " + describe(got.fg, false);
      }
      if (!isColour(got.bg, true, e.background, o)) {
        return where() + "background " + describe(got.bg, true);
      }
      if ((got.attrs.blink != 0) != e.blink) return where() + "blink";
      if ((got.attrs.bold != 0) != e.bold) return where() + "bold";
      if ((got.attrs.reverse != 0) != e.reverse) return where() + "reverse";
      // No grid cell asks for underline, so its presence means a stray attribute.
      if (got.attrs.underline) return where() + "extra attribute";
    }
  }
  if (t.cursorVisible != s.cursorVisible) return "cursor visibility";
  if (s.cursorVisible) {  // a hidden cursor may stand anywhere
    // A grid column past the last one is compared as the last, where libvterm holds its cursor
    // until the next character wraps.
    const std::pair<int, int> cursor{s.cursorRow(), std::min(s.cursorColumn(), screenColumns)};
    if (t.cursor() != cursor) {
      return "cursor at " + std::to_string(t.cursor().first) + "," +
             std::to_string(t.cursor().second);
    }
    const int shape = s.cursorShape == CursorShape::underline ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                                              : VTERM_PROP_CURSORSHAPE_BLOCK;
    if (t.cursorShape != shape) return "cursor shape " + std::to_string(t.cursorShape);
  }
  return "";
}

// The first cell of a larger terminal, outside the grid, that is not a black
// blank.
inline std::string firstDifferenceAround(const TestTerminal& t, int rows, int columns,
                                         const RenderOptions& o) {
  for (int r = 1; r <= rows; ++r) {
    // Rows beside the grid start just right of it, rows below it at column 1. A terminal no wider
    // than the grid has nothing to check beside it.
    for (int c = r <= screenRows ? screenColumns + 1 : 1; c <= columns; ++c) {
      // An unwritten cell passes as a blank, but its background must have been set to colour 0;
      // the terminal's default counts as a difference.
      if (t.glyph(r, c) != U' ' || !isColour(t.cell(r, c).bg, true, 0, o)) {
        return "cell " + std::to_string(r) + "," + std::to_string(c) + " outside the grid";
      }
    }
  }
  return "";
}

}  // namespace boxdot::testing
