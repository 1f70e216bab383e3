#pragma once
// A sheet as a finished document for paper, made in this one place for a
// file and for a printer that makes pages alike: laid out by the fitting
// asked for, and drawn.

#include <optional>
#include <string>
#include <variant>

#include "sheet/sheet_description.hpp"
#include "units/length.hpp"
#include "units/paper.hpp"

namespace boxdot {

enum class DocumentFormat { pdf, svg };

// What becomes of boards that do not fit one page together.
enum class BoardOverflow {
  refuse,           // the sheet is refused
  spreadOverPages,  // as many pages of as many boards as fit, at one pitch
};

// How a sheet is fitted to its paper. Each choice is a field, so that
// choices to come join these.
struct PageFitting {
  // No dot nearer the paper's edge than this, whatever margins it has.
  Points leastMargin;
  BoardOverflow boards = BoardOverflow::refuse;
  // The dots this far apart; not given, the natural pitch, closer to fit.
  std::optional<Millimetres> pitch;
  // The paper upright or turned; not given, whichever puts the sheet on
  // fewer pages, then at the larger pitch, then upright.
  std::optional<Orientation> orientation;
  // Instead of the natural pitch, the largest that fits one page.
  bool largestPitch = false;
  // The dots' diameter; not given, it grows with the pitch.
  std::optional<Millimetres> dot;
  // Each page saying what it is and how its tiles join; else bare dots.
  bool words = true;
};

// A file's pages: half an inch all round, inside what any office printer
// can print; boards spread over pages, as a printer's are.
inline constexpr PageFitting fileFitting{toPoints(Millimetres{12.7}),
                                         BoardOverflow::spreadOverPages,
                                         std::nullopt,
                                         std::nullopt,
                                         false,
                                         std::nullopt};
// A page printer's: the margins its queue gives, but never nearer the edge
// than 6 mm (a queue that claims to print to the edge may not); boards
// spread over pages, so every one of them reaches it.
inline constexpr PageFitting printerFitting{toPoints(Millimetres{6.0}),
                                            BoardOverflow::spreadOverPages,
                                            std::nullopt,
                                            std::nullopt,
                                            false,
                                            std::nullopt};

struct SheetDocument {
  DocumentFormat format = DocumentFormat::pdf;
  std::string bytes;
  // How its pages lie on the paper.
  Orientation orientation = Orientation::portrait;
};

// Why a sheet cannot go on its paper whole: nothing is drawn then.
struct SheetRefusal {
  enum class Reason {
    boardsDoNotFit,  // not all on one page where they must be, or not one
    paperTooSmall,   // not two dots of the pitch inside the margins
    noGlyph,         // a name has a character that no installed font has
  };
  Reason reason = Reason::boardsDoNotFit;
  int boardsFitting = 0;  // boards of the kind one page holds at `pitch`
  Points pitch;           // the pitch the sheet was tried at
  Points leastMargin;     // the margin it was tried with
  // With noGlyph: the name (or the title, `title`), and a line naming its
  // character.
  std::string name;
  bool title = false;
  std::string missing;
};

// The paper with each margin at least `least`.
Paper withLeastMargins(const Paper& paper, Points least);

// The sheet as a document on `paper`. A PDF: every board and score line
// of the sheet on pages of the paper as `fitting` lays them, each board
// whole on a page, or a refusal;
// a sheet alone never refused for its size, tiled over pages instead. An
// SVG: a sheet alone as one drawing of its grid, no paper; boards as the
// PDF's one page of them. A name with a character that no installed font
// has is refused before anything is drawn. Raises a Failure when cairo
// cannot draw.
std::variant<SheetDocument, SheetRefusal> makeSheetDocument(const SheetDescription& sheet,
                                                           const Paper& paper,
                                                           const PageFitting& fitting,
                                                           DocumentFormat format);

}  // namespace boxdot
