// The animation loop: every frame moves, pulses, bounces and draws each
// element into the back buffer, presents it and polls the keyboard once.
// It sets up nothing: the scene, palette and back buffer come from the caller.
#include "demo/animation.h"

#include "demo/scene.h"
#include "ellipse/ellipse.h"
#include "runtime/console.h"
#include "video/frame_buffer.h"

uint8_t StyleToggle = 1;

namespace {

constexpr uint8_t kEscape = 27;
// The last column and row, each less 3.
constexpr int16_t kRightLimit = 316;
constexpr int16_t kBottomLimit = 196;
constexpr int16_t kEdgeMargin = 3;

void AdvanceElement(Element& e) {
  // The phase wraps at 256, where the tables repeat their period.
  e.phase = static_cast<uint8_t>((e.phase + 3u) & 0xFFu);
  const auto rxE = static_cast<int16_t>(e.rx + (SineTable[e.phase] >> 4));
  const auto ryE = static_cast<int16_t>(e.ry + (CosineTable[e.phase] >> 4));
  // Coordinates are 16-bit and wrap as 16-bit registers do.
  auto add = [](int16_t a, int16_t b) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b)));
  };
  e.x = add(e.x, e.dx);
  e.y = add(e.y, e.dy);
  // Inclusive across, strict up and down: an element turns one pixel earlier
  // at the sides. The fallback position is not tested again.
  if (e.x <= rxE + kEdgeMargin || e.x >= kRightLimit - rxE) {
    e.dx = static_cast<int16_t>(-e.dx);
    e.x = add(e.x, e.dx);
  }
  if (e.y < ryE + kEdgeMargin || e.y > kBottomLimit - ryE) {
    e.dy = static_cast<int16_t>(-e.dy);
    e.y = add(e.y, e.dy);
  }
  const auto colour = static_cast<uint8_t>(e.colour & 0xFFu);
  if (StyleToggle != 0) {
    DrawEllipseA(e.x, e.y, rxE, ryE, colour);
  } else {
    DrawEllipseB(e.x, e.y, rxE, ryE, colour);
  }
}

}  // namespace

void RunAnimation() {
  uint8_t LastKey = 0;  // no key read yet
  do {
    const int16_t count = ElementTable.count;
    for (int n = 1; n <= count; ++n) AdvanceElement(ElementTable[n]);
    Flip();
    ClearTarget();
    // One key per frame: an extended key's two values take two frames.
    if (rt::KeyPressed()) {
      LastKey = static_cast<uint8_t>(rt::ReadKey());
      StyleToggle = StyleToggle != 0 ? 0 : 1;
    }
  } while (LastKey != kEscape);
}

void ResetAnimation() { StyleToggle = 1; }
