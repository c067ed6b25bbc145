// The window's geometry: default sizes for desktops and --scale, and the
// letterbox rectangle in the aspect, square-pixel and integer modes.
#include "host/window/scaling.h"

#include <gtest/gtest.h>

#include <cmath>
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
    {"integer square pixels", 1000, 800, false, true, {20, 100, 960, 600}},
    {"integer square pixels on 1920x1080", 1920, 1080, false, true, {160, 40, 1600, 1000}},
    {"fullscreen 1920x1080", 1920, 1080, true, false, {240, 0, 1440, 1080}},
    {"empty drawable", 0, 480, true, false, {0, 0, 0, 0}},
};

TEST(Scaling, PictureRectIsCentredLetterboxedAndScaledByMode) {
  for (const RectCase& c : kRects) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PictureRect(c.w, c.h, c.aspect, c.integer), c.expected);
  }
}

// --integer-scale with the 4:3 shape on common screens: the exact 5 x 6 block
// from 1200 rows up (the next, 10 x 12, needs 2400), below that the most
// whole rows a frame row with the width 4:3 to the nearest pixel.
const RectCase kIntegerScreens[] = {
    {"1920x1080: 5 rows a row, 1333 wide", 1920, 1080, true, true, {293, 40, 1333, 1000}},
    {"2560x1440: the 5 x 6 block", 2560, 1440, true, true, {480, 120, 1600, 1200}},
    {"3840x2160: the 5 x 6 block, 10 x 12 needs 2400 rows", 3840, 2160, true, true, {1120, 480, 1600, 1200}},
    {"1366x768: 3 rows a row", 1366, 768, true, true, {283, 84, 800, 600}},
    {"1280x1024: 5 rows would be 1333 wide, so 4", 1280, 1024, true, true, {106, 112, 1067, 800}},
    {"1920x1200: the 5 x 6 block", 1920, 1200, true, true, {160, 0, 1600, 1200}},
    {"5120x2880: the 10 x 12 block", 5120, 2880, true, true, {960, 240, 3200, 2400}},
    {"800x600: 3 rows a row, filled", 800, 600, true, true, {0, 0, 800, 600}},
    {"640x480: 2 rows a row", 640, 480, true, true, {53, 40, 533, 400}},
    {"1000x800: 3 rows a row", 1000, 800, true, true, {100, 100, 800, 600}},
    {"320x240: 1 row a row", 320, 240, true, true, {26, 20, 267, 200}},
    {"300x200: 1 row a row", 300, 200, true, true, {16, 0, 267, 200}},
    {"260x220: 267 wide does not fit, the plain fit", 260, 220, true, true, {0, 12, 260, 195}},
    {"200x150: under 200 rows, the plain fit", 200, 150, true, true, {0, 0, 200, 150}},
};

TEST(Scaling, IntegerScaleKeepsFourThirdsOnCommonScreens) {
  for (const RectCase& c : kIntegerScreens) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PictureRect(c.w, c.h, c.aspect, c.integer), c.expected);
  }
}

struct RefusalCase {
  const char* name;
  int scale;
  bool aspect;
  int screenW, screenH;
  const char* expected;
};

const RefusalCase kRefusals[] = {
    {"4 fits 1080 rows", 4, true, 1920, 1080, ""},
    {"exactly the screen fits", 4, true, 1280, 960, ""},
    {"5 is 1200 rows", 5, true, 1920, 1080,
     "--scale 5 makes a 1600 x 1200 window, larger than the 1920 x 1080 screen (4 is the largest that fits)"},
    {"square pixels: 5 fits", 5, false, 1920, 1080, ""},
    {"square pixels: 6 is 1920 x 1200", 6, false, 1920, 1080,
     "--scale 6 makes a 1920 x 1200 window, larger than the 1920 x 1080 screen (5 is the largest that fits)"},
    {"too wide for a portrait screen", 4, true, 1080, 1920,
     "--scale 4 makes a 1280 x 960 window, larger than the 1080 x 1920 screen (3 is the largest that fits)"},
    {"no scale fits", 1, true, 300, 200,
     "--scale 1 makes a 320 x 240 window, larger than the 300 x 200 screen"},
    {"screen not known", 16, true, 0, 0, ""},
};

TEST(Scaling, ScaleLargerThanTheScreenIsRefusedWithOneLine) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScaleRefusal(c.scale, c.aspect, c.screenW, c.screenH), c.expected);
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
          if (integer && r.h >= 200) {
            // Every frame row the same number of rows, the shape kept, and
            // no larger whole number would fit; with the 4:3 shape the exact
            // block wherever it fits.
            ASSERT_EQ(r.h % 200, 0);
            const int n = r.h / 200;
            if (aspect && w >= 1600 && h >= 1200) {
              EXPECT_EQ(r.w % 1600, 0);
              EXPECT_EQ(r.w / 1600 * 1200, r.h);
            } else if (aspect) {
              EXPECT_NEAR(static_cast<double>(r.w) / r.h, 4.0 / 3.0, 4.0 / 3.0 / 100);
              EXPECT_TRUE(r.h + 200 > h || std::lround((n + 1) * 800.0 / 3) > w);
            } else {
              EXPECT_EQ(r.w, 320 * n);
              EXPECT_TRUE(r.w + 320 > w || r.h + 200 > h);
            }
          } else {
            EXPECT_TRUE(r.w == w || r.h == h);
            EXPECT_NEAR(static_cast<double>(r.w) * base.h / base.w, r.h, 1.0);
          }
        }
      }
    }
  }
}

// The picture is laid out in the pixels SDL draws into, whatever the
// window's size in points (a high-DPI screen), cut to the window the server
// really has (no window manager: a fullscreen request changed only SDL's
// idea of the size).
TEST(Scaling, TheLayoutFollowsTheDrawableAsTheWindowReallyIs) {
  struct Case {
    const char* name;
    WindowSizes sizes;
    Rect picture;
  };
  const Case cases[] = {
      {"plain window", {{640, 480}, {640, 480}, Size{640, 480}}, {0, 0, 640, 480}},
      {"high-DPI: twice the pixels of the points",
       {{640, 480}, {1280, 960}, std::nullopt},
       {0, 0, 1280, 960}},
      {"fullscreen refused: SDL believes the desktop's size",
       {{1920, 1080}, {1920, 1080}, Size{1280, 960}},
       {0, 0, 1280, 960}},
      {"a window manager's frame cuts only the height",
       {{800, 600}, {800, 600}, Size{800, 560}},
       {26, 0, 747, 560}},
      {"the server's window larger than SDL's drawable",
       {{640, 480}, {640, 480}, Size{1024, 768}},
       {0, 0, 640, 480}},
      {"no drawable known: the points", {{640, 480}, {0, 0}, std::nullopt}, {0, 0, 640, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Size usable = UsableDrawable(c.sizes);
    EXPECT_EQ(PictureRect(usable.w, usable.h, true, false), c.picture);
  }
}

}  // namespace
}  // namespace host::window
