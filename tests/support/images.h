// Readers for what the recorders write, used to check them from outside:
// indexed and RGB PNG (libpng), GIF with its frames composed (giflib), 16-bit WAV.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> indices;
  std::vector<uint8_t> palette;  // 3 bytes an entry
  bool hasPhys = false;
  uint32_t physX = 0, physY = 0;
};
bool ReadIndexedPng(const std::string& path, IndexedImage& image, std::string& error);

// Any 8-bit PNG as the colours it shows: an indexed one through its palette.
struct RgbImage {
  int width = 0, height = 0;
  bool indexed = false;      // the file itself is indexed
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
  bool hasPhys = false;
  uint32_t physX = 0, physY = 0;
  const uint8_t* At(int x, int y) const { return &rgb[3 * (static_cast<std::size_t>(y) * width + x)]; }
};
bool ReadRgbPng(const std::string& path, RgbImage& image, std::string& error);

struct GifFrame {
  std::vector<uint8_t> canvas;   // 320 x 200 indices after this frame
  std::vector<uint8_t> palette;  // the colours in force for it
  int delayCs = 0;
};
bool ReadGif(const std::string& path, std::vector<GifFrame>& frames, bool& loops, std::string& error);

struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};
bool ReadWav(const std::string& path, Wav& wav, std::string& error);

}  // namespace testing_support
