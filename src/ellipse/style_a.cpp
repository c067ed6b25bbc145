// Ellipse style A: a ring, the curve in hi with the pixel on either side of it
// in two shades that add up to lo + hi. The inside is not drawn.
#include <cstdint>

#include "ellipse/ellipse.h"
#include "ellipse/replay.h"
#include "ellipse/walk.h"
#include "video/frame_buffer.h"

using ellipse::Add16;
using ellipse::Region;
using ellipse::WalkState;

// Also runs when a recording is made, so the replay attempt must stay in DrawEllipseA; here it
// would make the first recording call itself.
void ellipse::DrawDirectA(int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t colour) {
  const ellipse::ShadeSet shades = ellipse::ShadesOf(colour);
  // A zero radius is fully drawn by this call; otherwise it only sets the draw colour to hi.
  if (ellipse::OpenEllipse(x, y, rx, ry, shades)) return;

  const int16_t left = Add16(x, -rx), right = Add16(x, rx);
  PutPixel(right, y, shades.hi);
  PutPixel(left, y, shades.hi);
  // Both rows are y, so each call writes its two pixels twice.
  Plot4(Add16(left, -1), y, Add16(right, 1), y, shades.mid);
  Plot4(Add16(left, 1), y, Add16(right, -1), y, shades.mid);

  ellipse::WalkEllipse(
      x, y, rx, ry, shades.range, [](const WalkState&) {},
      [&shades](const WalkState& s, uint8_t t, Region region) {
        Plot4(s.xL, s.yD, s.xR, s.yU, shades.hi);
        // Colour 1 has lo 17 and hi 31: t = 4 gives 21 inside and 27 outside.
        const auto inner = static_cast<uint8_t>(shades.lo + t);
        const auto outer = static_cast<uint8_t>(shades.hi - t);
        if (region == Region::kSecond) {
          Plot4(s.xL, Add16(s.yD, -1), s.xR, Add16(s.yU, 1), inner);
          Plot4(s.xL, Add16(s.yD, 1), s.xR, Add16(s.yU, -1), outer);
          return;
        }
        Plot4(Add16(s.xL, 1), s.yD, Add16(s.xR, -1), s.yU, inner);
        Plot4(Add16(s.xL, -1), s.yD, Add16(s.xR, 1), s.yU, outer);
        // The switch step takes outer pixels on both axes, beside the curve and above or below it.
        if (region == Region::kSwitch) Plot4(s.xL, Add16(s.yD, 1), s.xR, Add16(s.yU, -1), outer);
      });
}

void DrawEllipseA(int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t colour) {
  // False means nothing was drawn, as for colour 0 or a radius of 64.
  if (!ellipse::ReplayEllipse(ellipse::Style::kA, x, y, rx, ry, colour))
    ellipse::DrawDirectA(x, y, rx, ry, colour);
}
