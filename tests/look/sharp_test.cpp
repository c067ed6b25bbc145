// The sharp look: nearest neighbour of any mode's picture through its DAC, in
// both pixel orders, and what every look does with a target and an empty
// picture.
#include <gtest/gtest.h>

#include <cstring>

#include "look/look_test_support.h"
#include "platform/sinks.h"

namespace host::look {
namespace {

using testing::Draw;
using testing::Fixture;

// Index from the position, no two neighbours alike; a DAC of distinct colours
// whose bits above the six would show if they were not dropped.
Fixture Positional(int w, int h, bool doubleScan) {
  // Index 200 gets red 8, green 0xC0 | 55 and blue 50. Red holds the low six bits of the index and
  // blue its top six, so no two of the 256 entries share a colour, and a wrong index cannot pass
  // as the right one.
  Fixture f(w, h, doubleScan);
  f.Fill([](int x, int y) { return static_cast<uint8_t>(x * 7 + y * 13); });
  for (int i = 0; i < 256; ++i) {
    f.dac[3 * i] = static_cast<uint8_t>(i % 64);
    f.dac[3 * i + 1] = static_cast<uint8_t>(0xC0 | (63 - i % 64));
    f.dac[3 * i + 2] = static_cast<uint8_t>(i / 4);
  }
  return f;
}

uint32_t Expected(const Fixture& f, int sx, int sy) {
  // The mask drops the two high bits that Positional sets in green, so 0xF7 counts as level 55.
  // Each channel is widened to 32 bits before its shift, and alpha is 0xFF.
  const uint8_t* c = &f.dac[3 * f.indices[static_cast<std::size_t>(sy) * f.width + sx]];
  return 0xFF000000u | uint32_t{platform::DacTo8(c[0] & 0x3F)} << 16 |
         uint32_t{platform::DacTo8(c[1] & 0x3F)} << 8 | platform::DacTo8(c[2] & 0x3F);
}

struct Size {
  int w, h;
};

TEST(Sharp, EveryPixelShowsTheSourcePixelUnderItsCentre) {
  for (const Fixture& f :
       {Positional(320, 200, true), Positional(720, 400, false), Positional(640, 350, false)}) {
    // Whole multiples (the fast path), the 4:3 sizes, odd ones, smaller
    // than the source, a single pixel.
    for (const Size s :
         {Size{320, 200}, Size{640, 400}, Size{960, 600}, Size{1280, 960}, Size{1600, 1200}, Size{720, 400},
          Size{1440, 800}, Size{1000, 700}, Size{333, 211}, Size{100, 60}, Size{1, 1}}) {
      SCOPED_TRACE(::testing::Message() << f.width << "x" << f.height << " to " << s.w << "x" << s.h);
      const testing::Drawn d = Draw(f.View(), Look::kSharp, s.w, s.h);
      EXPECT_EQ(d.look, Look::kSharp);
      // Mismatches are counted and checked once per size, since a bad 1600x1200 picture could
      // otherwise report 1,920,000 failures.
      int wrong = 0;
      for (int y = 0; y < s.h; ++y) {
        const int sy = static_cast<int>((y + 0.5) * f.height / s.h);
        for (int x = 0; x < s.w; ++x) {
          // Adding half a pixel samples at the centre. From 320 to 1280 wide, x = 5 gives 5.5 *
          // 320 / 1280 = 1.375, so column 1; a single pixel target shows column 160 and row 100.
          const int sx = static_cast<int>((x + 0.5) * f.width / s.w);
          wrong += d.At(x, y) != Expected(f, sx, sy) ? 1 : 0;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(Looks, RgbaBytesHoldTheSameColoursInMemoryOrder) {
  const Fixture f = Positional(320, 200, true);
  for (const Look look : {Look::kSharp, Look::kCrt}) {
    SCOPED_TRACE(LookName(look));
    const testing::Drawn argb = Draw(f.View(), look, 1280, 960);
    const testing::Drawn rgba = Draw(f.View(), look, 1280, 960, kRgbaBytes);
    int wrong = 0;
    for (std::size_t i = 0; i < argb.pixels.size(); ++i) {
      uint8_t bytes[4];
      // Copying the bytes out reads them in memory order whatever the host's endianness, while the
      // ARGB pixel is taken apart by value. 0xFF112233 must match the bytes 11, 22, 33, FF.
      std::memcpy(bytes, &rgba.pixels[i], 4);
      const uint32_t p = argb.pixels[i];
      wrong += bytes[0] != (p >> 16 & 0xFF) || bytes[1] != (p >> 8 & 0xFF) || bytes[2] != (p & 0xFF) ||
                       bytes[3] != 0xFF
                   ? 1
                   : 0;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Looks, WriteTheWholeBlockAndNothingBesideIt) {
  const Fixture f = Positional(320, 200, true);
  for (const Look look : {Look::kSharp, Look::kCrt}) {
    for (const Size s : {Size{1280, 960}, Size{1001, 777}, Size{643, 601}}) {
      SCOPED_TRACE(::testing::Message() << LookName(look) << " " << s.w << "x" << s.h);
      // A window's rows: wider than the picture, and the picture not on a
      // 16-byte boundary.
      const int pitch = s.w + 13;
      // One spare row lies above the block and one below, with three spare pixels to its left and
      // ten to its right, so a stray write on any side changes a marker.
      std::vector<uint32_t> memory(static_cast<std::size_t>(pitch) * (s.h + 2), 0xDEADBEEF);
      uint32_t* origin = memory.data() + pitch + 3;
      LookRenderer renderer;
      renderer.Draw(f.View(), look, Target{origin, pitch, s.w, s.h, kArgb8888});
      int outside = 0, unwritten = 0;
      for (std::size_t i = 0; i < memory.size(); ++i) {
        const auto offset = static_cast<std::ptrdiff_t>(i) - (pitch + 3);
        // The sign test has to come first: division truncates toward zero, so offset -5 would give
        // row 0 and column -5 and count as inside.
        const bool inside = offset >= 0 && offset / pitch < s.h && offset % pitch < s.w;
        // A sharp pixel has alpha 0xFF and the marker's top byte is 0xDE, so a drawn pixel is not
        // mistaken for an untouched one.
        if (inside) unwritten += memory[i] == 0xDEADBEEF ? 1 : 0;
        if (!inside) outside += memory[i] != 0xDEADBEEF ? 1 : 0;
      }
      EXPECT_EQ(outside, 0);
      EXPECT_EQ(unwritten, 0);
    }
  }
}

TEST(Looks, AnEmptyPictureIsBlackAndAnEmptyTargetIsLeftAlone) {
  const Picture empty{};
  for (const Look look : {Look::kSharp, Look::kCrt}) {
    // Draw fills its buffer with 0xDEADBEEF beforehand, so opaque black here has to come from the
    // renderer.
    const testing::Drawn d = Draw(empty, look, 64, 48);
    EXPECT_EQ(d.pixels, std::vector<uint32_t>(64 * 48, 0xFF000000u));
  }
  const Fixture f = Fixture::Mode13h();
  LookRenderer renderer;
  // With no pixels to draw, a request for kCrt is answered with kSharp, and the null pointer must
  // not be written through.
  EXPECT_EQ(renderer.Draw(f.View(), Look::kCrt, Target{nullptr, 0, 0, 0, kArgb8888}), Look::kSharp);
}

TEST(Looks, AreNamedForTheCommandLine) {
  EXPECT_EQ(LookNamed("sharp"), Look::kSharp);
  EXPECT_EQ(LookNamed("crt"), Look::kCrt);
  EXPECT_EQ(LookNamed("CRT"), std::nullopt);
  EXPECT_EQ(LookNamed(""), std::nullopt);
  // Matching is case-sensitive, and each name that LookName gives must lead back to its own look.
  for (const Look look : {Look::kSharp, Look::kCrt}) EXPECT_EQ(LookNamed(LookName(look)), look);
}

}  // namespace
}  // namespace host::look
