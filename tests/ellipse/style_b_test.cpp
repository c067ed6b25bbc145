// Tests of style B, the filled ellipse with a shaded fringe: the 5/5 ellipse
// in every pixel, DrawColour after, and clipping of its spans.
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

class StyleBTest : public ellipse_test::EllipseTest {};

TEST_F(StyleBTest, Radii5And5DrawTheFilledEllipseWithItsFringe) {
  DrawEllipseB(100, 60, 5, 5, 1);
  EXPECT_TRUE(ShowsExactly(surface, Mirrored(kFilled5, 100, 60), 100, 60));
  EXPECT_EQ(DrawColour, 31) << "the main form leaves hi";
}

TEST_F(StyleBTest, ALaterEllipseCoversAnEarlierOne) {
  DrawEllipseA(100, 60, 5, 5, 1);
  DrawEllipseB(100, 60, 5, 5, 1);
  EXPECT_TRUE(ShowsExactly(surface, Mirrored(kFilled5, 100, 60), 100, 60)) << "no pixel of the ring shows";
}

TEST_F(StyleBTest, AnEllipseOverTheEdgeFillsOnlyItsVisiblePart) {
  ellipse_test::ExpectClipsLikeTheWhole(&DrawEllipseB, 12, 7);
  ellipse_test::ExpectClipsLikeTheWhole(&DrawEllipseB, 20, 20);
}

}  // namespace
