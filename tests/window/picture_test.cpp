// The window's picture updated in parts: after any changes it is the picture
// the look draws whole, the part reported holds every pixel that changed,
// and what cannot be updated in parts (a new DAC, the crt look) is drawn
// whole.
#include "host/window/picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace host::window {
namespace {

constexpr uint32_t kPoison = 0xDEADBEEF;
constexpr int kPad = 7;  // pixels beyond each row of the block, never written

struct Source {
  int w, h;
  bool doubleScan;
};

// A picture whose indices tell their place, and a DAC with every entry
// distinct, so that a pixel drawn from the wrong source shows.
struct Fixture {
  explicit Fixture(Source s) : source(s), indices(static_cast<std::size_t>(s.w) * s.h) {
    for (int y = 0; y < s.h; ++y) {
      for (int x = 0; x < s.w; ++x)
        indices[static_cast<std::size_t>(y) * s.w + x] = static_cast<uint8_t>(x * 7 + y * 13);
    }
    for (std::size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i * 37 / 3);
  }
  look::Picture Picture() const {
    return {source.w, source.h, indices.data(), dac.data(), source.doubleScan};
  }
  Source source;
  std::vector<uint8_t> indices;
  std::array<uint8_t, 768> dac{};
};

struct Block {
  Block(int width, int height)
      : w(width), h(height), pixels(static_cast<std::size_t>(width + kPad) * height, kPoison) {}
  look::Target Target() { return {pixels.data(), w + kPad, w, h, look::kArgb8888}; }
  uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * (w + kPad) + x]; }
  int w, h;
  std::vector<uint32_t> pixels;
};

// What the look draws of the picture at that size, from nothing.
Block Whole(const look::Picture& picture, look::Look look, int w, int h) {
  Block b(w, h);
  look::DrawLook(picture, look, b.Target());
  return b;
}

// Changes as the animation and the text screen make them: scattered pixels,
// a run across a row, a whole row, the corners.
void Change(std::vector<uint8_t>& indices, const Source& s, std::mt19937& random) {
  std::uniform_int_distribution<int> x(0, s.w - 1), y(0, s.h - 1);
  for (int i = 0; i < 40; ++i) indices[static_cast<std::size_t>(y(random)) * s.w + x(random)] ^= 0x55;
  const int row = y(random), from = x(random);
  for (int c = from; c < std::min(s.w, from + 37); ++c) indices[static_cast<std::size_t>(row) * s.w + c] += 3;
  for (int c = 0; c < s.w; ++c) indices[static_cast<std::size_t>(y(random)) * s.w + c] ^= 0x0F;
  indices[0] ^= 1;
  indices.back() ^= 1;
}

TEST(PictureUpdater, APictureUpdatedInPartsIsThePictureDrawnWhole) {
  const Source sources[] = {{320, 200, true}, {720, 400, false}};
  struct Size2 {
    int w, h;
  };
  // Whole multiples, the 4:3 rows, odd sizes, and blocks smaller than the
  // source, where some source pixels are not shown at all.
  const Size2 sizes[] = {{1280, 960},  {640, 480}, {1600, 1200}, {641, 481},
                         {1333, 1000}, {300, 190}, {96, 60}};
  std::mt19937 random(7);
  for (const Source& s : sources) {
    for (const Size2 size : sizes) {
      SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " into " << size.w << "x" << size.h);
      Fixture f(s);
      Block shown(size.w, size.h);
      PictureUpdater updater;
      const DrawResult first = updater.Draw(f.Picture(), look::Look::kSharp, shown.Target());
      EXPECT_EQ(first.changed, (Rect{0, 0, size.w, size.h})) << "the first picture is drawn whole";
      for (int round = 0; round < 3; ++round) {
        const Block before = shown;
        Change(f.indices, s, random);
        const DrawResult r = updater.Draw(f.Picture(), look::Look::kSharp, shown.Target());
        EXPECT_EQ(r.drawn, look::Look::kSharp);
        const Block want = Whole(f.Picture(), look::Look::kSharp, size.w, size.h);
        ASSERT_EQ(shown.pixels, want.pixels) << "round " << round;
        // Every pixel that changed is in the part reported as changed.
        int outside = 0;
        for (int y = 0; y < size.h; ++y) {
          for (int x = 0; x < size.w; ++x) {
            const bool in = x >= r.changed.x && x < r.changed.x + r.changed.w && y >= r.changed.y &&
                            y < r.changed.y + r.changed.h;
            outside += !in && before.At(x, y) != shown.At(x, y) ? 1 : 0;
          }
        }
        EXPECT_EQ(outside, 0) << "round " << round;
      }
    }
  }
}

// The animation changes pixels in nearly every row: then the whole picture
// is drawn, as the look's streaming rows cost less than pieces of most rows.
TEST(PictureUpdater, ManyChangesAreDrawnWhole) {
  Fixture f({320, 200, true});
  Block shown(1280, 960);
  PictureUpdater updater;
  updater.Draw(f.Picture(), look::Look::kSharp, shown.Target());
  for (std::size_t i = 0; i < f.indices.size(); i += 9) f.indices[i] ^= 0x33;
  EXPECT_EQ(updater.Draw(f.Picture(), look::Look::kSharp, shown.Target()).changed, (Rect{0, 0, 1280, 960}));
  EXPECT_EQ(shown.pixels, Whole(f.Picture(), look::Look::kSharp, 1280, 960).pixels);
  f.indices[5] ^= 1;
  EXPECT_LT(updater.Draw(f.Picture(), look::Look::kSharp, shown.Target()).changed.w, 1280) << "few again";
  EXPECT_EQ(shown.pixels, Whole(f.Picture(), look::Look::kSharp, 1280, 960).pixels);
}

TEST(PictureUpdater, AnUnchangedPictureWritesNothing) {
  Fixture f({320, 200, true});
  Block shown(1280, 960);
  PictureUpdater updater;
  updater.Draw(f.Picture(), look::Look::kSharp, shown.Target());
  // Pixels the next draw must not touch: it has nothing to write.
  shown.pixels.assign(shown.pixels.size(), kPoison);
  const DrawResult r = updater.Draw(f.Picture(), look::Look::kSharp, shown.Target());
  EXPECT_EQ(r.changed.w, 0);
  EXPECT_EQ(shown.pixels, std::vector<uint32_t>(shown.pixels.size(), kPoison));
}

// Each of these leaves no pixel as it was: the whole picture is drawn anew.
TEST(PictureUpdater, ANewDacLookOrTargetIsDrawnWhole) {
  Fixture f({320, 200, true});
  Block shown(1280, 960);
  PictureUpdater updater;
  updater.Draw(f.Picture(), look::Look::kSharp, shown.Target());
  const Rect all{0, 0, 1280, 960};

  f.dac[3 * 7 + 1] ^= 0x20;  // one colour of one index
  EXPECT_EQ(updater.Draw(f.Picture(), look::Look::kSharp, shown.Target()).changed, all);
  EXPECT_EQ(shown.pixels, Whole(f.Picture(), look::Look::kSharp, 1280, 960).pixels);

  const DrawResult crt = updater.Draw(f.Picture(), look::Look::kCrt, shown.Target());
  EXPECT_EQ(crt.drawn, look::Look::kCrt);
  EXPECT_EQ(crt.changed, all);
  EXPECT_EQ(shown.pixels, Whole(f.Picture(), look::Look::kCrt, 1280, 960).pixels);
  EXPECT_EQ(updater.Draw(f.Picture(), look::Look::kCrt, shown.Target()).changed, all)
      << "crt's light spreads";

  const DrawResult back = updater.Draw(f.Picture(), look::Look::kSharp, shown.Target());
  EXPECT_EQ(back.changed, all);
  EXPECT_EQ(shown.pixels, Whole(f.Picture(), look::Look::kSharp, 1280, 960).pixels);

  Block other(1280, 960);
  EXPECT_EQ(updater.Draw(f.Picture(), look::Look::kSharp, other.Target()).changed, all) << "a new surface";
  updater.Forget();
  EXPECT_EQ(updater.Draw(f.Picture(), look::Look::kSharp, other.Target()).changed, all) << "forgotten";

  // Below 3x the crt look is sharp, and a sharp picture updates in parts.
  Block small(640, 480);
  EXPECT_EQ(updater.Draw(f.Picture(), look::Look::kCrt, small.Target()).drawn, look::Look::kSharp);
  f.indices[100] ^= 1;
  const DrawResult part = updater.Draw(f.Picture(), look::Look::kCrt, small.Target());
  EXPECT_EQ(part.drawn, look::Look::kSharp);
  EXPECT_LT(part.changed.w * part.changed.h, 640 * 480 / 100);
}

TEST(PictureUpdater, NoPictureIsBlackAndIsDrawnWholeWhenOneComes) {
  Block shown(640, 480);
  PictureUpdater updater;
  updater.Draw(look::Picture{}, look::Look::kSharp, shown.Target());
  EXPECT_EQ(shown.At(0, 0) & 0xFFFFFF, 0u);
  EXPECT_EQ(shown.At(639, 479) & 0xFFFFFF, 0u);
  Fixture f({320, 200, true});
  EXPECT_EQ(updater.Draw(f.Picture(), look::Look::kSharp, shown.Target()).changed, (Rect{0, 0, 640, 480}));
  EXPECT_EQ(shown.pixels, Whole(f.Picture(), look::Look::kSharp, 640, 480).pixels);
}

}  // namespace
}  // namespace host::window
