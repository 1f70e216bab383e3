// The floor a sheet's PDF is measured against (bench/page_chains.sh): the
// same layout written by hand with QPDF, each dot one glyph of a small
// Type 3 font and each row one string, each placed from the one before;
// the cut marks and the map as plain paths, each word one string. The words
// are in base-14 Helvetica, or with LABEL-PDF in the TrueType face embedded
// in that PDF (the program's own), for a floor with the same face.
//   page_floor DOTS ROWS big|small [LABEL-PDF] > floor.pdf
// The layout is the program's for a file on A4 (half an inch all round).

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <iostream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

#include "page/page_layout.hpp"
#include "sheet/sheet_pattern.hpp"

namespace {

constexpr double halfInch = 36.0;
constexpr boxdot::Paper a4{{{595.2756}, {841.8898}},
                           {{halfInch}, {halfInch}, {halfInch}, {halfInch}}};

// Three decimals, as cairo writes paths, with no trailing zeros.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string written(text);
  while (written.back() == '0') written.pop_back();
  if (written.back() == '.') written.pop_back();
  return written == "-0" ? "0" : written;
}

// The label in the face's single-byte encoding (WinAnsi): "·" and "–".
std::string winAnsi(const std::string& utf8) {
  std::string text;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8.compare(i, 2, "\xc2\xb7") == 0) {
      text += '\xb7';
      i += 1;
    } else if (utf8.compare(i, 3, "\xe2\x80\x93") == 0) {
      text += '\x96';
      i += 2;
    } else {
      text += utf8[i];
    }
  }
  return text;
}

QPDFObjectHandle dotFont(QPDF& pdf, double pitch, double diameter) {
  const double r = diameter / 2.0;
  const double k = r * 4.0 / 3.0;  // two half circles, as cairo draws the disc
  std::ostringstream glyph;
  glyph << number(pitch) << " 0 " << number(-r) << ' ' << number(-r) << ' ' << number(r) << ' '
        << number(r) << " d1 " << number(r) << " 0 m " << number(r) << ' ' << number(k) << ' '
        << number(-r) << ' ' << number(k) << ' ' << number(-r) << " 0 c " << number(-r) << ' '
        << number(-k) << ' ' << number(r) << ' ' << number(-k) << ' ' << number(r) << " 0 c f";
  QPDFObjectHandle font = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 0 0] /FontMatrix [1 0 0 1 0 0]"
      " /Encoding << /Differences [46 /d] >> /FirstChar 46 /LastChar 46 /Widths [" +
      number(pitch) + "] /Resources << >> >>");
  font.replaceKey("/CharProcs", QPDFObjectHandle::newDictionary());
  font.getKey("/CharProcs").replaceKey("/d", QPDFObjectHandle::newStream(&pdf, glyph.str()));
  return pdf.makeIndirectObject(font);
}

// `source` holds the copied face until the floor is written.
// A PDF without a label (a sheet on one page) embeds no face: Helvetica
// then, unused.
QPDFObjectHandle labelFont(QPDF& pdf, QPDF& source, const char* labelPdf) {
  if (labelPdf != nullptr) {
    source.processFile(labelPdf);
    for (QPDFObjectHandle object : source.getAllObjects()) {
      if (object.isDictionary() && object.getKey("/Subtype").isNameAndEquals("/TrueType")) {
        return pdf.copyForeignObject(object);
      }
    }
  }
  return pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
}

std::string pageContents(const boxdot::PageLayout& layout, const boxdot::PageTile& tile) {
  std::ostringstream out;
  const double height = layout.height;
  // The rows: placed once, then each from the one before.
  out << "BT /D 1 Tf " << number(tile.firstDotX) << ' ' << number(height - tile.firstDotY)
      << " Td";
  const std::string row(static_cast<std::size_t>(tile.dots.count()), '.');
  for (int r = 0; r < tile.rows.count(); ++r) {
    if (r > 0) out << " 0 " << number(-layout.pitch) << " Td";
    out << " (" << row << ")Tj";
  }
  out << " ET\n";
  if (!tile.cutMarks.empty()) {
    out << "0.35 G 0.4 w";
    for (const boxdot::CutMark& mark : tile.cutMarks) {
      out << ' ' << number(mark.x1) << ' ' << number(height - mark.y1) << " m "
          << number(mark.x2) << ' ' << number(height - mark.y2) << " l";
    }
    out << " S\n";
  }
  if (tile.map) {
    const boxdot::PageMap& map = *tile.map;
    out << "0 G 0.3 w";
    for (int r = 0; r < map.down; ++r) {
      for (int c = 0; c < map.across; ++c) {
        const double x = map.left + c * map.cellWidth + boxdot::mapGap / 2.0;
        const double top = map.top + r * map.cellHeight + boxdot::mapGap / 2.0;
        const double h = map.cellHeight - boxdot::mapGap;
        out << ' ' << number(x) << ' ' << number(height - top - h) << ' '
            << number(map.cellWidth - boxdot::mapGap) << ' ' << number(h) << " re "
            << (r == map.row && c == map.column ? "B" : "S");
      }
    }
    out << '\n';
  }
  // The words as the layout places them, one string each.
  for (const boxdot::PlacedWord& word : tile.words) {
    std::string escaped;
    for (const char c : winAnsi(word.text)) {
      if (c == '(' || c == ')' || c == '\\') escaped += '\\';
      escaped += c;
    }
    const double y = height - word.y;
    out << "BT /L " << number(word.size) << " Tf ";
    if (word.turn == 0) {
      out << number(word.x) << ' ' << number(y) << " Td";
    } else {
      // Turned a quarter clockwise it reads down the page, else up it.
      out << (word.turn == 1 ? "0 -1 1 0 " : "0 1 -1 0 ") << number(word.x) << ' ' << number(y)
          << " Tm";
    }
    out << " (" << escaped << ")Tj ET\n";
  }
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::cerr << "usage: page_floor DOTS ROWS big|small [LABEL-PDF]\n";
    return 2;
  }
  const int dots = std::stoi(argv[1]);
  const int rows = std::stoi(argv[2]);
  const std::string pens = argv[3];
  const boxdot::SheetPattern& pattern =
      pens == "big" ? boxdot::bigPenPattern : boxdot::smallPenPattern;
  const boxdot::SheetGrid grid{dots, rows, &pattern,
                               "boxdot " + std::to_string(dots) + " x " + std::to_string(rows) +
                                   " " + pens + " pens"};
  const boxdot::PageLayout layout = boxdot::layOutPages(grid, a4).value();

  QPDF source;
  QPDF pdf;
  pdf.emptyPDF();
  const QPDFObjectHandle dot = dotFont(pdf, layout.pitch, layout.dot);
  const QPDFObjectHandle label = labelFont(pdf, source, argc == 5 ? argv[4] : nullptr);
  QPDFObjectHandle resources = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
  resources.getKey("/Font").replaceKey("/D", dot);
  resources.getKey("/Font").replaceKey("/L", label);
  for (const boxdot::LaidOutPage& laidOut : layout.pages) {
    std::string contents;
    for (const boxdot::PageTile& tile : laidOut.tiles) contents += pageContents(layout, tile);
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
    page.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 " + number(layout.width) + " " +
                                                         number(layout.height) + "]"));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, contents));
    pdf.addPage(pdf.makeIndirectObject(page), false);
  }
  pdf.getRoot().replaceKey("/ViewerPreferences",
                           QPDFObjectHandle::parse("<< /PrintScaling /None >>"));
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.setCompressStreams(true);
  writer.setDeterministicID(true);
  writer.write();
  const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
  std::cout.write(reinterpret_cast<const char*>(written->getBuffer()),
                  static_cast<std::streamsize>(written->getSize()));
  return 0;
}
