// Tests of style A, the shaded ring: the 5/5 ring in every pixel, what the
// walk's first step leaves at the centre, DrawColour after, and clipping.
#include <gtest/gtest.h>

#include <cstdint>

#include "ellipse/ellipse.h"
#include "ellipse_test_support.h"
#include "video/frame_buffer.h"

namespace {

using ellipse_test::kFilled5;
using ellipse_test::kRing5;
using ellipse_test::Mirrored;
using ellipse_test::ShowsExactly;

// Adds nothing to the shared fixture; it gives the style A tests a suite name of their own.
class StyleATest : public ellipse_test::EllipseTest {};

TEST_F(StyleATest, Radii5And5DrawTheShadedRing) {
  DrawEllipseA(100, 60, 5, 5, 1);
  EXPECT_TRUE(ShowsExactly(surface, Mirrored(kRing5, 100, 60), 100, 60));
  EXPECT_EQ(DrawColour, 31) << "the main form leaves hi";
}

TEST_F(StyleATest, Radii1And1LeaveTheCentreInMid) {
  DrawEllipseA(100, 60, 1, 1, 1);
  // The picture starts at (98, 58), so the centre (100, 60) is the middle letter. It is mid
  // although its four neighbours are hi: the single step of this walk already ends at i = 0.
  const ellipse_test::Picture expected = ellipse_test::FromArt({"..m..",  //
                                                                ".mhm.",  //
                                                                "mhmhm",  //
                                                                ".mhm.",  //
                                                                "..m.."},
                                                               98, 58, {{'h', 31}, {'m', 24}});
  EXPECT_TRUE(ShowsExactly(surface, expected, 100, 60));
}

TEST_F(StyleATest, AnEllipseOverTheEdgeDrawsOnlyItsVisiblePart) {
  // One flat ellipse and one circle, whose walks differ in length: 13 steps for 12/7 and 28 for
  // 20/20.
  ellipse_test::ExpectClipsLikeTheWhole(&DrawEllipseA, 12, 7);
  ellipse_test::ExpectClipsLikeTheWhole(&DrawEllipseA, 20, 20);
}

}  // namespace
