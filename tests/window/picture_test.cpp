// The picture in host pixels: DAC colours as 32-bit values and the
// nearest-neighbour scaler the window surface is drawn with.
#include "host/window/picture.h"

#include "host/look/look.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace host::window {
namespace {

TEST(Picture, ColourTableShowsSixBitDacValuesAsEightBits) {
  std::array<uint8_t, 768> dac{};
  for (std::size_t i = 0; i < 256; ++i) {
    dac[3 * i] = static_cast<uint8_t>(i % 64);
    dac[3 * i + 1] = static_cast<uint8_t>(63 - i % 64);
    dac[3 * i + 2] = static_cast<uint8_t>(i / 4);
  }
  dac[3 * 255] = 0xFF;  // bits above the six are no part of the colour
  const ColourTable t = ArgbTable(dac.data());
  EXPECT_EQ(t[0], 0xFF00FF00u);   // 0, 63, 0
  EXPECT_EQ(t[63], 0xFFFF003Cu);  // 63, 0, 15
  for (std::size_t i = 0; i < 255; ++i) {
    const uint32_t r = (dac[3 * i] << 2) | (dac[3 * i] >> 4);
    const uint32_t g = (dac[3 * i + 1] << 2) | (dac[3 * i + 1] >> 4);
    const uint32_t b = (dac[3 * i + 2] << 2) | (dac[3 * i + 2] >> 4);
    EXPECT_EQ(t[i], 0xFF000000u | r << 16 | g << 8 | b) << i;
  }
  EXPECT_EQ(t[255] >> 16 & 0xFF, 0xFFu);  // 0xFF & 0x3F = 63
}

// A frame whose index tells its position (7x + 13y, no two rows alike), a table
// that maps an index to itself, so every output pixel names its source.
struct Fixture {
  std::vector<uint8_t> indices = std::vector<uint8_t>(64000);
  ColourTable identity{};
  Fixture() {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) indices[y * 320 + x] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
    }
    for (std::size_t i = 0; i < identity.size(); ++i) identity[i] = static_cast<uint32_t>(i);
  }
  uint32_t At(int x, int y) const { return indices[y * 320 + x]; }
};

struct ScaleCase {
  int w, h;
};

TEST(Picture, EveryScaledPixelShowsTheFramePixelUnderItsCentre) {
  const Fixture f;
  for (const ScaleCase c :
       {ScaleCase{320, 200}, ScaleCase{640, 480}, ScaleCase{960, 720}, ScaleCase{641, 481},
        ScaleCase{1000, 700}, ScaleCase{333, 211}, ScaleCase{100, 60}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    const int pitch = c.w + 5;  // rows wider than the picture, as in a window
    std::vector<uint32_t> out(static_cast<std::size_t>(pitch) * c.h, 0xDEADBEEF);
    ScaleNearest(f.indices.data(), f.identity, out.data(), pitch, c.w, c.h);
    int wrong = 0;
    for (int y = 0; y < c.h; ++y) {
      const int sy = static_cast<int>((y + 0.5) * 200 / c.h);
      for (int x = 0; x < c.w; ++x) {
        const int sx = static_cast<int>((x + 0.5) * 320 / c.w);
        wrong += out[static_cast<std::size_t>(y) * pitch + x] != f.At(sx, sy) ? 1 : 0;
      }
      // Beyond the block's width nothing is written.
      for (int x = c.w; x < pitch; ++x) ASSERT_EQ(out[static_cast<std::size_t>(y) * pitch + x], 0xDEADBEEF);
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Picture, FourThirdsShowsEveryRowOnceAndOneRowInFiveTwice) {
  const Fixture f;
  // 200 rows into 240: every fifth frame row is shown twice.
  std::vector<uint32_t> out(320 * 240);
  ScaleNearest(f.indices.data(), f.identity, out.data(), 320, 320, 240);
  int shown[200] = {};
  for (int y = 0; y < 240; ++y) {
    for (int sy = 0; sy < 200; ++sy) {
      if (out[static_cast<std::size_t>(y) * 320] == f.At(0, sy) &&
          out[static_cast<std::size_t>(y) * 320 + 1] == f.At(1, sy) &&
          out[static_cast<std::size_t>(y) * 320 + 2] == f.At(2, sy)) {
        ++shown[sy];
        break;
      }
    }
  }
  int twice = 0;
  for (int sy = 0; sy < 200; ++sy) {
    ASSERT_GE(shown[sy], 1) << "row " << sy << " is missing";
    ASSERT_LE(shown[sy], 2) << "row " << sy;
    twice += shown[sy] == 2 ? 1 : 0;
  }
  EXPECT_EQ(twice, 40);
}

// The window surface's picture is the sharp look's: the same colours, the
// same pixels, so a shot's scaled copy or the web page shows what it shows.
TEST(Picture, TheWindowDrawsWhatTheSharpLookDraws) {
  std::vector<uint8_t> indices(64000);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i * 7 + i / 320);
  std::array<uint8_t, 768> dac{};
  for (std::size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i * 5);  // high bits too
  const look::Picture picture{320, 200, indices.data(), dac.data(), true};
  for (const ScaleCase c : {ScaleCase{1280, 960}, ScaleCase{1440, 1080}, ScaleCase{641, 481}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    std::vector<uint32_t> window(static_cast<std::size_t>(c.w) * c.h), sharp(window.size());
    ScaleNearest(indices.data(), ArgbTable(dac.data()), window.data(), c.w, c.w, c.h);
    look::DrawLook(picture, look::Look::kSharp, look::Target{sharp.data(), c.w, c.w, c.h, look::kArgb8888});
    EXPECT_EQ(window, sharp);
  }
}

}  // namespace
}  // namespace host::window
