// The picture in host pixels: a frame's 6-bit DAC as a table of 32-bit
// colours, and the 320 x 200 indices scaled nearest-neighbour into a block of
// 32-bit pixels. Pure; the presenter hands in SDL's pixel format and memory.
#pragma once

#include <array>
#include <cstdint>

namespace host::window {

using ColourTable = std::array<uint32_t, 256>;

// 0xFF000000 | R << 16 | G << 8 | B, each 6-bit component shown as 8 bits.
ColourTable ArgbTable(const uint8_t* dac6);

// Writes every pixel of a w x h block at dst (pitch in pixels) with the
// frame scaled to it: pixel (x, y) shows the frame pixel under its centre.
// The sharp look's scaler (host/look), for a mode 13h frame.
void ScaleNearest(const uint8_t* indices, const ColourTable& colours, uint32_t* dst, int pitchPixels, int w,
                  int h);

}  // namespace host::window
