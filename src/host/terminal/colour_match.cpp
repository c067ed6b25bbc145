// Nearest terminal colours by squared RGB distance, which keeps greys grey
// and exact cube colours exact.
#include "host/terminal/colour_match.h"

namespace host {

namespace {

// Maps palette indices to RGB and RGB back to the nearest index. Nearest256 does not scan its set:
// it works out one cube colour channel by channel and one grey from the mean, then keeps the
// closer. Nearest16 compares all sixteen entries.
constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

constexpr Rgb kAnsi16[16] = {
    {0, 0, 0},     {170, 0, 0},     {0, 170, 0},    {170, 85, 0},    {0, 0, 170},   {170, 0, 170},
    {0, 170, 170}, {170, 170, 170}, {85, 85, 85},   {255, 85, 85},   {85, 255, 85}, {255, 255, 85},
    {85, 85, 255}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
};

// Left squared, since results are only compared; the largest, 3 * 255 * 255 = 195075, fits an int.
int Distance(Rgb a, Rgb b) {
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

int NearestCubeLevel(uint8_t v) {
  // Midpoints between the levels 0, 95, 135, 175, 215, 255.
  if (v < 48) return 0;
  if (v < 115) return 1;
  // From 95 up the levels are 40 apart: 180 gives 65 / 40 + 2 = 3, level 175.
  return (v - 115) / 40 + 2;
}

}  // namespace

Rgb Xterm256Colour(int index) {
  if (index < 16) return Ansi16Colour(index < 0 ? 0 : index);
  if (index < 232) {
    // Index 208 gives i = 192, digits 5, 2, 0 in base 6, so {255, 135, 0}.
    int i = index - 16;
    return {kCubeLevels[i / 36], kCubeLevels[(i / 6) % 6], kCubeLevels[i % 6]};
  }
  if (index > 255) index = 255;
  uint8_t grey = static_cast<uint8_t>(8 + 10 * (index - 232));
  return {grey, grey, grey};
}

Rgb Ansi16Colour(int index) { return kAnsi16[index & 15]; }

int Nearest256(Rgb colour) {
  int r = NearestCubeLevel(colour.r), g = NearestCubeLevel(colour.g), b = NearestCubeLevel(colour.b);
  int cube = 16 + 36 * r + 6 * g + b;
  // The grey ramp 8, 18 ... 238 against the mean.
  int mean = (colour.r + colour.g + colour.b) / 3;
  // Adding 5 rounds to the nearest step: mean 120 gives 117 / 10 = 11, grey 118.
  int step = mean < 8 ? 0 : (mean - 8 + 5) / 10;
  if (step > 23) step = 23;
  int grey = 232 + step;
  // On a tie the cube colour wins.
  return Distance(colour, Xterm256Colour(grey)) < Distance(colour, Xterm256Colour(cube)) ? grey : cube;
}

int Nearest16(Rgb colour) {
  int best = 0;
  int bestDistance = Distance(colour, kAnsi16[0]);
  for (int i = 1; i < 16; ++i) {
    int d = Distance(colour, kAnsi16[i]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace host
