// Tests of the write tally the benchmarks count the renderer's stores with:
// each primitive adds exactly the bytes it stores after clipping, and nothing
// is counted while no tally is attached.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "video/frame_buffer.h"

namespace {

struct TallyCase {
  std::string what;
  std::function<void()> draw;
  uint64_t stored;
};

class PixelWriteTallyTest : public testing::Test {
 protected:
  void SetUp() override {
    DrawTarget = surface.data();
    DrawColour = 9;
  }
  void TearDown() override { ResetFrameBuffer(); }  // nothing left pointing at the surface
  std::vector<uint8_t> surface = std::vector<uint8_t>(kSurfaceBytes);
};

TEST_F(PixelWriteTallyTest, EachPrimitiveAddsTheBytesItStoresAfterClipping) {
  const std::vector<TallyCase> cases = {
      {"PutPixel inside", [] { PutPixel(319, 199, 1); }, 1},
      {"PutPixel right of the surface", [] { PutPixel(320, 0, 1); }, 0},
      {"PutPixel above the surface", [] { PutPixel(0, -1, 1); }, 0},
      {"HLine inside, endpoints reversed", [] { HLine(10, 5, 3); }, 6},
      {"HLine across both edges", [] { HLine(-50, 400, 0); }, 320},
      {"HLine ending at the left edge", [] { HLine(-5, 0, 7); }, 1},
      {"HLine wholly left", [] { HLine(-10, -2, 7); }, 0},
      {"HLine below the surface", [] { HLine(0, 10, 200); }, 0},
      {"VLine inside", [] { VLine(4, 20, 29); }, 10},
      {"VLine across both edges", [] { VLine(5, 250, -30); }, 200},
      {"VLine wholly above", [] { VLine(5, -10, -1); }, 0},
      {"VLine right of the surface", [] { VLine(320, 0, 10); }, 0},
  };
  for (const TallyCase& c : cases) {
    uint64_t tally = 0;
    PixelWriteTally = &tally;
    c.draw();
    EXPECT_EQ(tally, c.stored) << c.what;
  }
}

TEST_F(PixelWriteTallyTest, AddsToWhatTheTallyHeldAndCountsNothingOnceDetached) {
  uint64_t tally = 100;
  PixelWriteTally = &tally;
  HLine(0, 9, 0);
  PutPixel(1, 1, 2);
  EXPECT_EQ(tally, 111u);
  PixelWriteTally = nullptr;
  HLine(0, 9, 0);
  VLine(0, 0, 9);
  EXPECT_EQ(tally, 111u);
  EXPECT_EQ(surface[0], 9);  // still drawn
}

}  // namespace
