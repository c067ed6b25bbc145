// Ellipse style B: filled in hi with horizontal spans, and a fringe one pixel
// wide outside the curve in the outer shades of style A.
#include <cstdint>

#include "ellipse/ellipse.h"
#include "ellipse/replay.h"
#include "ellipse/walk.h"
#include "video/frame_buffer.h"

using ellipse::Add16;
using ellipse::Region;
using ellipse::WalkState;

void ellipse::DrawDirectB(int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t colour) {
  const ellipse::ShadeSet shades = ellipse::ShadesOf(colour);
  if (ellipse::OpenEllipse(x, y, rx, ry, shades)) return;

  // DrawColour is hi from the opening on.
  HLine(Add16(x, -rx), Add16(x, rx), y);
  Plot4(Add16(x, -rx - 1), y, Add16(x, rx + 1), y, shades.mid);

  ellipse::WalkEllipse(
      x, y, rx, ry, shades.range,
      // Before the step's horizontal move: each row is filled to where the walk enters it.
      [](const WalkState& s) {
        HLine(s.xL, s.xR, s.yD);
        HLine(s.xL, s.xR, s.yU);
      },
      [&shades](const WalkState& s, uint8_t t, Region region) {
        const auto outer = static_cast<uint8_t>(shades.hi - t);
        if (region == Region::kSecond) {
          Plot4(s.xL, Add16(s.yD, 1), s.xR, Add16(s.yU, -1), outer);
          return;
        }
        Plot4(Add16(s.xL, -1), s.yD, Add16(s.xR, 1), s.yU, outer);
        if (region == Region::kSwitch) Plot4(s.xL, Add16(s.yD, 1), s.xR, Add16(s.yU, -1), outer);
      });
}

void DrawEllipseB(int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t colour) {
  if (!ellipse::ReplayEllipse(ellipse::Style::kB, x, y, rx, ry, colour))
    ellipse::DrawDirectB(x, y, rx, ry, colour);
}
