// Tests of what both styles share besides the walk: the shade set of a colour
// number, the degenerate forms for a zero radius, and colour 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ellipse/ellipse.h"
#include "ellipse/walk.h"
#include "ellipse_test_support.h"
#include "video/frame_buffer.h"

namespace {

using ellipse_test::DrawFunction;
using ellipse_test::FromArt;
using ellipse_test::GuardedSurface;
using ellipse_test::Picture;
using ellipse_test::ShowsExactly;

// The letters of the expected pictures stand for hi, mid and corner of colour 1, the values that
// ShadeSetTest expects from ShadesOf(1).
const std::map<char, uint8_t> kColour1 = {{'h', 31}, {'m', 24}, {'c', 20}};

TEST(ShadeSetTest, FollowsTheColourNumberModulo256) {
  struct Case {
    uint8_t colour, lo, hi, mid, corner, range;
  };
  // The rows follow lo = 16 * colour + 1 modulo 256, with corner, mid and hi at lo + 3, lo + 7 and
  // lo + 14. Colour 16 gives 257, which wraps to lo = 1, so it has a full ramp; colour 0 is the
  // exception, with every shade and the range at 0.
  for (const Case& c : {Case{0, 0, 0, 0, 0, 0}, Case{1, 17, 31, 24, 20, 14}, Case{8, 129, 143, 136, 132, 14},
                        Case{15, 241, 255, 248, 244, 14}, Case{16, 1, 15, 8, 4, 14}}) {
    const ellipse::ShadeSet s = ellipse::ShadesOf(c.colour);
    EXPECT_EQ(s.lo, c.lo) << "colour " << int{c.colour};
    EXPECT_EQ(s.hi, c.hi) << "colour " << int{c.colour};
    EXPECT_EQ(s.mid, c.mid) << "colour " << int{c.colour};
    EXPECT_EQ(s.corner, c.corner) << "colour " << int{c.colour};
    EXPECT_EQ(s.range, c.range) << "colour " << int{c.colour};
  }
}

// The parameter is the draw function itself, so each test body runs once for each style and
// expects the same picture from both.
class BothStylesTest : public ellipse_test::EllipseTest, public testing::WithParamInterface<DrawFunction> {};

INSTANTIATE_TEST_SUITE_P(Styles, BothStylesTest, testing::Values(&DrawEllipseA, &DrawEllipseB),
                         [](const testing::TestParamInfo<DrawFunction>& style) {
                           return std::string(style.param == &DrawEllipseA ? "StyleA" : "StyleB");
                         });

TEST_P(BothStylesTest, ZeroHorizontalRadiusDrawsAShadedColumnAndLeavesMid) {
  GetParam()(50, 40, 0, 3, 1);
  // The column reaches one pixel past ry at both ends: for ry = 3 around y = 40 it covers rows 36
  // to 44, with hi in rows 37 to 43.
  const Picture expected = FromArt({"cmc",  //
                                    "mhm",  //
                                    "mhm",  //
                                    "mhm",  //
                                    "mhm",  //
                                    "mhm",  //
                                    "mhm",  //
                                    "mhm",  //
                                    "cmc"},
                                   49, 36, kColour1);
  EXPECT_TRUE(ShowsExactly(surface, expected, 50, 40));
  // The degenerate forms end in mid, 24 for colour 1, where the main form ends in hi, 31.
  EXPECT_EQ(DrawColour, 24);
}

TEST_P(BothStylesTest, ZeroRadiiDrawAThreeByThreeBlockAndLeaveMid) {
  GetParam()(50, 40, 0, 0, 1);
  const Picture expected = FromArt({"cmc",  //
                                    "mhm",  //
                                    "cmc"},
                                   49, 39, kColour1);
  EXPECT_TRUE(ShowsExactly(surface, expected, 50, 40));
  EXPECT_EQ(DrawColour, 24);
}

TEST_P(BothStylesTest, ZeroVerticalRadiusDrawsAShadedRowAndLeavesMid) {
  GetParam()(50, 40, 4, 0, 1);
  // For rx = 4 around x = 50 the row covers columns 45 to 55, with hi from 46 to 54.
  const Picture expected = FromArt({"cmmmmmmmmmc",  //
                                    "mhhhhhhhhhm",  //
                                    "cmmmmmmmmmc"},
                                   45, 39, kColour1);
  EXPECT_TRUE(ShowsExactly(surface, expected, 50, 40));
  EXPECT_EQ(DrawColour, 24);
}

TEST_P(BothStylesTest, DegenerateFormsClipAtTheEdges) {
  GetParam()(0, 0, 0, 0, 1);
  GetParam()(319, 199, 3, 0, 1);
  // Of the 3 by 3 block around (0, 0) only the lower right 2 by 2 pixels are on the surface, so
  // the hi centre becomes the top left one.
  Picture expected = FromArt({"hm",  //
                              "mc"},
                             0, 0, kColour1);
  // The row would cover columns 315 to 323 and rows 198 to 200; columns from 320 on and row 200
  // are cut off.
  expected.merge(FromArt({"cmmmm",  //
                          "mhhhh"},
                         315, 198, kColour1));
  EXPECT_TRUE(ShowsExactly(surface, expected, 316, 196));
}

// Colour 0 puts entry 0 on every pixel the same ellipse in colour 1 would touch.
TEST_P(BothStylesTest, ColourZeroDrawsEveryPixelInEntryZero) {
  struct Radii {
    int16_t rx, ry;
  };
  for (const Radii r : {Radii{5, 5}, Radii{12, 7}, Radii{7, 12}, Radii{0, 3}, Radii{0, 0}, Radii{4, 0}}) {
    SCOPED_TRACE(testing::Message() << "rx " << r.rx << " ry " << r.ry);
    // Entry 0 can only be told from untouched pixels on a background that is not 0.
    GuardedSurface reference(0x77), zero(0x77);
    DrawTarget = reference.Pixels();
    GetParam()(100, 100, r.rx, r.ry, 1);
    DrawTarget = zero.Pixels();
    GetParam()(100, 100, r.rx, r.ry, 0);
    Picture expected = ellipse_test::Drawn(reference);
    // Keeps the set of touched pixels from the colour 1 drawing and changes only the value
    // expected there.
    for (auto& [point, value] : expected) value = 0;
    EXPECT_TRUE(ShowsExactly(zero, expected, 100, 100));
    EXPECT_EQ(DrawColour, 0);
  }
}

}  // namespace
