// What both ellipse styles share besides the walk: the shade set of a colour
// number, the four-point plot and the degenerate forms for a zero radius.
#include <cstdint>

#include "ellipse/ellipse.h"
#include "ellipse/walk.h"
#include "platform/registers.h"
#include "runtime/system.h"
#include "video/frame_buffer.h"

namespace ellipse {

ShadeSet ShadesOf(uint8_t colour) {
  if (colour == 0) return {0, 0, 0, 0, 0};
  ShadeSet s{};
  s.lo = static_cast<uint8_t>(16u * colour + 1u);
  s.hi = static_cast<uint8_t>(s.lo + ShadeCount - 1);
  // The sums are halved before they are cut to 8 bits: colour 15 has mid 248.
  s.mid = static_cast<uint8_t>((s.lo + s.hi) / 2);
  s.corner = static_cast<uint8_t>((s.mid + s.lo) / 2);
  s.range = static_cast<uint8_t>(s.hi - s.lo);
  return s;
}

uint8_t ShadeOffset(uint8_t range, const WalkState& s) {
  const int32_t numerator = Mul32(range, Sub32(s.F, s.E));
  const int32_t divisor = Add32(s.F, s.G);
  if (divisor == 0 || (divisor == -1 && numerator == INT32_MIN)) {
    // Only radii far beyond the program's reach get here: the processor's
    // division fault, which the runtime turns into run-time error 200.
    rt::Registers regs;
    rt::Intr(0x00, regs);
    return 0;
  }
  return static_cast<uint8_t>(static_cast<uint32_t>(numerator / divisor) & 0xFFu);
}

namespace {

// A line in hi flanked by two in mid, a mid pixel capping each end, the four
// diagonal corners in corner. rx = ry = 0 takes the horizontal form: a 3 x 3 block.
void DrawDegenerate(int16_t x, int16_t y, int16_t rx, int16_t ry, const ShadeSet& shades) {
  if (rx == 0 && ry != 0) {
    const int16_t top = Add16(y, -ry), bottom = Add16(y, ry);
    VLine(x, top, bottom);
    SetDrawColour(shades.mid);
    VLine(Add16(x, 1), top, bottom);
    VLine(Add16(x, -1), top, bottom);
    PutPixel(x, Add16(bottom, 1), shades.mid);
    PutPixel(x, Add16(top, -1), shades.mid);
    Plot4(Add16(x, 1), Add16(bottom, 1), Add16(x, -1), Add16(top, -1), shades.corner);
    return;
  }
  const int16_t left = Add16(x, -rx), right = Add16(x, rx);
  HLine(left, right, y);
  SetDrawColour(shades.mid);
  HLine(left, right, Add16(y, 1));
  HLine(left, right, Add16(y, -1));
  PutPixel(Add16(left, -1), y, shades.mid);
  PutPixel(Add16(right, 1), y, shades.mid);
  Plot4(Add16(right, 1), Add16(y, 1), Add16(left, -1), Add16(y, -1), shades.corner);
}

}  // namespace

bool OpenEllipse(int16_t x, int16_t y, int16_t rx, int16_t ry, const ShadeSet& shades) {
  SetDrawColour(shades.hi);
  if (rx != 0 && ry != 0) return false;
  DrawDegenerate(x, y, rx, ry, shades);
  return true;
}

}  // namespace ellipse

void Plot4(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  PutPixel(x1, y1, colour);
  PutPixel(x1, y2, colour);
  PutPixel(x2, y2, colour);
  PutPixel(x2, y1, colour);
}
