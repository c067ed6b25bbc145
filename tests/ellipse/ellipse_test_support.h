// Shared by the ellipse tests: a guarded 320 x 200 target, quadrant tables
// mirrored into whole pictures, and a comparison that prints what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "video/frame_buffer.h"

namespace ellipse_test {

constexpr uint8_t kGuard = 0xA5;
constexpr std::size_t kSlack = 1024;
constexpr int kNotDrawn = -1;

using Point = std::pair<int, int>;         // (x, y)
using Picture = std::map<Point, uint8_t>;  // the pixels drawn; all others keep the background

// An upper-left quadrant, rows y - 6 to y and columns x - 6 to x.
using Quadrant = std::array<std::array<int, 7>, 7>;

namespace quadrant_cells {
constexpr int _ = kNotDrawn;
// DrawEllipseA(x, y, 5, 5, 1), rows y - 6 to y, columns x - 6 to x.
inline constexpr Quadrant kRing5 = {{
    {_, _, _, _, _, 23, 24},
    {_, _, _, 24, 30, 31, 31},
    {_, _, 24, 31, 31, 25, 24},
    {_, 24, 31, 24, 18, _, _},
    {_, 30, 31, 18, _, _, _},
    {23, 31, 25, _, _, _, _},
    {24, 31, 24, _, _, _, _},
}};

// DrawEllipseB(x, y, 5, 5, 1): the fringe of step 2 replaces the span ends at
// (x +- 5, y +- 2), the spans of step 6 cover the fringe of step 5 at (x +- 2, y +- 5).
inline constexpr Quadrant kFilled5 = {{
    {_, _, _, _, _, 23, 24},
    {_, _, _, 24, 31, 31, 31},
    {_, _, 24, 31, 31, 31, 31},
    {_, 24, 31, 31, 31, 31, 31},
    {_, 30, 31, 31, 31, 31, 31},
    {23, 31, 31, 31, 31, 31, 31},
    {24, 31, 31, 31, 31, 31, 31},
}};

}  // namespace quadrant_cells
using quadrant_cells::kFilled5;
using quadrant_cells::kRing5;

// The quadrant mirrored into all four, around (x, y).
inline Picture Mirrored(const Quadrant& q, int x, int y) {
  Picture picture;
  for (int dy = -6; dy <= 6; ++dy)
    for (int dx = -6; dx <= 6; ++dx) {
      const int v = q[static_cast<std::size_t>(6 - std::abs(dy))][static_cast<std::size_t>(6 - std::abs(dx))];
      if (v != kNotDrawn) picture[{x + dx, y + dy}] = static_cast<uint8_t>(v);
    }
  return picture;
}

// A literal picture: one character a pixel, '.' not drawn, the top left at (left, top).
inline Picture FromArt(const std::vector<std::string>& rows, int left, int top,
                       const std::map<char, uint8_t>& legend) {
  Picture picture;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] != '.')
        picture[{left + static_cast<int>(c), top + static_cast<int>(r)}] = legend.at(rows[r][c]);
  return picture;
}

inline Picture Shifted(const Picture& picture, int dx, int dy) {
  Picture out;
  for (const auto& [p, v] : picture) out[{p.first + dx, p.second + dy}] = v;
  return out;
}

inline bool OnSurface(const Point& p) {
  return p.first >= 0 && p.first < 320 && p.second >= 0 && p.second < 200;
}

// The pixels of a surface that differ from the background.
inline Picture DrawnOn(const uint8_t* pixels, uint8_t background) {
  Picture picture;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (pixels[x + 320 * y] != background) picture[{x, y}] = pixels[x + 320 * y];
  return picture;
}

// A surface with guard bytes around it, filled with a background colour.
class GuardedSurface {
 public:
  explicit GuardedSurface(uint8_t background = 0)
      : storage_(kSurfaceBytes + 2 * kSlack + 16, kGuard), background_(background) {
    auto base = reinterpret_cast<uintptr_t>(storage_.data()) + kSlack;
    pixels_ = reinterpret_cast<uint8_t*>((base + 15u) & ~uintptr_t{15});
    std::fill(pixels_, pixels_ + kSurfaceBytes, background);
  }
  uint8_t* Pixels() { return pixels_; }
  const uint8_t* Pixels() const { return pixels_; }
  uint8_t At(int x, int y) const { return pixels_[x + 320 * y]; }

  uint8_t Background() const { return background_; }

  bool GuardsIntact() const {
    for (std::size_t k = 0; k < storage_.size(); ++k) {
      const std::ptrdiff_t at = storage_.data() + k - pixels_;
      if ((at < 0 || at >= kSurfaceBytes) && storage_[k] != kGuard) return false;
    }
    return true;
  }

 private:
  std::vector<uint8_t> storage_;
  uint8_t* pixels_;
  uint8_t background_;
};

// The whole surface is the background but for the expected pixels on it, and
// nothing outside was written. On failure the 15 x 15 area around (cx, cy) is shown.
inline testing::AssertionResult ShowsExactly(const uint8_t* pixels, uint8_t background,
                                             const Picture& expected, int cx, int cy) {
  Picture onSurface;
  for (const auto& [p, v] : expected)
    if (OnSurface(p)) onSurface[p] = v;
  const Picture drawn = DrawnOn(pixels, background);
  if (drawn == onSurface) return testing::AssertionSuccess();
  std::ostringstream out;
  out << "drawn around (" << cx << ", " << cy << "), expected in brackets where different:\n";
  for (int y = cy - 7; y <= cy + 7; ++y) {
    for (int x = cx - 7; x <= cx + 7; ++x) {
      const auto d = drawn.find({x, y});
      const auto e = onSurface.find({x, y});
      const std::string got = d == drawn.end() ? "-" : std::to_string(d->second);
      const std::string want = e == onSurface.end() ? "-" : std::to_string(e->second);
      out << (got == want ? got : got + "[" + want + "]") << '\t';
    }
    out << '\n';
  }
  out << drawn.size() << " pixels drawn, " << onSurface.size() << " expected";
  return testing::AssertionFailure() << out.str();
}

inline testing::AssertionResult ShowsExactly(const GuardedSurface& surface, const Picture& expected, int cx,
                                             int cy) {
  if (!surface.GuardsIntact()) return testing::AssertionFailure() << "written outside the surface";
  return ShowsExactly(surface.Pixels(), surface.Background(), expected, cx, cy);
}

inline Picture Drawn(const GuardedSurface& surface) {
  return DrawnOn(surface.Pixels(), surface.Background());
}

using DrawFunction = void (*)(int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t colour);

// Draws straight into a guarded surface; no machine is needed.
class EllipseTest : public testing::Test {
 protected:
  void SetUp() override {
    DrawTarget = surface.Pixels();
    DrawColour = 15;
  }
  GuardedSurface surface;
};

// An ellipse whose centre lies near or beyond an edge draws exactly the part of
// the whole ellipse that falls on the surface, and nothing else.
inline void ExpectClipsLikeTheWhole(DrawFunction draw, int16_t rx, int16_t ry) {
  GuardedSurface whole;
  DrawTarget = whole.Pixels();
  draw(160, 100, rx, ry, 3);
  const Picture reference = Drawn(whole);
  struct Centre {
    int16_t x, y;
  };
  for (const Centre c : {Centre{0, 0}, Centre{2, 100}, Centre{319, 50}, Centre{160, 199}, Centre{318, 198},
                         Centre{-5, -3}, Centre{325, 100}, Centre{100, 205}, Centre{160, -8}}) {
    SCOPED_TRACE(testing::Message() << "centre (" << c.x << ", " << c.y << ")");
    GuardedSurface clipped;
    DrawTarget = clipped.Pixels();
    draw(c.x, c.y, rx, ry, 3);
    EXPECT_TRUE(ShowsExactly(clipped, Shifted(reference, c.x - 160, c.y - 100), c.x, c.y));
  }
  for (const Centre c : {Centre{-40, 100}, Centre{360, 100}, Centre{160, -30}, Centre{160, 230},
                         Centre{-40, -40}, Centre{1000, 1000}}) {
    SCOPED_TRACE(testing::Message() << "centre (" << c.x << ", " << c.y << ")");
    GuardedSurface untouched;
    DrawTarget = untouched.Pixels();
    draw(c.x, c.y, rx, ry, 3);
    EXPECT_TRUE(ShowsExactly(untouched, {}, c.x, c.y));
  }
}

}  // namespace ellipse_test
