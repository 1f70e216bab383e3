/*
 * Reads drawn pages back as measurements by running outside tools on them and parsing what they
 * give. One path rasterises a PDF or SVG to a PNG, turns that into ink, gathers the ink into marks
 * and fits the dot-sized ones to a grid, in millimetres from the page's top left corner. The other
 * parses the tools' text output into words and glyphs with their places. A call that runs a tool
 * keeps its input and output in a scratch folder of its own, which must live until the result is
 * read. The tools are looked up on PATH, and one that fails ends the call with a runtime_error.
 */
#include "page/testing/page_readback.hpp"

#include <cairo.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <stdexcept>

namespace boxdot::testing {

namespace {

namespace fs = std::filesystem;

// A folder of its own for one read-back, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp writes the chosen name over the six X's, so it needs a string it may change; the
    // name is new each time, so tests running side by side do not share a folder.
    std::string pattern = (fs::temp_directory_path() / "boxdot-page-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~ScratchFolder() {
    // The error_code form does not throw for a file it cannot remove: this destructor also runs
    // while an exception from runTool is unwinding.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the folder a second time, or while the other still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Without bytes this only names a path for a tool to write to. With bytes, the temporary stream
  // is closed at the end of its statement, so the file is complete before any tool is started on
  // it.
  fs::path file(const std::string& name, const std::string& bytes = "") const {
    const fs::path path = path_ / name;
    if (!bytes.empty()) std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

 private:
  fs::path path_;
};

// Runs a tool (no shell) and gives back its standard output; it must succeed.
std::string runTool(const std::vector<std::string>& argv) {
  int out[2];
  // Close-on-exec keeps the pipe's own two descriptors out of the tool; the copy dup2 makes as
  // descriptor 1 does not inherit the flag and stays open.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    // _exit leaves the child without flushing the parent's copied buffers or running its exit
    // handlers. The 127 reaches the parent as a failed tool.
    if (::dup2(out[1], 1) < 0) ::_exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  // read gives 0 only once no write end is open, which is why the parent closes its own first. The
  // output is drained before waitpid: a tool with more to say than the pipe holds would otherwise
  // block while the parent waits for it.
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (errno != EINTR) {
      break;
    }
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A tool ended by a signal has no exit status and counts as failed too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(argv[0] + " failed");
  }
  return text;
}

// A PNG as ink: what is left of white once the pixel is laid on white paper.
InkImage readPng(const fs::path& path, int dpi = readBackDpi) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  // cairo hands back a surface in an error state rather than a null pointer, so the status tells,
  // and even a failed surface is destroyed.
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    throw std::runtime_error("unreadable " + path.string());
  }
  InkImage image;
  // The resolution is taken on trust from the caller, not from the PNG; it must be the one the
  // tool was given, or every millimetre measured later is off by the ratio.
  image.dpi = dpi;
  image.width = cairo_image_surface_get_width(png);
  image.height = cairo_image_surface_get_height(png);
  // Without alpha the top byte of a pixel is unused and may hold anything, so 255 is taken
  // instead.
  const bool alpha = cairo_image_surface_get_format(png) == CAIRO_FORMAT_ARGB32;
  // Rows may be padded, so they are stepped by the stride and not by the width.
  const int stride = cairo_image_surface_get_stride(png);
  const unsigned char* data = cairo_image_surface_get_data(png);
  image.ink.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t pixel = row[x];
      // Premultiplied: on white, a channel shows as itself plus the white let through.
      const unsigned a = alpha ? (pixel >> 24) : 255u;
      // One channel is enough for grey. On white it shows as green + (255 - a), so the ink is 255
      // less that, a - green: opaque black gives 255, clear gives 0, black at a = 128 gives 128.
      // The min keeps the unsigned difference from wrapping.
      const unsigned green = (pixel >> 8) & 0xffu;
      image.ink[static_cast<std::size_t>(y * image.width + x)] =
          static_cast<std::uint8_t>(a - std::min(a, green));
    }
  }
  cairo_surface_destroy(png);
  return image;
}

// The 8-connected patches of pixels at least half dark.
std::vector<InkMark> findMarks(const InkImage& image) {
  const double mmPerPixel = 25.4 / image.dpi;
  std::vector<bool> seen(image.ink.size(), false);
  std::vector<InkMark> marks;
  // A stack of its own rather than recursion, so a large patch cannot exhaust the call stack.
  std::vector<int> stack;
  for (int start = 0; start < static_cast<int>(image.ink.size()); ++start) {
    const auto at = static_cast<std::size_t>(start);
    if (seen[at] || image.ink[at] < 128) continue;
    // Marked when pushed, not when popped: a pixel reached from several neighbours would otherwise
    // be counted more than once.
    seen[at] = true;
    stack.push_back(start);
    // The pixel count is the patch's area, and the diameter given is that of a disc of equal area:
    // 79 pixels make 2 * sqrt(79 / pi), about 10 pixels.
    long count = 0;
    double sumX = 0.0, sumY = 0.0;
    // The box starts inside out, so the first pixel sets all four sides.
    int left = image.width, right = -1, top = image.height, bottom = -1;
    while (!stack.empty()) {
      const int here = stack.back();
      stack.pop_back();
      const int x = here % image.width, y = here / image.width;
      ++count;
      sumX += x;
      sumY += y;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // Checked in x and y apart, since an index past the end of a row would land at the start
          // of the next.
          if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) continue;
          const auto next = static_cast<std::size_t>(ny * image.width + nx);
          if (seen[next] || image.ink[next] < 128) continue;
          seen[next] = true;
          stack.push_back(static_cast<int>(next));
        }
      }
    }
    // Pixel centres are at half-pixel places.
    marks.push_back({(sumX / static_cast<double>(count) + 0.5) * mmPerPixel,
                     (sumY / static_cast<double>(count) + 0.5) * mmPerPixel,
                     (right - left + 1) * mmPerPixel, (bottom - top + 1) * mmPerPixel,
                     2.0 * std::sqrt(static_cast<double>(count) / std::numbers::pi) * mmPerPixel});
  }
  return marks;
}

// The tolerance is a share of the wanted value: 0.8 with a share of 0.4 takes 0.48 to 1.12.
bool near(double value, double wanted, double share) {
  return std::abs(value - wanted) <= share * wanted;
}

}  // namespace

std::vector<InkImage> rasterisePdf(const std::string& pdf) {
  const ScratchFolder folder;
  const fs::path document = folder.file("sheet.pdf", pdf);
  const std::string info = runTool({"pdfinfo", document.string()});
  const std::size_t at = info.find("Pages:");
  if (at == std::string::npos) throw std::runtime_error("pdfinfo gives no page count");
  // Six is the length of "Pages:"; stoi skips the blanks after it and stops at the first character
  // that is no digit.
  const int pages = std::stoi(info.substr(at + 6));
  std::vector<InkImage> images;
  for (int page = 1; page <= pages; ++page) {
    // Each round writes the same page.png, so it is read before the next page is drawn.
    const fs::path png = folder.file("page");
    runTool({"pdftoppm", "-r", std::to_string(readBackDpi), "-gray", "-png", "-singlefile", "-f",
             std::to_string(page), "-l", std::to_string(page), document.string(), png.string()});
    images.push_back(readPng(png.string() + ".png"));
  }
  return images;
}

InkImage rasterisePdfPage(const std::string& pdf, int page, Rasteriser rasteriser, int dpi) {
  const ScratchFolder folder;
  const fs::path document = folder.file("sheet.pdf", pdf);
  // pdftoppm names its file itself, adding ".png".
  const fs::path png = folder.file("page.png");
  const std::string number = std::to_string(page);
  if (rasteriser == Rasteriser::poppler) {
    runTool({"pdftoppm", "-r", std::to_string(dpi), "-gray", "-png", "-singlefile", "-f", number,
             "-l", number, document.string(), folder.file("page").string()});
  } else {
    // Without -dBATCH and -dNOPAUSE Ghostscript would wait for input, and runTool with it.
    runTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray",
             "-r" + std::to_string(dpi), "-dFirstPage=" + number, "-dLastPage=" + number,
             "-sOutputFile=" + png.string(), document.string()});
  }
  return readPng(png, dpi);
}

InkImage rasteriseSvg(const std::string& svg) {
  const ScratchFolder folder;
  const fs::path png = folder.file("drawing.png");
  const std::string dpi = std::to_string(readBackDpi);
  // The same resolution across and down, or round dots would read as ovals.
  runTool({"rsvg-convert", "-d", dpi, "-p", dpi, "-o", png.string(),
           folder.file("drawing.svg", svg).string()});
  return readPng(png);
}

std::string pdfPageText(const std::string& pdf, int page) {
  const ScratchFolder folder;
  return runTool({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), "-enc",
                  "UTF-8", folder.file("sheet.pdf", pdf).string(), "-"});
}

namespace {

// The five entities pdftotext writes in its XHTML.
std::string unescaped(const std::string& text) {
  // "&amp;" comes last: taken first, "&amp;lt;" would become "&lt;" and then "<", where the text
  // says "&lt;".
  static const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  std::string out = text;
  for (const auto& [entity, character] : entities) {
    for (std::size_t at = out.find(entity); at != std::string::npos;
         at = out.find(entity, at + 1)) {
      out.replace(at, std::string_view(entity).size(), character);
    }
  }
  return out;
}

}  // namespace

std::vector<ReadWord> pdfPageWords(const std::string& pdf, int page) {
  const ScratchFolder folder;
  const std::string html =
      runTool({"pdftotext", "-bbox", "-f", std::to_string(page), "-l", std::to_string(page),
               "-enc", "UTF-8", folder.file("sheet.pdf", pdf).string(), "-"});
  // Each word a line: <word xMin="..." yMin="..." xMax="..." yMax="...">text</word>
  std::vector<ReadWord> words;
  for (std::size_t at = html.find("<word "); at != std::string::npos;
       at = html.find("<word ", at + 1)) {
    ReadWord word;
    int textStart = 0;
    // %n is not counted among the four and is set only if the tag matched up to its ">", so a
    // textStart still 0 means a tag of another shape, which is skipped.
    if (std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%n",
                    &word.xMin, &word.yMin, &word.xMax, &word.yMax, &textStart) != 4 ||
        textStart == 0) {
      continue;
    }
    const std::size_t from = at + static_cast<std::size_t>(textStart);
    word.text = unescaped(html.substr(from, html.find("</word>", from) - from));
    words.push_back(std::move(word));
  }
  return words;
}

namespace {

// The value of attribute `name` in the element starting at `at`.
std::string attribute(const std::string& xml, std::size_t at, const std::string& name) {
  const std::size_t end = xml.find('>', at);
  // The leading space keeps "x" from matching the end of a longer name; a match past the element's
  // ">" belongs to a later element and counts as absent.
  const std::size_t start = xml.find(" " + name + "=\"", at);
  if (start == std::string::npos || start > end) return {};
  // Three for the space, the "=" and the opening quote.
  const std::size_t from = start + name.size() + 3;
  return xml.substr(from, xml.find('"', from) - from);
}

// A character reference "&#x5e2;" or an entity as UTF-8.
std::string characterOf(const std::string& text) {
  if (text.rfind("&#x", 0) != 0) return unescaped(text);
  // stoul stops at the ";". "&#x5e2;" gives 0x5E2, which takes two bytes: 0xC0 | 0x17 = 0xD7, then
  // 0x80 | 0x22 = 0xA2.
  const unsigned long code = std::stoul(text.substr(3), nullptr, 16);
  std::string utf8;
  if (code < 0x80) {
    utf8 += static_cast<char>(code);
  } else if (code < 0x800) {
    utf8 += static_cast<char>(0xC0 | (code >> 6));
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (code >> 12));
    utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | (code >> 18));
    utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
  }
  return utf8;
}

}  // namespace

std::vector<DrawnGlyph> pdfPageGlyphs(const std::string& pdf, int page) {
  const ScratchFolder folder;
  const std::string trace =
      runTool({"mutool", "trace", folder.file("sheet.pdf", pdf).string(), std::to_string(page)});
  std::vector<DrawnGlyph> glyphs;
  // The font stands on the span and not on its glyphs, so the last span's is carried along as the
  // tags are walked in order.
  std::string font;
  for (std::size_t at = trace.find('<'); at != std::string::npos; at = trace.find('<', at + 1)) {
    if (trace.compare(at, 6, "<span ") == 0) font = attribute(trace, at, "font");
    if (trace.compare(at, 3, "<g ") != 0) continue;
    glyphs.push_back({characterOf(attribute(trace, at, "unicode")), font,
                      std::atoi(attribute(trace, at, "glyph").c_str()),
                      std::stod(attribute(trace, at, "x")), std::stod(attribute(trace, at, "y"))});
  }
  return glyphs;
}

std::vector<DrawnGlyph> pdfPageCharacters(const std::string& pdf, int page) {
  const ScratchFolder folder;
  const std::string text = runTool(
      {"mutool", "draw", "-F", "stext", "-o", "-", folder.file("sheet.pdf", pdf).string(),
       std::to_string(page)});
  std::vector<DrawnGlyph> characters;
  for (std::size_t at = text.find("<char "); at != std::string::npos; at = text.find("<char ", at + 1)) {
    // Font and glyph number are left empty and 0 here; only the character and its place are read.
    characters.push_back({characterOf(attribute(text, at, "c")), {}, 0,
                          std::stod(attribute(text, at, "x")), std::stod(attribute(text, at, "y"))});
  }
  return characters;
}

InkImage blankedBelow(const InkImage& image, double mm) {
  InkImage kept = image;
  // Millimetres become rows at readBackDpi, so the image must have been made at that resolution. A
  // negative mm blanks the whole page, one past the bottom nothing; the size stays the same.
  const auto from = static_cast<std::size_t>(
      std::clamp(static_cast<int>(mm * readBackDpi / 25.4), 0, image.height));
  std::fill(kept.ink.begin() + static_cast<std::ptrdiff_t>(from * static_cast<std::size_t>(image.width)),
            kept.ink.end(), std::uint8_t{0});
  return kept;
}

DotReading readDots(const InkImage& image, double diameter) {
  DotReading reading;
  for (const InkMark& mark : findMarks(image)) {
    // The box is tested as well as the area, so a long thin stroke with a dot's area goes to the
    // others.
    const bool dotSized = near(mark.diameter, diameter, 0.4) && near(mark.width, diameter, 0.4) &&
                          near(mark.height, diameter, 0.4);
    (dotSized ? reading.dots : reading.others).push_back(mark);
  }
  if (reading.dots.empty()) return reading;

  // Rows: dots whose centres are within a dot's width of each other down.
  std::vector<InkMark>& dots = reading.dots;
  std::sort(dots.begin(), dots.end(),
            [](const InkMark& a, const InkMark& b) { return a.centreY < b.centreY; });
  std::vector<std::vector<InkMark>> rows;
  for (const InkMark& dot : dots) {
    // Measured from the row's topmost dot, not the previous one, so small steps cannot chain two
    // rows together. For 0.8 mm dots a new row starts more than 1.6 mm down; rows must lie farther
    // apart than that.
    if (rows.empty() || dot.centreY - rows.back().front().centreY > 2.0 * diameter) {
      rows.emplace_back();
    }
    rows.back().push_back(dot);
  }
  // Refilled row by row, left to right: on an even grid dot i is then in column i % columns and
  // row i / columns, which the fit below relies on.
  dots.clear();
  for (auto& row : rows) {
    std::sort(row.begin(), row.end(),
              [](const InkMark& a, const InkMark& b) { return a.centreX < b.centreX; });
    dots.insert(dots.end(), row.begin(), row.end());
  }
  reading.rows = static_cast<int>(rows.size());
  const std::size_t columns = rows.front().size();
  const bool even =
      std::all_of(rows.begin(), rows.end(), [&](const auto& row) { return row.size() == columns; });
  // Rows of unequal length give 0 columns, and neither a pitch across nor a distance off the grid
  // is worked out for them.
  reading.columns = even ? static_cast<int>(columns) : 0;

  const auto rowY = [](const std::vector<InkMark>& row) {
    double sum = 0.0;
    for (const InkMark& dot : row) sum += dot.centreY;
    return sum / static_cast<double>(row.size());
  };
  if (even && columns > 1) {
    double sum = 0.0;
    for (const auto& row : rows) {
      // The span divided by its gaps, one fewer than the dots: 20 dots over 95 mm give 95 / 19 = 5
      // mm. A long span makes the rounding to pixels count for little.
      sum += (row.back().centreX - row.front().centreX) / static_cast<double>(columns - 1);
    }
    reading.pitchAcross = sum / static_cast<double>(rows.size());
  }
  if (rows.size() > 1) {
    reading.pitchDown = (rowY(rows.back()) - rowY(rows.front())) / (reading.rows - 1);
  }
  const auto [left, right] =
      std::minmax_element(dots.begin(), dots.end(),
                          [](const InkMark& a, const InkMark& b) { return a.centreX < b.centreX; });
  reading.gridCentreX = (left->centreX + right->centreX) / 2.0;
  reading.gridCentreY = (rowY(rows.front()) + rowY(rows.back())) / 2.0;

  if (even) {
    // The even grid that fits best: the same pitches, the mean offset.
    double originX = 0.0, originY = 0.0;
    // Each dot, moved back by its column and row, gives its own guess at the first dot's place;
    // their mean is the origin.
    for (std::size_t i = 0; i < dots.size(); ++i) {
      originX += dots[i].centreX - static_cast<double>(i % columns) * reading.pitchAcross;
      originY += dots[i].centreY - static_cast<double>(i / columns) * reading.pitchDown;
    }
    originX /= static_cast<double>(dots.size());
    originY /= static_cast<double>(dots.size());
    for (std::size_t i = 0; i < dots.size(); ++i) {
      const double dx =
          dots[i].centreX - originX - static_cast<double>(i % columns) * reading.pitchAcross;
      const double dy =
          dots[i].centreY - originY - static_cast<double>(i / columns) * reading.pitchDown;
      // The worst dot is kept, not the mean, so one misplaced dot shows on a page of hundreds.
      reading.worstOffGrid = std::max(reading.worstOffGrid, std::hypot(dx, dy));
    }
  }
  return reading;
}

std::string pdfInJob(const std::string& job) {
  const std::size_t start = job.find("%PDF-");
  // The last "%%EOF", as a PDF saved in increments has several; the 5 added below keeps the marker
  // itself. A job lacking either marker, or with them out of order, gives an empty string.
  const std::size_t end = job.rfind("%%EOF");
  if (start == std::string::npos || end == std::string::npos || end < start) return {};
  return job.substr(start, end + 5 - start);
}

}  // namespace boxdot::testing
