// Inside the ellipse renderer: the shade set, the degenerate forms and the one
// integer walk along the curve that both styles share. Not part of its interface.
#pragma once

#include <cstdint>

namespace ellipse {

// 16-bit coordinates wrap as the original's did.
constexpr int16_t Add16(int16_t a, int b) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b)));
}
// 32-bit error terms wrap too; only radii far beyond the program's reach get there.
constexpr int32_t Add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t Sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t Mul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// All shades are palette indices, modulo 256.
struct ShadeSet {
  uint8_t lo, hi, mid, corner, range;
};
ShadeSet ShadesOf(uint8_t colour);

// The opening shared by both styles: shades, DrawColour := hi, and for a zero
// radius the degenerate form. True when the degenerate form was drawn.
bool OpenEllipse(int16_t x, int16_t y, int16_t rx, int16_t ry, const ShadeSet& shades);

// The styles drawn step by step, as DrawEllipseA and DrawEllipseB are defined;
// those two replay what these drew before where they can.
void DrawDirectA(int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t colour);
void DrawDirectB(int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t colour);

// How a step's plots stand to the region switch.
enum class Region : uint8_t {
  kFirst,   // the curve is steeper than 45 degrees
  kSwitch,  // the first step with F < G: first-region plots, then the switch
  kSecond,  // flatter than 45 degrees
};

struct WalkState {
  int16_t i, j;    // offsets of the current curve point from the centre
  int16_t xL, xR;  // x - i, x + i
  int16_t yD, yU;  // y + j, y - j
  int32_t A2, B2, E, F, G;
};

// The shade offset: (range * (F - E)) div (F + G), truncated toward zero, low 8 bits.
uint8_t ShadeOffset(uint8_t range, const WalkState& s);

// Walks one quadrant of the curve from (rx, 0) to i = 0. onVerticalMove(s) runs
// right after each vertical move, before the step's horizontal move;
// onStep(s, t, region) runs once per step, after both moves.
template <typename OnVerticalMove, typename OnStep>
void WalkEllipse(int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t range, OnVerticalMove&& onVerticalMove,
                 OnStep&& onStep) {
  const int32_t rx32 = rx, ry32 = ry;
  const int32_t ry2 = Mul32(ry32, ry32);
  WalkState s{rx,
              0,
              Add16(x, -rx),
              Add16(x, rx),
              y,
              y,
              Mul32(2, Mul32(rx32, rx32)),
              Mul32(2, ry2),
              Mul32(rx32, ry2),
              Mul32(Mul32(2, rx32), ry2),
              0};
  bool secondRegion = false;
  while (s.i > 0) {
    if (s.E > 0) {
      s.j = Add16(s.j, 1);
      s.yD = Add16(s.yD, 1);
      s.yU = Add16(s.yU, -1);
      s.G = Add32(s.G, s.A2);
      s.E = Sub32(s.E, s.G);
      onVerticalMove(static_cast<const WalkState&>(s));
    }
    if (s.E <= 0) {
      s.i = Add16(s.i, -1);
      s.xL = Add16(s.xL, 1);
      s.xR = Add16(s.xR, -1);
      s.F = Sub32(s.F, s.B2);
      s.E = Add32(s.E, s.F);
    }
    const uint8_t t = ShadeOffset(range, s);
    // The switch test is made after the first-region plots; they change no term.
    const Region region = secondRegion ? Region::kSecond : (s.F < s.G ? Region::kSwitch : Region::kFirst);
    onStep(static_cast<const WalkState&>(s), t, region);
    if (region == Region::kSwitch) secondRegion = true;
  }
}

}  // namespace ellipse
