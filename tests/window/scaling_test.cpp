// The window's geometry: default sizes for desktops and --scale, and the
// letterbox rectangle in the aspect, square-pixel and integer modes.
#include "host/window/scaling.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace host::window {
namespace {

struct SizeCase {
  const char* name;
  int usableW, usableH, scale;
  bool aspect;
  Size expected;
};

const SizeCase kSizes[] = {
    {"1024x768 desktop", 1024, 768, 0, true, {640, 480}},
    {"1920x1050 usable", 1920, 1050, 0, true, {960, 720}},
    {"4k", 3840, 2160, 0, true, {2560, 1920}},
    {"1600x1200", 1600, 1200, 0, true, {1280, 960}},
    {"square pixels on 1920x1050", 1920, 1050, 0, false, {1280, 800}},
    {"small desktop still gets scale 1", 300, 200, 0, true, {320, 240}},
    {"no desktop size", 0, 0, 0, true, {320, 240}},
    {"--scale beats the desktop", 1024, 768, 4, true, {1280, 960}},
    {"--scale 1 square pixels", 1920, 1080, 1, false, {320, 200}},
};

TEST(Scaling, DefaultWindowIsTheLargestWholeMultipleInNinetyPercentOfTheDesktop) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DefaultWindowSize(c.usableW, c.usableH, c.scale, c.aspect), c.expected);
  }
}

struct RectCase {
  const char* name;
  int w, h;
  bool aspect, integer;
  Rect expected;
};

const RectCase kRects[] = {
    {"4:3 window, filled", 640, 480, true, false, {0, 0, 640, 480}},
    {"wide window, bars left and right", 800, 480, true, false, {80, 0, 640, 480}},
    {"tall window, bars above and below", 640, 600, true, false, {0, 60, 640, 480}},
    {"square pixels in 4:3, bars above and below", 640, 480, false, false, {0, 40, 640, 400}},
    {"square pixels, 16:10 window filled", 1280, 800, false, false, {0, 0, 1280, 800}},
    {"fractional scale", 1000, 700, true, false, {33, 0, 933, 700}},
    {"odd sizes round to the nearest pixel", 641, 481, true, false, {0, 0, 641, 481}},
    {"integer 4:3", 1000, 800, true, true, {20, 40, 960, 720}},
    {"integer square pixels", 1000, 800, false, true, {20, 100, 960, 600}},
    {"integer at exactly 5x", 1600, 1200, true, true, {0, 0, 1600, 1200}},
    {"integer below 1x falls back to a plain fit", 300, 200, true, true, {16, 0, 267, 200}},
    {"fullscreen 1920x1080", 1920, 1080, true, false, {240, 0, 1440, 1080}},
    {"integer fullscreen 1920x1080", 1920, 1080, true, true, {320, 60, 1280, 960}},
    {"empty drawable", 0, 480, true, false, {0, 0, 0, 0}},
};

TEST(Scaling, PictureRectIsCentredLetterboxedAndScaledByMode) {
  for (const RectCase& c : kRects) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PictureRect(c.w, c.h, c.aspect, c.integer), c.expected);
  }
}

// Over a grid of window sizes: inside the window, touching two opposite
// edges (or a whole multiple), centred to within a pixel, shape kept to within
// rounding.
TEST(Scaling, PictureRectKeepsItsShapeAndStaysInsideForAnyWindow) {
  for (bool aspect : {true, false}) {
    for (bool integer : {false, true}) {
      const Size base = BaseSize(aspect);
      for (int w = 320; w <= 2000; w += 37) {
        for (int h = 240; h <= 1500; h += 29) {
          SCOPED_TRACE(::testing::Message()
                       << w << "x" << h << " aspect " << aspect << " integer " << integer);
          const Rect r = PictureRect(w, h, aspect, integer);
          ASSERT_GE(r.x, 0);
          ASSERT_GE(r.y, 0);
          ASSERT_LE(r.x + r.w, w);
          ASSERT_LE(r.y + r.h, h);
          EXPECT_LE(std::abs((w - r.w - r.x) - r.x), 1);
          EXPECT_LE(std::abs((h - r.h - r.y) - r.y), 1);
          if (integer) {
            ASSERT_EQ(r.w % base.w, 0);
            EXPECT_EQ(r.w / base.w * base.h, r.h);
            // The next multiple would not fit.
            EXPECT_TRUE(r.w + base.w > w || r.h + base.h > h);
          } else {
            EXPECT_TRUE(r.w == w || r.h == h);
            EXPECT_NEAR(static_cast<double>(r.w) * base.h / base.w, r.h, 1.0);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace host::window
