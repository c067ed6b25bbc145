// Tests of the replay of recorded ellipses against the direct renderer: the
// same pixels and the same DrawColour over random and edge positions, radii
// and colours in both styles, clipped and off the surface; and where the
// replay declines, it draws nothing.
#include "ellipse/replay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "ellipse/ellipse.h"
#include "ellipse/walk.h"
#include "ellipse_test_support.h"
#include "video/frame_buffer.h"

namespace {

using ellipse::Style;
using ellipse_test::GuardedSurface;

// The 16-bit fields also hold centres far off the surface, up to the extremes 32767 and -32768
// among the declined cases.
struct Case {
  int16_t x, y, rx, ry;
  uint8_t colour;
};

// Draws the reference picture into whatever DrawTarget points at, so callers set that global
// first.
void Direct(Style style, const Case& c) {
  if (style == Style::kA) {
    ellipse::DrawDirectA(c.x, c.y, c.rx, c.ry, c.colour);
  } else {
    ellipse::DrawDirectB(c.x, c.y, c.rx, c.ry, c.colour);
  }
}

// A background of noise, so that a missing or extra write shows.
void FillNoise(GuardedSurface& surface, uint32_t seed) {
  // Equal seeds give equal noise, which lets ExpectSameAsDirect start two surfaces with the same
  // bytes.
  std::mt19937 noise(seed);
  for (int k = 0; k < kSurfaceBytes; ++k) surface.Pixels()[k] = static_cast<uint8_t>(noise());
}

// Radii 0 to the first the replay leaves to the direct renderer, centres from
// well off the surface to well past it, every colour.
std::vector<Case> RandomCases(uint32_t seed, int count) {
  std::mt19937 random(seed);
  // Both bounds are inclusive, so a radius can come out as kReplayRadii itself, which the replay
  // declines.
  auto in = [&random](int lo, int hi) {
    return static_cast<int16_t>(std::uniform_int_distribution<int>(lo, hi)(random));
  };
  std::vector<Case> cases;
  for (int k = 0; k < count; ++k) {
    cases.push_back({in(-90, 410), in(-90, 290), in(0, ellipse::kReplayRadii), in(0, ellipse::kReplayRadii),
                     static_cast<uint8_t>(in(0, 255))});
  }
  return cases;
}

// Centres on, just inside and just outside every edge and corner for the radii.
std::vector<Case> EdgeCases() {
  std::vector<Case> cases;
  uint8_t colour = 1;
  for (int16_t rx : std::vector<int16_t>{0, 1, 5, 12, 20, 63}) {
    for (int16_t ry : std::vector<int16_t>{0, 1, 5, 20, 63}) {
      // The figures reach one pixel past the radius. For rx = 5, x = 6 puts the leftmost pixel in
      // column 0 and x = 5 cuts one column off; x = -6 and x = 325 leave one column visible, x =
      // -7 and x = 326 none.
      std::vector<int> xs = {0,        319,     rx,      rx + 1,   rx + 2,   318 - rx, 319 - rx,
                             320 - rx, -rx - 1, -rx - 2, 320 + rx, 321 + rx, 160};
      std::vector<int> ys = {0,        199,     ry,      ry + 1,   ry + 2,   198 - ry, 199 - ry,
                             200 - ry, -ry - 1, -ry - 2, 200 + ry, 201 + ry, 100};
      for (int x : xs)
        for (int y : ys) {
          cases.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), rx, ry, colour});
          // Runs from 1 to 255 and back to 1. Colour 0 is left out because the replay declines it,
          // which would compare the direct renderer with itself.
          colour = static_cast<uint8_t>(colour % 255 + 1);
        }
    }
  }
  return cases;
}

class ReplayTest : public testing::TestWithParam<Style> {
 protected:
  // ReplayEllipses is a global that two of the tests leave false, so the renderer is reset after
  // each test.
  void TearDown() override { ResetEllipseRenderer(); }

  // Every case drawn both ways, one after another on the same noisy surfaces.
  void ExpectSameAsDirect(const std::vector<Case>& cases, uint32_t seed) {
    // Both surfaces carry over from case to case, so later ellipses also land on earlier ones.
    GuardedSurface direct, replayed;
    FillNoise(direct, seed);
    FillNoise(replayed, seed);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "ellipse at (" << c.x << ", " << c.y << ") radii " << c.rx << ", "
                                      << c.ry << " colour " << int{c.colour});
      DrawTarget = direct.Pixels();
      // Both draws start from the same value, so what one leaves behind cannot pass for the result
      // of the other.
      DrawColour = 7;
      Direct(GetParam(), c);
      const uint8_t directColour = DrawColour;
      DrawTarget = replayed.Pixels();
      DrawColour = 7;
      // A decline is no failure here: the direct renderer steps in to keep the two surfaces equal
      // for the next case.
      if (!ellipse::ReplayEllipse(GetParam(), c.x, c.y, c.rx, c.ry, c.colour)) Direct(GetParam(), c);
      ASSERT_EQ(DrawColour, directColour);
      if (std::memcmp(replayed.Pixels(), direct.Pixels(), kSurfaceBytes) != 0) {
        // A difference is known to exist, so the search needs no bound. Offset 16060 is reported
        // as pixel (60, 50).
        int k = 0;
        while (replayed.Pixels()[k] == direct.Pixels()[k]) ++k;
        FAIL() << "pixel (" << k % 320 << ", " << k / 320 << ") is " << int{replayed.Pixels()[k]}
               << ", directly " << int{direct.Pixels()[k]};
      }
    }
    EXPECT_TRUE(replayed.GuardsIntact()) << "written outside the surface";
  }
};

TEST_P(ReplayTest, RandomEllipsesOnAndOffTheSurfaceLeaveThePixelsOfTheDirectRenderer) {
  ExpectSameAsDirect(RandomCases(GetParam() == Style::kA ? 1u : 2u, 3000), 11);
}

TEST_P(ReplayTest, EllipsesAtEveryEdgeAndCornerLeaveThePixelsOfTheDirectRenderer) {
  ExpectSameAsDirect(EdgeCases(), 12);
}

TEST_P(ReplayTest, ReplaysEveryRadiusBelowTheLimitAndEveryColourButZero) {
  GuardedSurface surface;
  DrawTarget = surface.Pixels();
  // The two radii add up to kReplayRadii - 1, so each value below the limit occurs once as rx and
  // once as ry, without trying every pair.
  for (int16_t r = 0; r < ellipse::kReplayRadii; ++r) {
    EXPECT_TRUE(ellipse::ReplayEllipse(GetParam(), 160, 100, r,
                                       static_cast<int16_t>(ellipse::kReplayRadii - 1 - r), 3))
        << "radii " << r;
  }
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int colour = 1; colour < 256; ++colour) {
    EXPECT_TRUE(ellipse::ReplayEllipse(GetParam(), 160, 100, 7, 9, static_cast<uint8_t>(colour))) << colour;
  }
}

TEST_P(ReplayTest, DeclinesWithoutDrawingWhereTheDirectRendererMustDraw) {
  const std::vector<Case> declined = {
      {160, 100, 5, 5, 0},                      // colour 0: no ramp
      {160, 100, ellipse::kReplayRadii, 5, 3},  // radius beyond the recordings
      {160, 100, 5, ellipse::kReplayRadii, 3},
      {160, 100, -1, 5, 3},  // negative radius
      {160, 100, 5, -3, 3},
      {32767, 100, 5, 5, 3},  // coordinates that wrap at 16 bits
      {-32768, 100, 5, 5, 3},
      {100, 32730, 5, 5, 3},
      {100, -32710, 5, 5, 3},
  };
  for (const Case& c : declined) {
    // A fresh surface for each case ties a stray write to the case that made it.
    GuardedSurface surface;
    DrawTarget = surface.Pixels();
    DrawColour = 7;
    EXPECT_FALSE(ellipse::ReplayEllipse(GetParam(), c.x, c.y, c.rx, c.ry, c.colour)) << c.x << ", " << c.y;
    EXPECT_TRUE(ellipse_test::ShowsExactly(surface, {}, 160, 100));
    EXPECT_EQ(DrawColour, 7);
  }
  // Nothing else about this ellipse calls for a decline, so a refusal can only come from the
  // switch.
  ellipse::ReplayEllipses = false;
  EXPECT_FALSE(ellipse::ReplayEllipse(GetParam(), 160, 100, 5, 5, 3)) << "switched off";
}

TEST_P(ReplayTest, TheDrawFunctionsGiveTheDirectPixelsWithTheReplaySwitchedOnOrOff) {
  const std::vector<Case> cases = RandomCases(GetParam() == Style::kA ? 3u : 4u, 300);
  for (bool replay : {true, false}) {
    ellipse::ReplayEllipses = replay;
    GuardedSurface direct, drawn;
    for (const Case& c : cases) {
      DrawTarget = direct.Pixels();
      Direct(GetParam(), c);
      DrawTarget = drawn.Pixels();
      (GetParam() == Style::kA ? DrawEllipseA : DrawEllipseB)(c.x, c.y, c.rx, c.ry, c.colour);
    }
    // Compared once after all 300 cases, so a failure names the mode but not the ellipse.
    EXPECT_EQ(std::vector<uint8_t>(drawn.Pixels(), drawn.Pixels() + kSurfaceBytes),
              std::vector<uint8_t>(direct.Pixels(), direct.Pixels() + kSurfaceBytes))
        << (replay ? "replayed" : "direct");
  }
}

INSTANTIATE_TEST_SUITE_P(BothStyles, ReplayTest, testing::Values(Style::kA, Style::kB),
                         [](const testing::TestParamInfo<Style>& param) {
                           return param.param == Style::kA ? std::string("StyleA") : std::string("StyleB");
                         });

}  // namespace
