#pragma once
// Turns the cell grid into the bytes that make a terminal show it. Pure: it
// returns bytes and never writes them. It remembers what the terminal shows,
// so each frame sends only the difference.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "console/screen/console_state.hpp"

namespace boxdot {

struct RenderOptions {
  bool utf8 = true;         // the locale's codeset is UTF-8
  bool trueColour = false;  // COLORTERM is truecolor or 24bit
  bool linuxConsole = false;  // the Linux console: cursor shape by CSI ? Ps c, not DECSCUSR
  // The terminal's own colours throughout: a bright foreground shows as
  // bold, a solid block as a reversed blank, a black one not at all.
  bool noColour = false;
  // An erase fills with the current background (terminfo's bce); without
  // it blanks are written instead, so cleared cells keep their colours.
  bool backgroundErase = true;
};

class Renderer {
 public:
  explicit Renderer(RenderOptions options);

  // Forget what the terminal shows, so the next frame is drawn in full (it
  // first clears the whole terminal to black).
  void invalidate();

  // Bytes that make a terminal of `rows` x `columns` show `screen`: the
  // changed cells, then the cursor position (only where it is shown),
  // visibility and shape, and one BEL if any beep was asked for since the
  // last frame. A terminal smaller than 80x25 gets a message saying the
  // size needed instead; once it is large enough again the grid is
  // repainted in full, as it is after any change of size (terminals reflow
  // or clear on a resize). A size of 0 or less is taken as unknown, and the
  // grid is drawn.
  std::string frame(const ConsoleState& screen, int rows, int columns);

  // Bytes to send once when the program takes the terminal: scroll region
  // rows 1-25 (which homes the cursor) and cursor hidden; nothing cleared.
  std::string enterSequence() const;

  // Bytes that ask a terminal of `rows` x `columns` smaller than the grid
  // to grow to fit it, keeping any larger side (XTWINOPS, honoured by
  // xterm and others, ignored elsewhere); empty when it fits or its size
  // is unknown.
  static std::string growRequest(int rows, int columns);

  // Bytes that hand the terminal back: attributes reset, scroll region
  // reset, graphics set back to ASCII, cursor at the grid's cursor (a
  // pending wrap at column 81 shown at column 80; where the size message
  // shows, the row under it), shown with the DECSCUSR shape
  // `cursorShapeCode` (0 = the terminal's default). Nothing cleared.
  std::string leaveSequence(const ConsoleState& screen, int cursorShapeCode) const;

 private:
  // What the terminal draws with: colours (PC numbers), blink, and for
  // noColour bold and reverse (both colours are 0 then).
  struct Pen {
    int foreground;
    int background;  // 0-7, or 0-15 for a solid block in the ASCII fallback
    bool blink;
    bool bold = false;
    bool reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  enum class Charset { ascii, decGraphics };
  // How one cell is drawn: the pen, the bytes, and the G0 set they need.
  struct Look {
    Pen pen;
    std::string_view bytes;
    std::optional<Charset> charset;  // nullopt: UTF-8, no set switched
  };

  Look lookOf(const Cell& cell) const;
  bool drawnAsBlank(const Cell& cell, const Pen& pen) const;
  Look blankLook(Pen pen) const;
  Pen withoutColour(Pen pen) const;
  void drawGrid(std::string& out, const ConsoleState& screen, int rows, int columns);
  void drawCell(std::string& out, CellPosition at, const Cell& cell, const ConsoleState& screen);
  void drawSizeMessage(std::string& out, int rows, int columns);
  void beginFullPaint(std::string& out, int rows, int columns);
  void writeBlanks(std::string& out, int row, int fromColumn, int toColumn);
  void moveTo(std::string& out, CellPosition to, const ConsoleState& screen);
  std::optional<std::string> rewrite(const ConsoleState& screen, int row, int from, int to,
                                     std::size_t limit) const;
  void placeCursor(std::string& out, const ConsoleState& screen);
  void usePen(std::string& out, const Pen& pen);
  void useCharset(std::string& out, std::optional<Charset> charset);
  void hideCursor(std::string& out);
  std::string colourParameters(int colour, bool background) const;

  RenderOptions options_;
  ConsoleState::Grid shown_{};
  bool cellsKnown_ = false;
  bool messageShown_ = false;
  int messageRows_ = 0;  // the rows the size message took
  std::optional<std::pair<int, int>> terminalSize_;
  std::optional<CellPosition> cursor_;
  std::optional<Pen> pen_;
  std::optional<Charset> charset_;
  std::optional<bool> cursorVisible_;
  std::optional<CursorShape> cursorShape_;
  std::uint64_t beepsSounded_ = 0;
};

}  // namespace boxdot
