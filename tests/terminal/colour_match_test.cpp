// Tests of the nearest terminal colours: exact colours stay exact, greys take
// the grey ramp, midpoints fall to the nearer side.
#include "host/terminal/colour_match.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Xterm256, CubeAndGreyValues) {
  EXPECT_EQ(Xterm256Colour(16), (Rgb{0, 0, 0}));
  EXPECT_EQ(Xterm256Colour(231), (Rgb{255, 255, 255}));
  EXPECT_EQ(Xterm256Colour(196), (Rgb{255, 0, 0}));
  EXPECT_EQ(Xterm256Colour(16 + 36 * 1 + 6 * 2 + 3), (Rgb{95, 135, 175}));
  EXPECT_EQ(Xterm256Colour(232), (Rgb{8, 8, 8}));
  EXPECT_EQ(Xterm256Colour(255), (Rgb{238, 238, 238}));
}

TEST(Nearest256, EveryColourOfTheSetMapsToItself) {
  for (int i = 16; i < 256; ++i) {
    Rgb c = Xterm256Colour(i);
    int found = Nearest256(c);
    // Index 16 and 231 have no twin; a grey equal to a cube colour may take either.
    EXPECT_EQ(Xterm256Colour(found), c) << "index " << i;
  }
}

TEST(Nearest256, NeverPicksTheSixteenSystemColours) {
  for (int v = 0; v < 256; v += 5) {
    EXPECT_GE(Nearest256({static_cast<uint8_t>(v), 0, 0}), 16);
    EXPECT_GE(Nearest256({static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)}), 16);
  }
}

struct Near {
  Rgb colour;
  int index;
};

class Nearest256Of : public ::testing::TestWithParam<Near> {};
TEST_P(Nearest256Of, IsTheClosest) { EXPECT_EQ(Nearest256(GetParam().colour), GetParam().index); }
INSTANTIATE_TEST_SUITE_P(Terminal, Nearest256Of,
                         ::testing::Values(Near{{0, 0, 0}, 16}, Near{{255, 255, 255}, 231},
                                           Near{{128, 128, 128}, 244},  // 8 + 12 * 10 on the grey ramp
                                           Near{{4, 4, 4}, 16},         // as near grey 8: the cube wins ties
                                           Near{{47, 255, 0}, 46},      // red below the 0/95 midpoint
                                           Near{{48, 255, 0}, 82},      // above it: red level 1
                                           Near{{252, 0, 0}, 196},      // DAC 63 red is 252 after 6-to-8 bits
                                           Near{{250, 250, 250}, 231}, Near{{240, 240, 240}, 255},
                                           Near{{100, 130, 180}, 16 + 36 * 1 + 6 * 2 + 3}));

class Nearest16Of : public ::testing::TestWithParam<Near> {};
TEST_P(Nearest16Of, IsTheClosest) { EXPECT_EQ(Nearest16(GetParam().colour), GetParam().index); }
INSTANTIATE_TEST_SUITE_P(Terminal, Nearest16Of,
                         ::testing::Values(Near{{0, 0, 0}, 0}, Near{{255, 255, 255}, 15},
                                           Near{{170, 0, 0}, 1},
                                           Near{{170, 85, 0}, 3},  // VGA brown, not dark yellow
                                           Near{{255, 0, 0}, 1},   // nearer 170,0,0 than 255,85,85
                                           Near{{120, 120, 120}, 8}, Near{{160, 160, 160}, 7},
                                           Near{{0, 0, 120}, 4}, Near{{20, 20, 20}, 0}));

TEST(Nearest16, EveryColourOfTheSetMapsToItself) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Nearest16(Ansi16Colour(i)), i);
}

}  // namespace
}  // namespace host
