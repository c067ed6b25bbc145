// The 320 x 200 drawing target, its clipped primitives, clear and present.
// Mode switching is not here: that is the video BIOS module's.
#include "video/frame_buffer.h"

#include <cstddef>
#include <cstdint>

#include "platform/machine.h"
#include "runtime/system.h"
#include "video/block.h"

uint8_t* ScreenSurface = nullptr;
uint8_t* BackBuffer = nullptr;
uint8_t* DrawTarget = nullptr;
uint8_t DrawColour = 15;
uint8_t ClearColour = 0;
uint64_t* PixelWriteTally = nullptr;

namespace {

constexpr uint16_t kSurfaceDwords = kSurfaceBytes / 4;
constexpr int16_t kMaxX = kSurfaceWidth - 1;
constexpr int16_t kMaxY = kSurfaceHeight - 1;

// Every pixel address costs one multiplication by 320.
uint8_t* PixelAt(int16_t x, int16_t y) {
  return DrawTarget + static_cast<std::size_t>(x) +
         static_cast<std::size_t>(kSurfaceWidth) * static_cast<std::size_t>(y);
}

// The caller has clipped: 0 <= xFrom <= xTo <= 319, 0 <= y <= 199.
void HSpan(int16_t xFrom, int16_t xTo, int16_t y) {
  const auto count = static_cast<uint16_t>(xTo - xFrom + 1);
  if (PixelWriteTally != nullptr) *PixelWriteTally += count;
  FillBytes(PixelAt(xFrom, y), count, DrawColour);
}

// The caller has clipped x and both rows; yFrom > yTo writes nothing.
void VSpan(int16_t x, int16_t yFrom, int16_t yTo) {
  if (yFrom > yTo) return;
  if (PixelWriteTally != nullptr) *PixelWriteTally += static_cast<uint64_t>(yTo - yFrom + 1);
  // One row down is 320 bytes on; the colour is read once, not after every store.
  const uint8_t colour = DrawColour;
  uint8_t* const target = DrawTarget;
  std::size_t offset = static_cast<std::size_t>(PixelAt(x, yFrom) - target);
  for (int16_t y = yFrom; y <= yTo; ++y, offset += kSurfaceWidth) target[offset] = colour;
}

}  // namespace

void InitFrameBuffer() {
  ScreenSurface = platform::VideoMemory();
  DrawTarget = ScreenSurface;
  // At start-up these hold their initial values already; setting them again
  // lets a machine that was powered on afresh start from a clean module.
  BackBuffer = nullptr;
  DrawColour = 15;
  ClearColour = 0;
}

void ResetFrameBuffer() {
  ScreenSurface = nullptr;
  BackBuffer = nullptr;
  DrawTarget = nullptr;
  DrawColour = 15;
  ClearColour = 0;
  PixelWriteTally = nullptr;
}

void SelectBackBuffer(bool on) {
  if (!on) {
    DrawTarget = ScreenSurface;
    return;
  }
  if (BackBuffer == nullptr) {
    // A short heap ends the program here (run-time error 203), before anything is written.
    auto* block = static_cast<uint8_t*>(rt::GetMem(kBackBufferBytes));
    BackBuffer = block;
    MoveDwords(DrawTarget, BackBuffer, kSurfaceDwords);
  }
  DrawTarget = BackBuffer;
}

void Flip() {
  MoveDwords(DrawTarget, ScreenSurface, kSurfaceDwords);
  platform::PresentFrame();  // the display takes the finished frame
}

void ClearTarget() { FillBytes(DrawTarget, kSurfaceBytes, ClearColour); }

void SetDrawColour(uint8_t colour) { DrawColour = colour; }

void PutPixel(int16_t x, int16_t y, uint8_t colour) {
  if (x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY) {
    if (PixelWriteTally != nullptr) ++*PixelWriteTally;
    *PixelAt(x, y) = colour;
  }
}

void HLine(int16_t x1, int16_t x2, int16_t y) {
  if (y < 0 || y > kMaxY) return;
  int16_t lo = x1 < x2 ? x1 : x2;
  int16_t hi = x1 < x2 ? x2 : x1;
  if (lo > kMaxX || hi < 0) return;  // wholly right or wholly left of the surface
  if (lo < 0) lo = 0;
  if (hi > kMaxX) hi = kMaxX;
  HSpan(lo, hi, y);
}

void VLine(int16_t x, int16_t y1, int16_t y2) {
  if (x < 0 || x > kMaxX) return;
  int16_t lo = y1 < y2 ? y1 : y2;
  int16_t hi = y1 < y2 ? y2 : y1;
  if (lo < 0) lo = 0;
  if (hi > kMaxY) hi = kMaxY;
  VSpan(x, lo, hi);  // wholly above or below leaves lo > hi
}
