// Colour tables and the nearest-neighbour scaler. Rows that show the same
// frame row are converted once: with the 4:3 correction most rows repeat.
#include "host/window/picture.h"

#include "host/frame_convert.h"

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/sinks.h"

namespace host::window {

ColourTable ArgbTable(const uint8_t* dac6) { return ArgbColoursOf(dac6); }

namespace {

// Copies a row into the window's memory. The X server reads that memory after
// every frame, so ordinary stores first fetch each line back from it;
// streaming stores do not, which halves the cost of a frame.
void StoreRow(uint32_t* out, const uint32_t* row, int w) {
#if defined(__SSE2__)
  int x = 0;
  while (x < w && (reinterpret_cast<std::uintptr_t>(out + x) & 15) != 0) {
    out[x] = row[x];
    ++x;
  }
  for (; x + 4 <= w; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), v);
  }
  for (; x < w; ++x) out[x] = row[x];
#else
  std::memcpy(out, row, static_cast<std::size_t>(w) * sizeof(uint32_t));
#endif
}

}  // namespace

void ScaleNearest(const uint8_t* indices, const ColourTable& colours, uint32_t* dst, int pitchPixels, int w,
                  int h) {
  if (w <= 0 || h <= 0) return;
  constexpr int64_t kW = platform::kScreenWidth;
  constexpr int64_t kH = platform::kScreenHeight;
  // Source column of each target column: the one under the pixel's centre.
  std::vector<uint16_t> column(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x)
    column[x] = static_cast<uint16_t>((2 * x + 1) * kW / (2 * static_cast<int64_t>(w)));
  // Each frame row is converted once, here, and stored to every target row
  // that shows it.
  std::vector<uint32_t> row(static_cast<std::size_t>(w));
  int lastRow = -1;
  for (int y = 0; y < h; ++y) {
    const int source = static_cast<int>((2 * y + 1) * kH / (2 * static_cast<int64_t>(h)));
    if (source != lastRow) {
      const uint8_t* in = indices + static_cast<std::ptrdiff_t>(source) * kW;
      if (w == 2 * kW) {
        // The default window on most desktops: each pixel twice.
        for (int x = 0; x < kW; ++x) row[2 * x] = row[2 * x + 1] = colours[in[x]];
      } else {
        for (int x = 0; x < w; ++x) row[x] = colours[in[column[x]]];
      }
      lastRow = source;
    }
    StoreRow(dst + static_cast<std::ptrdiff_t>(y) * pitchPixels, row.data(), w);
  }
#if defined(__SSE2__)
  _mm_sfence();  // the streamed rows are in memory before the server is told
#endif
}

}  // namespace host::window
