// Small pictures for the look tests, and the looks drawn into plain buffers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/look/look.h"

namespace host::look::testing {

// A picture that owns its indices and DAC; index 0 black, 15 white, 1..63
// the grey of that 6-bit level unless a test sets otherwise.
struct Fixture {
  int width, height;
  bool doubleScan;
  std::vector<uint8_t> indices;
  std::array<uint8_t, 768> dac{};

  Fixture(int w, int h, bool scan, uint8_t fill = 15)
      : width(w), height(h), doubleScan(scan), indices(static_cast<std::size_t>(w) * h, fill) {
    for (int i = 1; i < 64; ++i) dac[3 * i] = dac[3 * i + 1] = dac[3 * i + 2] = static_cast<uint8_t>(i);
    dac[45] = dac[46] = dac[47] = 63;
  }
  static Fixture Mode13h(uint8_t fill = 15) { return Fixture(320, 200, true, fill); }
  static Fixture Text(uint8_t fill = 15) { return Fixture(720, 400, false, fill); }

  uint8_t& At(int x, int y) { return indices[static_cast<std::size_t>(y) * width + x]; }
  void Fill(const std::function<uint8_t(int x, int y)>& index) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) At(x, y) = index(x, y);
    }
  }
  Picture View() const { return {width, height, indices.data(), dac.data(), doubleScan}; }
};

// Output pixels with their look.
struct Drawn {
  int width = 0, height = 0;
  Look look = Look::kSharp;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const Drawn&) const = default;
};

inline Drawn Draw(LookRenderer& renderer, const Picture& picture, Look look, int w, int h,
                  PixelFormat format = kArgb8888) {
  Drawn d{w, h, Look::kSharp, std::vector<uint32_t>(static_cast<std::size_t>(w) * h, 0xDEADBEEF)};
  d.look = renderer.Draw(picture, look, Target{d.pixels.data(), w, w, h, format});
  return d;
}

inline Drawn Draw(const Picture& picture, Look look, int w, int h, PixelFormat format = kArgb8888) {
  LookRenderer renderer;
  return Draw(renderer, picture, look, w, h, format);
}

// Channels of an ARGB8888 pixel.
inline int Red(uint32_t p) { return static_cast<int>(p >> 16 & 0xFF); }
inline int Green(uint32_t p) { return static_cast<int>(p >> 8 & 0xFF); }
inline int Blue(uint32_t p) { return static_cast<int>(p & 0xFF); }

}  // namespace host::look::testing
