// The scene: the table of elements, filled with the same 100 random ellipses
// on every run, and the sine and cosine tables of their pulse. The loop that
// moves them is animation.cpp.
#include "demo/scene.h"

#include <algorithm>

#include "runtime/system.h"

ElementTableType ElementTable;
uint8_t SineTable[256];
uint8_t CosineTable[256];

namespace {

constexpr int kSceneElements = 100;
constexpr int16_t kBaseRadius = 5;

}  // namespace

void AddElement(int16_t x, int16_t y, int16_t rx, int16_t ry, int16_t dx, int16_t dy, uint8_t phase,
                uint16_t colour) {
  // The table never grows: an element beyond its 100 slots is dropped rather
  // than written past the end.
  if (ElementTable.count >= kElementCapacity) return;
  ++ElementTable.count;
  Element& e = ElementTable[ElementTable.count];
  e.x = x;
  e.y = y;
  e.rx = rx;
  e.ry = ry;
  e.dx = dx;
  e.dy = dy;
  e.colour = colour;
  e.phase = phase;
}

void SetUpScene() {
  ElementTable.count = 0;
  for (int n = 0; n < kSceneElements; ++n) {
    // The first draw only advances the generator; without it every element
    // of the scene would differ.
    rt::Random(14);
    // One generator, one sequence: the draws go in exactly this order.
    const auto x = static_cast<int16_t>(rt::Random(285) + 17);
    const auto y = static_cast<int16_t>(rt::Random(173) + 13);
    const auto dx = static_cast<int16_t>(rt::Random(5) - 2);
    const auto dy = static_cast<int16_t>(rt::Random(5) - 2);
    const auto phase = static_cast<uint8_t>(rt::Random(256));
    const auto colour = static_cast<uint16_t>(rt::Random(15) + 1);
    AddElement(x, y, kBaseRadius, kBaseRadius, dx, dy, phase, colour);
  }
  for (int i = 0; i < 256; ++i) {
    const long double angle = (static_cast<long double>(i) * rt::Pi) / 128.0L;
    SineTable[i] = static_cast<uint8_t>(rt::Round(rt::Sin(angle) * 127.0L) + 127);
    CosineTable[i] = static_cast<uint8_t>(rt::Round(rt::Cos(angle) * 127.0L) + 127);
  }
}

void ResetScene() {
  ElementTable = {};
  std::fill(std::begin(SineTable), std::end(SineTable), 0);
  std::fill(std::begin(CosineTable), std::end(CosineTable), 0);
}
