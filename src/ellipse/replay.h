// Inside the ellipse renderer: a faster way to the same pixels. The final
// pixels of each style and pair of radii are recorded once from the direct
// renderer and replayed wherever the ellipse stands. Not part of its interface.
#pragma once

#include <cstdint>

namespace ellipse {

enum class Style : uint8_t { kA, kB };

// Radii below this are replayed; larger ones are drawn directly.
constexpr int16_t kReplayRadii = 64;

// On unless a measurement or a test wants every ellipse drawn directly.
extern bool ReplayEllipses;

// Draws the ellipse exactly as the direct renderer of the style would, pixel
// for pixel and with the same DrawColour left behind, and returns true; or
// draws nothing and returns false where the replay does not apply (colour 0,
// a negative or large radius, coordinates that would wrap at 16 bits).
bool ReplayEllipse(Style style, int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t colour);

}  // namespace ellipse
