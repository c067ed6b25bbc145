// A finished frame's indices as 32-bit ARGB pixels through a 256-entry table
// built from its 6-bit DAC: what a window uploads. Not a scaler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/sinks.h"

namespace host {

using ArgbColours = std::array<uint32_t, 256>;

// 0xFF000000 | R << 16 | G << 8 | B, each 6-bit component shown as 8 bits.
inline ArgbColours ArgbColoursOf(const uint8_t* dac6) {
  ArgbColours colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // The DAC keeps 6 bits; anything above is not part of the colour.
    const uint32_t r = platform::DacTo8(static_cast<uint8_t>(dac6[3 * i] & 0x3F));
    const uint32_t g = platform::DacTo8(static_cast<uint8_t>(dac6[3 * i + 1] & 0x3F));
    const uint32_t b = platform::DacTo8(static_cast<uint8_t>(dac6[3 * i + 2] & 0x3F));
    colours[i] = 0xFF000000u | r << 16 | g << 8 | b;
  }
  return colours;
}

// All 320 x 200 pixels into rows pitchBytes apart (a locked texture's pitch).
inline void IndicesToArgb(const uint8_t* indices, const ArgbColours& colours, uint8_t* out,
                          std::ptrdiff_t pitchBytes) {
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out + y * pitchBytes);
    const uint8_t* in = indices + y * platform::kScreenWidth;
    for (int x = 0; x < platform::kScreenWidth; ++x) row[x] = colours[in[x]];
  }
}

}  // namespace host
