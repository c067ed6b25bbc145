// The crt look: beam lines at the double-scanned pitch with darker gaps, the
// text modes' 400 lines, the grille's stripes, light added in linear units
// with the tube's gamma, the same picture for the same input whatever was
// drawn before, and sharp below its scale.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "look/look_test_support.h"

namespace host::look {
namespace {

using testing::Blue;
using testing::Draw;
using testing::Drawn;
using testing::Fixture;
using testing::Green;
using testing::Red;

double RowMean(const Drawn& d, int y) {
  double sum = 0;
  for (int x = 0; x < d.width; ++x) sum += Red(d.At(x, y)) + Green(d.At(x, y)) + Blue(d.At(x, y));
  return sum / (3.0 * d.width);
}

std::vector<double> RowMeans(const Drawn& d) {
  std::vector<double> means(static_cast<std::size_t>(d.height));
  for (int y = 0; y < d.height; ++y) means[y] = RowMean(d, y);
  return means;
}

double SrgbToLinear(int v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The output row nearest to a point given in beam lines (line j's centre at
// j + 0.5) when each line is rowsPerLine rows tall.
int RowAt(double line, double rowsPerLine) { return static_cast<int>(std::floor(line * rowsPerLine)); }

struct Pitch {
  int w, h;
  double rowsPerLine;
  int period;  // rows after which the lines fall on the rows alike again
};

TEST(Crt, WhiteIsBeamLinesAtTheDoubleScannedPitchWithDarkerGaps) {
  const Fixture white = Fixture::Mode13h();
  for (const Pitch p : {Pitch{1280, 960, 2.4, 12}, Pitch{1600, 1200, 3.0, 3}, Pitch{1440, 1080, 2.7, 27}}) {
    SCOPED_TRACE(::testing::Message() << p.w << "x" << p.h);
    const Drawn d = Draw(white.View(), Look::kCrt, p.w, p.h);
    ASSERT_EQ(d.look, Look::kCrt);
    const std::vector<double> means = RowMeans(d);
    // 400 lines: the pattern repeats with the lines, away from the edges.
    for (int y = p.period; y + p.period < p.h - p.period; ++y) ASSERT_EQ(means[y], means[y + p.period]) << y;
    // Each line's centre row is brighter than the row in the gap below it.
    for (int line = 1; line < 398; ++line) {
      const double centre = means[RowAt(line + 0.5, p.rowsPerLine)];
      const double gap = means[RowAt(line + 1.0, p.rowsPerLine)];
      ASSERT_GT(centre, gap + 10) << "line " << line;
    }
  }
}

TEST(Crt, OneSourceRowIsTwoBeamLinesWhenDoubleScanned) {
  // Row 100 a light grey on black, 3 output rows a beam line: lines 200
  // and 201 double-scanned, line 100 drawn once.
  for (const bool doubleScan : {true, false}) {
    SCOPED_TRACE(doubleScan ? "double-scanned" : "single");
    Fixture f(320, 200, doubleScan, 0);
    for (int x = 0; x < 320; ++x) f.At(x, 100) = 40;
    const int h = doubleScan ? 1200 : 600;
    const Drawn d = Draw(f.View(), Look::kCrt, 1600, h);
    const std::vector<double> means = RowMeans(d);
    const int first = doubleScan ? 600 : 300;
    // The lines' centres are rows 601 and 604 (300 + 1 single): lit; the gap
    // between them darker; far away, black.
    EXPECT_GT(means[first + 1], 100);
    if (doubleScan) {
      EXPECT_GT(means[first + 4], 100);
      EXPECT_LT(means[first + 2], means[first + 1] - 20);
      EXPECT_LT(means[first + 3], means[first + 4] - 20);
    } else {
      EXPECT_LT(means[first + 3], means[first + 1] - 20);
    }
    const int end = first + (doubleScan ? 6 : 3);
    for (int y = 0; y < h; ++y) {
      if (y < first - 2 || y > end + 2) {
        ASSERT_EQ(means[y], 0.0) << y;
      }
    }
  }
}

TEST(Crt, TextIsFourHundredLinesLikeTheDoubleScannedMode) {
  // The text mode's 400 rows are 400 beam lines, as many as mode 13h's 200
  // rows double-scanned: the same lines at the same size.
  const Drawn graphics = Draw(Fixture::Mode13h().View(), Look::kCrt, 1280, 960);
  const Drawn text = Draw(Fixture::Text().View(), Look::kCrt, 1280, 960);
  ASSERT_EQ(text.look, Look::kCrt);
  EXPECT_EQ(RowMeans(text), RowMeans(graphics));
  // 350 lines are not 400.
  const Drawn ega = Draw(Fixture(640, 350, false).View(), Look::kCrt, 1280, 960);
  EXPECT_NE(RowMeans(ega), RowMeans(graphics));
}

TEST(Crt, TheGrilleGivesEachColumnOneStripe) {
  // A light grey (white would be bright enough to fill the stripes), at
  // every run length the look copies.
  const Fixture grey = Fixture::Mode13h(40);
  for (const int width : {1280, 1001, 3000}) {
    SCOPED_TRACE(width);
    const Drawn d = Draw(grey.View(), Look::kCrt, width, 960);
    // Along a line's centre row: red strongest in columns 0, 3, 6 ..., green
    // in 1, 4, ..., blue in 2, 5, ...
    const int y = RowAt(100.5, 2.4);
    for (int x = 0; x < width; ++x) {
      const int channels[3] = {Red(d.At(x, y)), Green(d.At(x, y)), Blue(d.At(x, y))};
      for (int other = 0; other < 3; ++other) {
        if (other != x % 3) {
          ASSERT_GT(channels[x % 3], channels[other] + 20) << x;
        }
      }
    }
  }
}

// Mean light of a flat area over whole periods of lines and stripes.
double MeanLight(const Drawn& d, int y0, int rows) {
  double sum = 0;
  for (int y = y0; y < y0 + rows; ++y) {
    for (int x = 0; x < 1278; ++x) {
      const uint32_t p = d.At(x, y);
      sum += SrgbToLinear(Red(p)) + SrgbToLinear(Green(p)) + SrgbToLinear(Blue(p));
    }
  }
  return sum / (3.0 * 1278 * rows);
}

TEST(Crt, KeepsTheLightOfATubeWithItsGammaNearBlack) {
  // A grey of drive level v gives the light of a tube, (v / 255) ^ 2.4, as a
  // mean over lines and stripes: below sRGB's light for the same byte, by
  // far the most near black.
  for (const int level : {4, 8, 20, 32, 44}) {
    SCOPED_TRACE(level);
    const Drawn d = Draw(Fixture::Mode13h(static_cast<uint8_t>(level)).View(), Look::kCrt, 1280, 960);
    const double light = MeanLight(d, 120, 12 * 50);
    const int byte = (level << 2) | (level >> 4);
    const double tube = std::pow(byte / 255.0, 2.4);
    EXPECT_NEAR(light, tube, 0.02 * tube + 0.0001);
    if (level <= 8) {
      EXPECT_LT(light, 0.6 * SrgbToLinear(byte));
    }
  }
}

TEST(Crt, TwoDifferentLinesAddTheirLight) {
  // Grey above black, black above grey, grey throughout: where a row takes
  // light from both lines, the first two add up to the third, and each
  // line's light is its own.
  Fixture top = Fixture::Mode13h(32), bottom = Fixture::Mode13h(32);
  top.Fill([](int, int y) { return static_cast<uint8_t>(y < 100 ? 32 : 0); });
  bottom.Fill([](int, int y) { return static_cast<uint8_t>(y < 100 ? 0 : 32); });
  const Fixture both = Fixture::Mode13h(32);
  // 4 output columns a source pixel, and 3 or 4.
  for (const int width : {1280, 1000}) {
    SCOPED_TRACE(width);
    const Drawn a = Draw(top.View(), Look::kCrt, width, 960);
    const Drawn b = Draw(bottom.View(), Look::kCrt, width, 960);
    const Drawn c = Draw(both.View(), Look::kCrt, width, 960);
    // Lines 199 and 200 (the first of source row 100) meet at row 480.
    for (int y = 476; y < 484; ++y) {
      for (int x = 0; x < width; ++x) {
        for (auto channel : {Red, Green, Blue}) {
          const double sum = SrgbToLinear(channel(a.At(x, y))) + SrgbToLinear(channel(b.At(x, y)));
          ASSERT_NEAR(sum, SrgbToLinear(channel(c.At(x, y))), 0.003) << x << "," << y;
        }
      }
    }
    // Row 480 is nearest line 200: lit by it alone, dark without it.
    EXPECT_GT(RowMean(b, 480), 0.8 * RowMean(c, 480));
    EXPECT_LT(RowMean(a, 480), 0.5 * RowMean(c, 480));
  }
}

TEST(Crt, ColumnsShowTheSourceColumnUnderTheirCentre) {
  // Vertical stripes of two greys: each output pixel is what a flat picture
  // of its column's grey gives there, at every run length the look copies.
  Fixture stripes = Fixture::Text();
  stripes.Fill([](int x, int) { return static_cast<uint8_t>(x % 3 == 0 ? 40 : 12); });
  for (const int width : {641, 1280, 1600, 2880, 3000, 6000}) {
    SCOPED_TRACE(width);
    const Drawn d = Draw(stripes.View(), Look::kCrt, width, 900);
    const Drawn flat40 = Draw(Fixture::Text(40).View(), Look::kCrt, width, 900);
    const Drawn flat12 = Draw(Fixture::Text(12).View(), Look::kCrt, width, 900);
    int wrong = 0;
    for (int y = 0; y < 900; y += 7) {
      for (int x = 0; x < width; ++x) {
        const int sx = static_cast<int>((x + 0.5) * 720 / width);
        wrong += d.At(x, y) != (sx % 3 == 0 ? flat40 : flat12).At(x, y) ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Crt, IsTheSamePictureForTheSameInputWhateverCameBefore) {
  Fixture f = Fixture::Mode13h();
  f.Fill([](int x, int y) { return static_cast<uint8_t>((x / 3 + y / 5) % 64); });
  const Drawn fresh = Draw(f.View(), Look::kCrt, 1280, 960);
  LookRenderer renderer;
  EXPECT_EQ(Draw(renderer, f.View(), Look::kCrt, 1280, 960), fresh);
  EXPECT_EQ(Draw(renderer, f.View(), Look::kCrt, 1280, 960), fresh);
  // Other sizes, another DAC, another mode, sharp, then the first again.
  Fixture other = Fixture::Text(7);
  other.dac[21] = 50;
  Draw(renderer, other.View(), Look::kCrt, 1440, 1080);
  Draw(renderer, f.View(), Look::kCrt, 1600, 1200);
  Draw(renderer, f.View(), Look::kSharp, 1280, 960);
  Draw(renderer, f.View(), Look::kCrt, 1280, 960, kRgbaBytes);
  EXPECT_EQ(Draw(renderer, f.View(), Look::kCrt, 1280, 960), fresh);
}

TEST(Crt, FollowsTheDac) {
  Fixture f = Fixture::Mode13h();
  f.Fill([](int x, int) { return static_cast<uint8_t>(x < 160 ? 15 : 20); });
  LookRenderer renderer;
  const Drawn before = Draw(renderer, f.View(), Look::kCrt, 1280, 960);
  // One colour made red: the pixels of that colour change, the others not.
  f.dac[3 * 20 + 1] = f.dac[3 * 20 + 2] = 0;
  const Drawn after = Draw(renderer, f.View(), Look::kCrt, 1280, 960);
  EXPECT_EQ(after, Draw(f.View(), Look::kCrt, 1280, 960));
  int changedLeft = 0, changedRight = 0;
  for (int y = 0; y < 960; ++y) {
    for (int x = 0; x < 1280; ++x) {
      const bool changed = before.At(x, y) != after.At(x, y);
      (x < 640 ? changedLeft : changedRight) += changed ? 1 : 0;
    }
  }
  EXPECT_EQ(changedLeft, 0);
  EXPECT_GT(changedRight, 640 * 900);
  // The DAC's bits above six are no part of the colour.
  for (uint8_t& v : f.dac) v |= 0xC0;
  EXPECT_EQ(Draw(renderer, f.View(), Look::kCrt, 1280, 960), after);
}

struct Fit {
  int width, height;
  bool doubleScan;
  int lowest;  // the fewest output rows crt is drawn at
};

TEST(Crt, FallsBackToSharpBelowAPixelAndAHalfALine) {
  // 3 times 200 rows for mode 13h; the same 600 for the text modes' 400
  // lines, 525 for 350 lines, 300 for a 200-line mode drawn once.
  for (const Fit fit : {Fit{320, 200, true, 600}, Fit{720, 400, false, 600}, Fit{640, 350, false, 525},
                        Fit{640, 200, false, 300}}) {
    SCOPED_TRACE(::testing::Message() << fit.width << "x" << fit.height);
    Fixture f(fit.width, fit.height, fit.doubleScan);
    f.Fill([](int x, int y) { return static_cast<uint8_t>((x + y) % 64); });
    EXPECT_FALSE(CrtFits(f.View(), fit.lowest - 1));
    EXPECT_TRUE(CrtFits(f.View(), fit.lowest));
    const int w = fit.lowest * 4 / 3;
    const Drawn below = Draw(f.View(), Look::kCrt, w, fit.lowest - 1);
    EXPECT_EQ(below.look, Look::kSharp);
    EXPECT_EQ(below.pixels, Draw(f.View(), Look::kSharp, w, fit.lowest - 1).pixels);
    const Drawn at = Draw(f.View(), Look::kCrt, w, fit.lowest);
    EXPECT_EQ(at.look, Look::kCrt);
    EXPECT_NE(at.pixels, Draw(f.View(), Look::kSharp, w, fit.lowest).pixels);
  }
}

}  // namespace
}  // namespace host::look
