// The grid-to-bytes rules in one file: they share the memory of what the
// terminal shows, and splitting them would put that memory in two places.
// The sequences themselves, which remember nothing, are control_sequences'.

#include "console/vt/renderer.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

#include "console/vt/control_sequences.hpp"
#include "console/vt/cp437.hpp"

namespace boxdot {

using namespace sequences;

namespace {

// The diff compares rows of cells as bytes.
static_assert(std::has_unique_object_representations_v<Cell>);

struct Rgb {
  int red, green, blue;
};
// The 16-colour text palette, by PC colour number.
constexpr std::array<Rgb, 16> palette{{
    {0, 0, 0},        // 0 black
    {0, 0, 170},      // 1 blue
    {0, 170, 0},      // 2 green
    {0, 170, 170},    // 3 cyan
    {170, 0, 0},      // 4 red
    {170, 0, 170},    // 5 magenta
    {170, 85, 0},     // 6 brown
    {170, 170, 170},  // 7 grey
    {85, 85, 85},     // 8 dark grey
    {85, 85, 255},    // 9 light blue
    {85, 255, 85},    // 10 light green
    {85, 255, 255},   // 11 light cyan
    {255, 85, 85},    // 12 light red
    {255, 85, 255},   // 13 light magenta
    {255, 255, 85},   // 14 yellow
    {255, 255, 255},  // 15 bright white
}};

// PC colour order (blue is bit 0) to ANSI order (red is bit 0).
constexpr std::array<int, 8> ansiOfPc{0, 4, 2, 6, 1, 5, 3, 7};

// One byte strings for the ASCII fallback, indexed by the byte.
constexpr std::array<char, 128> asciiBytes = [] {
  std::array<char, 128> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}();

// A blank that the word wrap does not break at; the message is ASCII.
constexpr char unbrokenSpace = '\x1f';
constexpr std::string_view sizeMessageFormat =
    "boxdot needs a terminal of 80 columns and 25 rows; this one has ";

// Greedy word wrap; a word longer than the width is cut.
std::vector<std::string> wrapWords(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    while (!word.empty()) {
      std::size_t needed = line.empty() ? word.size() : line.size() + 1 + word.size();
      if (needed <= width) {
        if (!line.empty()) line += ' ';
        line += word;
        word = {};
      } else if (line.empty()) {
        lines.emplace_back(word.substr(0, width));
        word.remove_prefix(width);
      } else {
        lines.push_back(std::move(line));
        line.clear();
      }
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

Renderer::Renderer(RenderOptions options) : options_(options) {}

void Renderer::invalidate() {
  cellsKnown_ = false;
  messageShown_ = false;
  cursor_.reset();
  pen_.reset();
  charset_.reset();
  cursorVisible_.reset();
  cursorShape_.reset();
}

std::string Renderer::frame(const ConsoleState& screen, int rows, int columns) {
  std::string out;
  const bool sizeKnown = rows > 0 && columns > 0;
  const std::pair<int, int> size{rows, columns};
  // A resize may reflow or clear what the terminal shows.
  if (terminalSize_ && *terminalSize_ != size) cellsKnown_ = false;
  if (sizeKnown && (rows < screenRows || columns < screenColumns)) {
    if (!messageShown_ || terminalSize_ != size) drawSizeMessage(out, rows, columns);
  } else {
    drawGrid(out, screen, rows, columns);
  }
  terminalSize_ = size;

  const std::uint64_t beeps = screen.beepCount();
  if (beeps < beepsSounded_) beepsSounded_ = beeps;  // another grid: nothing owed
  // One BEL however many beeps: a terminal rings once for a burst anyway.
  if (beeps > beepsSounded_) out += '\a';  // BEL (8.3.6)
  beepsSounded_ = beeps;
  return out;
}

std::string Renderer::enterSequence() const {
  std::string s(csi);
  s += "1;25r";  // DECSTBM: only rows 1-25 scroll, also on a taller terminal
  s += csi;
  s += "?25l";  // DECTCEM off: cursor hidden
  return s;
}

std::string Renderer::growRequest(int rows, int columns) {
  if (rows <= 0 || columns <= 0 || (rows >= screenRows && columns >= screenColumns)) return {};
  std::string s(csi);
  s += "8;";  // XTWINOPS 8: resize the text area to rows ; columns
  s += number(std::max(rows, screenRows));
  s += ';';
  s += number(std::max(columns, screenColumns));
  s += 't';
  return s;
}

std::string Renderer::leaveSequence(const ConsoleState& screen, int cursorShapeCode) const {
  std::string s(csi);
  s += "0m";  // SGR 0: attributes reset
  if (!options_.utf8) s += "\x1b(B";  // SCS: G0 back to ASCII
  s += csi;
  s += "r";  // DECSTBM: whole screen scrolls again; this homes the cursor
  if (messageShown_) {
    // Left at the size message: the shell goes on under it.
    s += cursorPosition(messageRows_ + 1, 1);
  } else {
    s += cursorPosition(screen.cursorRow(), std::min(screen.cursorColumn(), screenColumns));
  }
  s += csi;
  s += "?25h";  // DECTCEM on: cursor shown
  s += cursorShapeSequence(cursorShapeCode >= 0 && cursorShapeCode <= 6 ? cursorShapeCode : 0);
  return s;
}

Renderer::Look Renderer::lookOf(const Cell& cell) const {
  Pen pen{cell.attribute & 0x0F, (cell.attribute >> 4) & 0x07, (cell.attribute & 0x80) != 0};
  if (drawnAsBlank(cell, pen)) return blankLook(pen);
  if (options_.utf8) return {withoutColour(pen), cp437ToUtf8(cell.code), std::nullopt};
  const AsciiGlyph glyph = cp437ToAscii(cell.code);
  pen = withoutColour(pen);
  const auto byte = static_cast<unsigned char>(glyph.byte);
  std::string_view bytes(&asciiBytes[byte], 1);
  // DEC special graphics only for the lines themselves: rxvt-unicode, st and
  // mlterm map more of G0 than xterm's 0x5F-0x7E (arrows for "+,-.", a block
  // for "0", boxes for the rest), so blanks and letters go out in ASCII.
  return {pen, bytes,
          glyph.set == AsciiGlyph::Set::decGraphics ? Charset::decGraphics : Charset::ascii};
}

// A block drawn as a blank in its colour looks the same and fills its cell
// on every terminal (st's full block leaves a gap that stripes a shadow).
// With UTF-8 the full block only, where its colour can be a background
// (blinking shows only in a foreground); without it every block, as the
// fallback has no other.
bool Renderer::drawnAsBlank(const Cell& cell, const Pen& pen) const {
  if (!options_.utf8) return cp437ToAscii(cell.code).set == AsciiGlyph::Set::solid;
  constexpr std::uint8_t fullBlock = 219;
  if (cell.code != fullBlock || pen.blink) return false;
  return options_.noColour || options_.trueColour || pen.foreground < 8;
}

// The blank that stands for a block. Without colour a block shows in the
// terminal's foreground (reverse video), but a black one, a shadow, not at
// all: the terminal's own colours have no black, and a block in its
// foreground beside the frame reads as a stray mark.
Renderer::Look Renderer::blankLook(Pen pen) const {
  const std::optional<Charset> set =
      options_.utf8 ? std::nullopt : std::optional<Charset>(Charset::ascii);
  const bool black = pen.foreground == 0;
  pen.background = pen.foreground;
  pen = withoutColour(pen);
  pen.reverse = options_.noColour && !black;
  return {pen, " ", set};
}

// Without colour the bright foregrounds, which the screens use for
// emphasis, show as bold.
Renderer::Pen Renderer::withoutColour(Pen pen) const {
  if (!options_.noColour) return pen;
  return Pen{0, 0, pen.blink, pen.foreground >= 8, pen.reverse};
}

void Renderer::drawGrid(std::string& out, const ConsoleState& screen, int rows, int columns) {
  const bool full = !cellsKnown_;
  if (full) beginFullPaint(out, rows, columns);
  if (!screen.cursorVisible) hideCursor(out);
  const ConsoleState::Grid& cells = screen.cells();
  for (int row = 1; row <= screenRows; ++row) {
    const auto first = static_cast<std::size_t>((row - 1) * screenColumns);
    // Most frames change a row or two: skip the others whole.
    if (!full && std::memcmp(&shown_[first], &cells[first], screenColumns * sizeof(Cell)) == 0) {
      continue;
    }
    for (int column = 1; column <= screenColumns; ++column) {
      const std::size_t i = first + static_cast<std::size_t>(column - 1);
      if (full || shown_[i] != cells[i]) drawCell(out, {row, column}, cells[i], screen);
    }
    std::memcpy(&shown_[first], &cells[first], screenColumns * sizeof(Cell));
  }
  cellsKnown_ = true;
  messageShown_ = false;
  placeCursor(out, screen);
}

// Clears the whole terminal to black, and puts back the scroll region and
// the ASCII set, which a resize or another program may have changed.
// Without bce an erase would clear to the terminal's own colours: then the
// cells around the grid get black blanks, and the grid's own are all drawn.
void Renderer::beginFullPaint(std::string& out, int rows, int columns) {
  out += csi;
  out += "1;25r";  // DECSTBM; homes the cursor
  cursor_ = CellPosition{1, 1};
  out += "\x1b(B";  // SCS: G0 is ASCII
  charset_ = Charset::ascii;
  usePen(out, withoutColour(Pen{7, 0, false}));
  if (options_.backgroundErase) {
    out += csi;
    out += "2J";  // ED 2: erase the display in the current (black) background
    return;
  }
  for (int row = 1; row <= rows; ++row) {
    writeBlanks(out, row, row <= screenRows ? screenColumns + 1 : 1, columns);
  }
}

// Blanks in the pen in use over columns `fromColumn` to `toColumn` of `row`.
void Renderer::writeBlanks(std::string& out, int row, int fromColumn, int toColumn) {
  if (fromColumn > toColumn) return;
  out += cursorPosition(row, fromColumn);
  out.append(static_cast<std::size_t>(toColumn - fromColumn + 1), ' ');
  // After the last column a wrap may be pending: the next move is absolute.
  cursor_.reset();
}

void Renderer::drawCell(std::string& out, CellPosition at, const Cell& cell,
                        const ConsoleState& screen) {
  moveTo(out, at, screen);
  const Look look = lookOf(cell);
  useCharset(out, look.charset);
  usePen(out, look.pen);
  out += look.bytes;
  // After column 80 the terminal holds a pending wrap, or has wrapped on a
  // terminal without late wrap: never rely on either, move absolutely next.
  if (at.column < screenColumns) {
    cursor_ = CellPosition{at.row, at.column + 1};
  } else {
    cursor_.reset();
  }
}

// The cheapest way there: an absolute move, or a move down or up followed
// by one along the row, where rewriting unchanged cells of the target row
// (from the cursor, or from column 1 after CR) may beat a move. The cursor
// is known only where no wrap is pending, so relative moves are safe.
void Renderer::moveTo(std::string& out, CellPosition to, const ConsoleState& screen) {
  if (cursor_ == to) return;
  Shortest best(cursorPosition(to.row, to.column));
  if (cursor_) {
    const std::string down = verticalMove(cursor_->row, to.row);
    if (down.size() < best.size()) {
      best.consider(down + horizontalMove(cursor_->column, to.column));
      if (cursor_->column < to.column) {
        if (auto fill = rewrite(screen, to.row, cursor_->column, to.column, best.size())) {
          best.consider(down + *fill);
        }
      }
      if (to.column > 1 && cursor_->column != 1) {
        if (auto fill = rewrite(screen, to.row, 1, to.column, best.size())) {
          best.consider(down + "\r" + *fill);
        }
      }
    }
  }
  out += best.take();
  cursor_ = to;
}

// The bytes that redraw the cells of `row` from column `from` up to (not
// including) `to` as they are, in the pen and set in use; nullopt when that
// needs another pen or set, or would take `limit` bytes or more.
std::optional<std::string> Renderer::rewrite(const ConsoleState& screen, int row, int from,
                                             int to, std::size_t limit) const {
  std::string fill;
  for (int column = from; column < to; ++column) {
    const Look look = lookOf(screen.cell(row, column));
    if (look.pen != pen_ || (look.charset && look.charset != charset_)) return std::nullopt;
    fill += look.bytes;
    if (fill.size() >= limit) return std::nullopt;
  }
  return fill;
}

// A hidden cursor stays wherever drawing left it: its place matters only
// once it is shown.
void Renderer::placeCursor(std::string& out, const ConsoleState& screen) {
  if (!screen.cursorVisible) return;
  moveTo(out, {screen.cursorRow(), std::min(screen.cursorColumn(), screenColumns)}, screen);
  if (cursorShape_ != screen.cursorShape) {
    out += options_.linuxConsole ? linuxCursorShapeSequence(screen.cursorShape)
                                 : cursorShapeSequence(decscusrOf(screen.cursorShape));
    cursorShape_ = screen.cursorShape;
  }
  if (cursorVisible_ != true) {
    out += csi;
    out += "?25h";  // DECTCEM on
    cursorVisible_ = true;
  }
}

void Renderer::hideCursor(std::string& out) {
  if (cursorVisible_ == false) return;
  out += csi;
  out += "?25l";  // DECTCEM off
  cursorVisible_ = false;
}

void Renderer::drawSizeMessage(std::string& out, int rows, int columns) {
  hideCursor(out);
  usePen(out, withoutColour(Pen{7, 0, false}));
  if (options_.backgroundErase) {
    out += csi;
    out += "2J";  // ED 2
  }
  useCharset(out, Charset::ascii);
  // The size stays on one line: "80 x 24" is one word to the wrap.
  const std::string message = std::string(sizeMessageFormat) + number(columns) +
                              unbrokenSpace + "x" + unbrokenSpace + number(rows) +
                              ". Please make it larger, or press Esc to leave.";
  std::vector<std::string> lines = wrapWords(message, static_cast<std::size_t>(columns));
  for (std::string& line : lines) std::replace(line.begin(), line.end(), unbrokenSpace, ' ');
  const auto shown = std::min(lines.size(), static_cast<std::size_t>(rows));
  for (std::size_t i = 0; i < shown; ++i) {
    out += cursorPosition(static_cast<int>(i) + 1, 1);
    out += lines[i];
  }
  // Without bce, blanks in the message's colours stand for the erase.
  for (int row = 1; !options_.backgroundErase && row <= rows; ++row) {
    const auto line = static_cast<std::size_t>(row - 1);
    const int used = line < shown ? static_cast<int>(lines[line].size()) : 0;
    writeBlanks(out, row, used + 1, columns);
  }
  cursor_.reset();
  cellsKnown_ = false;
  messageShown_ = true;
  messageRows_ = static_cast<int>(shown);
}

void Renderer::usePen(std::string& out, const Pen& pen) {
  if (pen_ == pen) return;
  std::string parameters;
  auto add = [&parameters](const std::string& p) {
    if (!parameters.empty()) parameters += ';';
    parameters += p;
  };
  if (!pen_) {
    // Unknown attributes: reset them all (SGR 0), then set what the cell needs.
    add("0");
    if (!options_.noColour) {
      add(colourParameters(pen.foreground, false));
      add(colourParameters(pen.background, true));
    }
    if (pen.blink) add("5");
    if (pen.bold) add("1");
    if (pen.reverse) add("7");
  } else {
    if (pen_->foreground != pen.foreground) add(colourParameters(pen.foreground, false));
    if (pen_->background != pen.background) add(colourParameters(pen.background, true));
    if (pen_->blink != pen.blink) add(pen.blink ? "5" : "25");  // SGR 5 blink, 25 steady
    if (pen_->bold != pen.bold) add(pen.bold ? "1" : "22");  // SGR 1 bold, 22 normal
    if (pen_->reverse != pen.reverse) add(pen.reverse ? "7" : "27");  // SGR 7, 27 positive
  }
  out += csi;
  out += parameters;
  out += 'm';  // SGR (ECMA-48 8.3.117)
  pen_ = pen;
}

std::string Renderer::colourParameters(int colour, bool background) const {
  if (options_.trueColour) {
    const Rgb& c = palette[static_cast<std::size_t>(colour)];
    std::string p(background ? "48;2;" : "38;2;");
    for (const int level : {c.red, c.green, c.blue}) {
      p += number(level);
      p += ';';
    }
    p.pop_back();
    return p;
  }
  // SGR 30-37 / 40-47 for colours 0-7, the bright 90-97 / 100-107 for 8-15.
  const int ansi = ansiOfPc[static_cast<std::size_t>(colour % 8)];
  const int base = (colour < 8 ? 30 : 90) + (background ? 10 : 0);
  return number(base + ansi);
}

void Renderer::useCharset(std::string& out, std::optional<Charset> charset) {
  if (options_.utf8 || !charset || charset_ == charset) return;
  // SCS: designate G0 as DEC special graphics (ESC ( 0) or ASCII (ESC ( B).
  out += *charset == Charset::decGraphics ? "\x1b(0" : "\x1b(B";
  charset_ = charset;
}

}  // namespace boxdot
