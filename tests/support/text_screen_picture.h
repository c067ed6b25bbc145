// The text screen's picture for a test to look at: rendered by the machine,
// coloured through the screen's own DAC, and saved as an RGB PNG when
// TAVORIN_TEXT_SCREEN_DIR names a directory (for a person to view). The PNG
// is written with stored deflate blocks, so no library is needed.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sinks.h"
#include "platform/text_screen.h"

namespace testing_support {

// DAC indices, screen.width x screen.height.
inline std::vector<uint8_t> TextScreenIndices(const platform::TextScreen& screen, uint64_t vgaFrame) {
  std::vector<uint8_t> indices(static_cast<std::size_t>(screen.width) * screen.height);
  platform::RenderTextScreen(screen, vgaFrame, indices.data());
  return indices;
}

// RGB triples through the screen's own DAC, row after row.
inline std::vector<uint8_t> TextScreenRgb(const platform::TextScreen& screen, uint64_t vgaFrame) {
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(screen.width) * screen.height * 3);
  for (uint8_t index : TextScreenIndices(screen, vgaFrame))
    for (int c = 0; c < 3; ++c)
      rgb.push_back(platform::DacTo8(screen.dac[index * 3u + static_cast<unsigned>(c)]));
  return rgb;
}

namespace png_detail {

inline uint32_t Crc(const uint8_t* data, std::size_t size, uint32_t crc = 0xFFFFFFFFu) {
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  Put32(png, Crc(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
}

}  // namespace png_detail

inline void SaveTextScreenPicture(const platform::TextScreen& screen, uint64_t vgaFrame,
                                  const std::string& name) {
  using namespace png_detail;
  const char* dir = std::getenv("TAVORIN_TEXT_SCREEN_DIR");
  if (dir == nullptr || dir[0] == '\0') return;
  const std::vector<uint8_t> rgb = TextScreenRgb(screen, vgaFrame);
  // Rows of a filter byte and RGB triples.
  const std::size_t stride = static_cast<std::size_t>(screen.width) * 3;
  std::vector<uint8_t> raw;
  for (int y = 0; y < screen.height; ++y) {
    raw.push_back(0);
    const auto row = rgb.begin() + static_cast<std::ptrdiff_t>(y * stride);
    raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(stride));
  }
  // zlib: a header, stored blocks of at most 65,535 bytes, the Adler-32.
  std::vector<uint8_t> z = {0x78, 0x01};
  for (std::size_t at = 0; at < raw.size(); at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
             raw.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32(header, screen.width);
  Put32(header, screen.height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

}  // namespace testing_support
