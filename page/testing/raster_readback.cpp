/*
 * Decodes a PWG raster held in a string into ink images at readBackDpi. libcups pulls the bytes
 * through readRaster, which moves a RasterSource along the string, while pwgRasterPages takes each
 * page's header and then its lines, averaging square blocks of grey pixels into one. Reading ends
 * at the first page that is incomplete or in another format, and the pages before it are returned.
 */
#include "page/testing/raster_readback.hpp"

#include <cups/raster.h>
#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace boxdot::testing {

namespace {

// Reads a raster from memory for libcups.
struct RasterSource {
  const std::string& bytes;
  std::size_t at = 0;
};

// Gives fewer bytes than wanted near the end and 0 at it, which tells libcups the data is over.
// `at` never passes the size, so the subtraction cannot wrap.
ssize_t readRaster(void* context, unsigned char* buffer, size_t wanted) {
  RasterSource& source = *static_cast<RasterSource*>(context);
  const std::size_t count = std::min(wanted, source.bytes.size() - source.at);
  std::memcpy(buffer, source.bytes.data() + source.at, count);
  source.at += count;
  return static_cast<ssize_t>(count);
}

}  // namespace

std::vector<InkImage> pwgRasterPages(const std::string& raster) {
  if (raster.rfind("RaS2", 0) != 0) return {};
  RasterSource source{raster};
  cups_raster_t* stream = cupsRasterOpenIO(readRaster, &source, CUPS_RASTER_READ);
  std::vector<InkImage> pages;
  cups_page_header2_t header;
  while (stream != nullptr && cupsRasterReadHeader2(stream, &header) != 0) {
    // Grey, 8 bits, at a whole multiple of the read-back resolution: that
    // many pixels each way become one.
    const int step = static_cast<int>(header.HWResolution[0]) / readBackDpi;
    // 600 dpi gives a step of 2. 150 dpi gives 0 and is refused before anything is divided by it;
    // 400 dpi gives 1 but leaves a remainder of 100.
    if (header.cupsBitsPerPixel != 8 || step < 1 || header.HWResolution[1] != header.HWResolution[0] ||
        static_cast<int>(header.HWResolution[0]) % readBackDpi != 0) {
      break;
    }
    InkImage page;
    page.width = static_cast<int>(header.cupsWidth) / step;
    page.height = static_cast<int>(header.cupsHeight) / step;
    page.ink.assign(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height), 0);
    std::vector<unsigned char> line(header.cupsBytesPerLine);
    std::vector<int> sum(static_cast<std::size_t>(page.width), 0);
    bool whole = true;
    for (unsigned y = 0; whole && y < header.cupsHeight; ++y) {
      whole = cupsRasterReadPixels(stream, line.data(), header.cupsBytesPerLine) != 0;
      if (!whole) break;
      const int row = static_cast<int>(y) / step;
      // Lines left over below the last whole row are still read, so that the stream stands at the
      // next page's header.
      if (row >= page.height) continue;
      for (int x = 0; x < page.width * step; ++x) {
        // Grey: 0 is black.
        sum[static_cast<std::size_t>(x / step)] += 255 - line[static_cast<std::size_t>(x)];
      }
      // The block's last line is in, so its mean is stored and the sums start again: at step 2,
      // two black and two white pixels sum to 510 and give 127.
      if (static_cast<int>(y) % step == step - 1) {
        for (int x = 0; x < page.width; ++x) {
          page.ink[static_cast<std::size_t>(row * page.width + x)] =
              static_cast<std::uint8_t>(sum[static_cast<std::size_t>(x)] / (step * step));
          sum[static_cast<std::size_t>(x)] = 0;
        }
      }
    }
    if (!whole) break;  // still arriving
    pages.push_back(std::move(page));
  }
  if (stream != nullptr) cupsRasterClose(stream);
  return pages;
}

}  // namespace boxdot::testing
