// The benchmarks' shared set-up: surfaces, the machine ready for the
// animation loop, one frame of it, and the count of the renderer's writes.
#include "bench_support.h"

#include "demo/animation.h"
#include "demo/scene.h"
#include "ellipse/replay.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "runtime/console.h"
#include "runtime/system.h"
#include "video/frame_buffer.h"

namespace bench {

namespace {
constexpr std::size_t kSlack = 4096;
constexpr uint16_t kEscWord = 0x011B;
}  // namespace

Surface::Surface(uint8_t fill) : storage_(kSurfaceBytes + 2 * kSlack, fill) {
  auto base = reinterpret_cast<uintptr_t>(storage_.data()) + kSlack;
  pixels_ = reinterpret_cast<uint8_t*>((base + 63u) & ~uintptr_t{63});
}

void StartScene(bool styleA) {
  platform::AttachDisplay(nullptr);  // no display: a frame ends at the copy
  platform::PowerOn(platform::MachineConfig{});
  rt::ResetRuntime();
  rt::InitConsole();
  InitFrameBuffer();
  SelectBackBuffer(true);
  ClearTarget();
  ElementTable = {};
  SetUpScene();
  StyleToggle = styleA ? 1 : 0;
}

void AnimateOneFrame(bool styleA) {
  // The loop flips the style when it reads the ESC; the next frame sets it back.
  StyleToggle = styleA ? 1 : 0;
  platform::TheKeyboard().Push(kEscWord);
  RunAnimation();
}

uint64_t PixelWritesPerFrame(bool styleA) {
  static uint64_t perFrame[2] = {0, 0};
  uint64_t& cached = perFrame[styleA ? 1 : 0];
  if (cached != 0) return cached;
  StartScene(styleA);
  uint64_t writes = 0;
  // The renderer's own writes: every ellipse drawn step by step.
  ellipse::ReplayEllipses = false;
  PixelWriteTally = &writes;
  for (int frame = 0; frame < kCountedFrames; ++frame) AnimateOneFrame(styleA);
  PixelWriteTally = nullptr;
  ellipse::ReplayEllipses = true;
  cached = writes / kCountedFrames;
  return cached;
}

}  // namespace bench
