// Tests of the frame buffer: clipping of every primitive at every edge into a
// guarded surface, clear, the back buffer's life cycle, and Flip to the screen.
#include "video/frame_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "platform/sinks.h"
#include "runtime/system.h"

namespace {

constexpr uint8_t kGuard = 0xA5;
constexpr std::size_t kSlack = 1024;

// A surface with guard bytes before and after it: a stray write shows in them.
class GuardedSurface {
 public:
  // Rounding the base up to a multiple of 16 moves it by at most 15 bytes. The 16 spare bytes
  // cover that, so at least kSlack guard bytes remain on both sides.
  GuardedSurface() : storage_(kSurfaceBytes + 2 * kSlack + 16, kGuard) {
    auto base = reinterpret_cast<uintptr_t>(storage_.data()) + kSlack;
    pixels_ = reinterpret_cast<uint8_t*>((base + 15u) & ~uintptr_t{15});
    std::fill(pixels_, pixels_ + kSurfaceBytes, uint8_t{0});
  }
  uint8_t* Pixels() { return pixels_; }

  // The surface is expected byte for byte and every guard byte is intact.
  void ExpectIs(const std::vector<uint8_t>& expected) const {
    for (std::size_t k = 0; k < storage_.size(); ++k) {
      // A signed distance, so guard bytes ahead of the surface come out negative. They must be
      // sorted out before the cast, as expected has no entry for them.
      const std::ptrdiff_t at = storage_.data() + k - pixels_;
      if (at < 0 || at >= kSurfaceBytes) {
        ASSERT_EQ(storage_[k], kGuard) << "written outside the surface at " << at;
      } else {
        const auto offset = static_cast<std::size_t>(at);
        ASSERT_EQ(storage_[k], expected[offset]) << "pixel (" << offset % 320 << ", " << offset / 320 << ")";
      }
    }
  }

 private:
  std::vector<uint8_t> storage_;
  uint8_t* pixels_;
};

// Aims DrawTarget straight at the guarded surface, so these tests need neither the machine nor
// InitFrameBuffer. The table tests draw all their cases, mark the same pixels in expected and
// compare once.
class ClippingTest : public testing::Test {
 protected:
  void SetUp() override {
    DrawTarget = surface.Pixels();
    DrawColour = 7;
  }
  static void Mark(std::vector<uint8_t>& picture, int x, int y, uint8_t colour) {
    picture[static_cast<std::size_t>(x + 320 * y)] = colour;
  }

  GuardedSurface surface;
  std::vector<uint8_t> expected = std::vector<uint8_t>(kSurfaceBytes, 0);
};

TEST_F(ClippingTest, PutPixelWritesInsideAndNothingOutside) {
  struct Case {
    int16_t x, y;
    bool inside;
  };
  // A missing check need not reach the guard bytes. (320, 0) would land on offset 320, which is
  // pixel (0, 1), and (-1, 199) on 63679, pixel (319, 198); comparing the whole picture shows
  // those. (0, 200) would hit offset 64000, the first guard byte.
  for (const Case& c :
       {Case{0, 0, true}, Case{319, 0, true}, Case{0, 199, true}, Case{319, 199, true}, Case{160, 100, true},
        Case{320, 0, false}, Case{-1, 5, false}, Case{0, 200, false}, Case{0, -1, false},
        Case{-32768, -32768, false}, Case{32767, 32767, false}, Case{-1, 199, false}, Case{319, -1, false}}) {
    PutPixel(c.x, c.y, 42);
    if (c.inside) Mark(expected, c.x, c.y, 42);
  }
  surface.ExpectIs(expected);
  EXPECT_EQ(DrawColour, 7) << "PutPixel neither uses nor changes DrawColour";
}

TEST_F(ClippingTest, PutPixelAtTheLastPixelWritesOffset63999) {
  PutPixel(319, 199, 9);
  EXPECT_EQ(surface.Pixels()[63999], 9);
}

struct SpanCase {
  int16_t a, b, c;   // HLine(a, b, c) or VLine(a, b, c)
  int from, to, at;  // the pixels expected: from..to of row (column) at; from > to: none
};

TEST_F(ClippingTest, HLineFillsTheClippedSpanInEitherOrder) {
  // Each case has a row of its own, so no span hides another's mistake. -5..0 is cut to the single
  // pixel 0, but -10..-2 must vanish: clamping both ends would leave a dot at x = 0.
  for (const SpanCase& c :
       {SpanCase{5, 10, 3, 5, 10, 3}, SpanCase{10, 5, 4, 5, 10, 4}, SpanCase{-50, 400, 0, 0, 319, 0},
        SpanCase{-5, 0, 6, 0, 0, 6}, SpanCase{319, 500, 7, 319, 319, 7}, SpanCase{0, 319, 199, 0, 319, 199},
        SpanCase{12, 12, 8, 12, 12, 8}, SpanCase{-32768, 32767, 9, 0, 319, 9},
        SpanCase{320, 400, 10, 1, 0, 0}, SpanCase{-10, -2, 11, 1, 0, 0}, SpanCase{-1, -1, 12, 1, 0, 0},
        SpanCase{0, 10, 200, 1, 0, 0}, SpanCase{0, 10, -1, 1, 0, 0}}) {
    HLine(c.a, c.b, c.c);
    for (int x = c.from; x <= c.to; ++x) Mark(expected, x, c.at, 7);
  }
  surface.ExpectIs(expected);
}

TEST_F(ClippingTest, VLineFillsTheClippedSpanInEitherOrder) {
  // Here the column comes first and the two rows follow. The first case is both reversed and too
  // long: 250..-30 becomes rows 0..199 of column 5.
  for (const SpanCase& c :
       {SpanCase{5, 250, -30, 0, 199, 5}, SpanCase{6, 3, 9, 3, 9, 6}, SpanCase{7, 9, 3, 3, 9, 7},
        SpanCase{8, 50, 50, 50, 50, 8}, SpanCase{0, -5, 0, 0, 0, 0}, SpanCase{319, 199, 250, 199, 199, 319},
        SpanCase{5, -10, -1, 1, 0, 0}, SpanCase{5, 200, 300, 1, 0, 0}, SpanCase{320, 0, 10, 1, 0, 0},
        SpanCase{-1, 0, 10, 1, 0, 0}}) {
    VLine(c.a, c.b, c.c);
    for (int y = c.from; y <= c.to; ++y) Mark(expected, c.at, y, 7);
  }
  surface.ExpectIs(expected);
}

TEST_F(ClippingTest, LinesUseDrawColour) {
  SetDrawColour(200);
  HLine(0, 1, 0);
  VLine(2, 0, 1);
  for (int x : {0, 1}) Mark(expected, x, 0, 200);
  for (int y : {0, 1}) Mark(expected, 2, y, 200);
  surface.ExpectIs(expected);
}

TEST_F(ClippingTest, ClearTargetFillsTheWholeSurfaceWithClearColour) {
  // The surface starts as zeros, so without this fill a ClearTarget that did nothing would pass
  // the first check.
  std::fill(surface.Pixels(), surface.Pixels() + kSurfaceBytes, uint8_t{0x5A});
  ClearColour = 0;
  ClearTarget();
  surface.ExpectIs(expected);
  ClearColour = 3;
  ClearTarget();
  surface.ExpectIs(std::vector<uint8_t>(kSurfaceBytes, 3));
  // SetUp sets DrawColour but not ClearColour, so the test puts the 0 back itself.
  ClearColour = 0;
}

// ---- On the machine: the screen, the heap and the display ----------------

class CountingDisplay : public platform::DisplaySink {
 public:
  void ModeChanged(uint8_t) override {}
  void FrameFinished(const platform::Frame& frame) override {
    ++frames;
    lastPixels.assign(frame.pixels, frame.pixels + kSurfaceBytes);
  }
  int frames = 0;
  std::vector<uint8_t> lastPixels;
};

class FrameBufferTest : public testing::Test {
 protected:
  void SetUp() override { PowerOn({}); }
  // The flip test's display is a local variable, already destroyed when this runs; the next
  // PowerOn must not find it attached.
  void TearDown() override { platform::AttachDisplay(nullptr); }

  static void PowerOn(const platform::MachineConfig& config) {
    platform::PowerOn(config);
    rt::ResetRuntime();
    InitFrameBuffer();
  }
  static std::vector<uint8_t> Screen() { return {ScreenSurface, ScreenSurface + kSurfaceBytes}; }
  // Reads wherever DrawTarget points at the moment of the call: the screen before
  // SelectBackBuffer(true), the back buffer after it.
  static std::vector<uint8_t> Target() { return {DrawTarget, DrawTarget + kSurfaceBytes}; }
  static void Pattern(uint8_t* surface, uint8_t seed) {
    // Keeps the low byte: seed 1 gives 1, 8, 15 and so on. Neighbouring bytes differ, and each row
    // is shifted by 192 from the one above, so a copy that slips by a byte or a row does not
    // match.
    for (std::size_t k = 0; k < kSurfaceBytes; ++k) surface[k] = static_cast<uint8_t>(k * 7 + seed);
  }
};

TEST_F(FrameBufferTest, StartsDrawingOnTheScreenWithoutABackBuffer) {
  EXPECT_EQ(ScreenSurface, platform::VideoMemory());
  EXPECT_EQ(DrawTarget, ScreenSurface);
  EXPECT_EQ(BackBuffer, nullptr);
  EXPECT_EQ(DrawColour, 15);
  EXPECT_EQ(ClearColour, 0);
}

TEST_F(FrameBufferTest, FirstBackBufferTakes65280BytesAndCopiesTheCurrentTarget) {
  Pattern(ScreenSurface, 1);
  const std::size_t freeBefore = rt::MemAvail();
  SelectBackBuffer(true);
  ASSERT_NE(BackBuffer, nullptr);
  EXPECT_EQ(DrawTarget, BackBuffer);
  // The block is 1280 bytes larger than the 64000 of the surface, so the byte just past the last
  // pixel still belongs to it.
  EXPECT_EQ(freeBefore - rt::MemAvail(), 65280u);
  EXPECT_EQ(Target(), Screen());
}

TEST_F(FrameBufferTest, ASecondSelectAllocatesNothingAndCopiesNothing) {
  SelectBackBuffer(true);
  uint8_t* const first = BackBuffer;
  const std::size_t freeAfterFirst = rt::MemAvail();
  // The screen now starts with 2 and the back buffer, after the next line, with 99. Copying again
  // would turn that 99 into 2.
  Pattern(ScreenSurface, 2);
  PutPixel(0, 0, 99);
  SelectBackBuffer(true);
  EXPECT_EQ(BackBuffer, first);
  EXPECT_EQ(DrawTarget, first);
  EXPECT_EQ(rt::MemAvail(), freeAfterFirst);
  EXPECT_EQ(BackBuffer[0], 99);
  EXPECT_NE(Target(), Screen());
}

TEST_F(FrameBufferTest, OffThenOnAgainContinuesOnWhatTheBackBufferHolds) {
  SelectBackBuffer(true);
  PutPixel(10, 10, 77);
  const std::vector<uint8_t> screenBefore = Screen();
  SelectBackBuffer(false);
  EXPECT_EQ(DrawTarget, ScreenSurface);
  EXPECT_EQ(Screen(), screenBefore) << "switching to the screen copies nothing onto it";
  // Drawn on the screen only. Had selecting again copied the screen, offset 3211 of the back
  // buffer would hold 55 and the 77 at 3210 would be lost.
  PutPixel(11, 10, 55);
  SelectBackBuffer(true);
  EXPECT_EQ(DrawTarget, BackBuffer);
  EXPECT_EQ(BackBuffer[10 + 320 * 10], 77);
  EXPECT_EQ(BackBuffer[11 + 320 * 10], 0);
}

TEST_F(FrameBufferTest, FlipCopiesTheTargetToTheScreenAndPresentsIt) {
  CountingDisplay display;
  platform::AttachDisplay(&display);
  SelectBackBuffer(true);
  Pattern(BackBuffer, 3);
  BackBuffer[kSurfaceBytes] = 0xEE;  // past the surface: not copied
  ScreenSurface[kSurfaceBytes] = 0x11;
  Flip();
  EXPECT_EQ(Screen(), Target());
  EXPECT_EQ(ScreenSurface[kSurfaceBytes], 0x11);
  EXPECT_EQ(display.frames, 1);
  EXPECT_EQ(display.lastPixels, Target());
}

TEST_F(FrameBufferTest, FlipOnTheScreenChangesNothing) {
  Pattern(ScreenSurface, 4);
  const std::vector<uint8_t> before = Screen();
  Flip();
  EXPECT_EQ(Screen(), before);
}

// The runtime ends the program from inside SelectBackBuffer; run it as a program.
std::vector<uint8_t> screenBeforeShortHeap;

void SelectWithShortHeap() {
  InitFrameBuffer();
  for (std::size_t k = 0; k < kSurfaceBytes; ++k) ScreenSurface[k] = static_cast<uint8_t>(k);
  screenBeforeShortHeap.assign(ScreenSurface, ScreenSurface + kSurfaceBytes);
  SelectBackBuffer(true);
  // If SelectBackBuffer came back, the exit code would be 1 and the test's check for 203 would
  // fail.
  rt::Halt(1);  // not reached
}

TEST_F(FrameBufferTest, AShortHeapRaisesError203AndLeavesTheTargetAlone) {
  platform::MachineConfig config;
  // One byte short of the 65280 the back buffer takes.
  config.heapBytes = 65279;
  platform::PowerOn(config);
  EXPECT_EQ(rt::RunProgram(SelectWithShortHeap), 203);
  EXPECT_NE(rt::ErrorAddress, 0u);
  // The failed allocation must leave both pointers as InitFrameBuffer set them; a DrawTarget
  // switched too early would no longer point at the screen.
  EXPECT_EQ(BackBuffer, nullptr);
  EXPECT_EQ(DrawTarget, ScreenSurface);
  EXPECT_EQ(Screen(), screenBeforeShortHeap);
}

}  // namespace
