// Colour tables and the nearest-neighbour scaler. Rows that show the same
// frame row are copied, not converted again: with the 4:3 correction most
// rows repeat.
#include "host/window/picture.h"

#include <cstring>
#include <vector>

#include "platform/sinks.h"

namespace host::window {

ColourTable ArgbTable(const uint8_t* dac6) {
  ColourTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The DAC keeps 6 bits; anything above is not part of the colour.
    const uint32_t r = platform::DacTo8(static_cast<uint8_t>(dac6[3 * i] & 0x3F));
    const uint32_t g = platform::DacTo8(static_cast<uint8_t>(dac6[3 * i + 1] & 0x3F));
    const uint32_t b = platform::DacTo8(static_cast<uint8_t>(dac6[3 * i + 2] & 0x3F));
    table[i] = 0xFF000000u | r << 16 | g << 8 | b;
  }
  return table;
}

void ScaleNearest(const uint8_t* indices, const ColourTable& colours, uint32_t* dst, int pitchPixels, int w,
                  int h) {
  if (w <= 0 || h <= 0) return;
  constexpr int64_t kW = platform::kScreenWidth;
  constexpr int64_t kH = platform::kScreenHeight;
  // Source column of each target column: the one under the pixel's centre.
  std::vector<uint16_t> column(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x)
    column[x] = static_cast<uint16_t>((2 * x + 1) * kW / (2 * static_cast<int64_t>(w)));
  int lastRow = -1;
  uint32_t* previous = nullptr;
  for (int y = 0; y < h; ++y) {
    const int row = static_cast<int>((2 * y + 1) * kH / (2 * static_cast<int64_t>(h)));
    uint32_t* out = dst + static_cast<std::ptrdiff_t>(y) * pitchPixels;
    if (row == lastRow) {
      std::memcpy(out, previous, static_cast<std::size_t>(w) * sizeof(uint32_t));
    } else {
      const uint8_t* in = indices + static_cast<std::ptrdiff_t>(row) * kW;
      if (w % kW == 0) {
        // A whole multiple across (the default windows): each pixel k times.
        const int k = static_cast<int>(w / kW);
        uint32_t* o = out;
        for (int x = 0; x < kW; ++x) {
          const uint32_t c = colours[in[x]];
          for (int i = 0; i < k; ++i) *o++ = c;
        }
      } else {
        for (int x = 0; x < w; ++x) out[x] = colours[in[column[x]]];
      }
      lastRow = row;
    }
    previous = out;
  }
}

}  // namespace host::window
