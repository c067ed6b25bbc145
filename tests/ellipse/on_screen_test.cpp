// Both styles drawn into the back buffer of the machine and flipped: the
// machine's video memory holds exactly the two pictures.
#include <gtest/gtest.h>

#include <cstdint>

#include "ellipse/ellipse.h"
#include "ellipse_test_support.h"
#include "platform/machine.h"
#include "runtime/system.h"
#include "video/frame_buffer.h"

namespace {

using ellipse_test::kFilled5;
using ellipse_test::kRing5;
using ellipse_test::Mirrored;
using ellipse_test::Picture;

TEST(OnScreenTest, BothStylesDrawnIntoTheBackBufferAndFlippedReachVideoMemory) {
  platform::PowerOn({});
  rt::ResetRuntime();
  InitFrameBuffer();
  for (int k = 0; k < kSurfaceBytes; ++k) ScreenSurface[k] = 0x5A;  // what the screen held before
  SelectBackBuffer(true);
  ClearTarget();
  DrawEllipseA(60, 50, 5, 5, 1);
  DrawEllipseB(200, 120, 5, 5, 1);
  EXPECT_EQ(platform::VideoMemory()[60 + 320 * 50], 0x5A) << "nothing reaches the screen before Flip";
  Flip();
  Picture expected = Mirrored(kRing5, 60, 50);
  expected.merge(Mirrored(kFilled5, 200, 120));
  EXPECT_TRUE(ellipse_test::ShowsExactly(platform::VideoMemory(), 0, expected, 130, 85));
}

}  // namespace
