// The sharp look: nearest neighbour through a 256-entry table of pixels.
// Each source row is converted once, at the output width, and stored to every
// output row that shows it; with the 4:3 correction most rows repeat.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/look/look.h"
#include "host/look/row_store.h"
#include "platform/sinks.h"

namespace host::look {

void ColoursOf(const uint8_t* dac6, PixelFormat format, uint32_t* colours) {
  for (int i = 0; i < 256; ++i) {
    // The DAC keeps 6 bits; anything above is no part of the colour.
    const uint32_t r = platform::DacTo8(static_cast<uint8_t>(dac6[3 * i] & 0x3F));
    const uint32_t g = platform::DacTo8(static_cast<uint8_t>(dac6[3 * i + 1] & 0x3F));
    const uint32_t b = platform::DacTo8(static_cast<uint8_t>(dac6[3 * i + 2] & 0x3F));
    colours[i] = format.Pack(r, g, b);
  }
}

namespace {

// One source row at the output width.
void ConvertRow(const uint8_t* in, int srcW, const uint32_t* colours, const std::vector<uint16_t>& column,
                uint32_t* row, int w) {
  if (w % srcW == 0) {
    // A whole multiple: each pixel k times, no column table.
    const int k = w / srcW;
    switch (k) {
      case 1:
        for (int x = 0; x < srcW; ++x) row[x] = colours[in[x]];
        return;
      case 2:
        for (int x = 0; x < srcW; ++x) row[2 * x] = row[2 * x + 1] = colours[in[x]];
        return;
      case 4:
        for (int x = 0; x < srcW; ++x) {
          const uint32_t c = colours[in[x]];
          row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = row[4 * x + 3] = c;
        }
        return;
      default:
        for (int x = 0; x < srcW; ++x) {
          const uint32_t c = colours[in[x]];
          for (int j = 0; j < k; ++j) row[k * x + j] = c;
        }
        return;
    }
  }
  for (int x = 0; x < w; ++x) row[x] = colours[in[column[x]]];
}

}  // namespace

void ScaleNearest(const uint8_t* indices, int srcW, int srcH, const uint32_t* colours, uint32_t* dst,
                  int pitchPixels, int w, int h) {
  if (w <= 0 || h <= 0 || srcW <= 0 || srcH <= 0) return;
  // Source column of each output column: the one under the pixel's centre.
  std::vector<uint16_t> column;
  if (w % srcW != 0) {
    column.resize(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x)
      column[x] = static_cast<uint16_t>((2 * int64_t{x} + 1) * srcW / (2 * int64_t{w}));
  }
  std::vector<uint32_t> row(static_cast<std::size_t>(w));
  int lastRow = -1;
  constexpr int kAhead = 2;  // rows, a few pages
  for (int y = 0; y < h; ++y) {
    if (y + kAhead < h) PrefetchRow(dst + static_cast<std::ptrdiff_t>(y + kAhead) * pitchPixels, w);
    const int source = static_cast<int>((2 * int64_t{y} + 1) * srcH / (2 * int64_t{h}));
    if (source != lastRow) {
      ConvertRow(indices + static_cast<std::ptrdiff_t>(source) * srcW, srcW, colours, column, row.data(), w);
      lastRow = source;
    }
    StoreRow(dst + static_cast<std::ptrdiff_t>(y) * pitchPixels, row.data(), w);
  }
  StoresDone();
}

}  // namespace host::look
