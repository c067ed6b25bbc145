// The text screen's picture in RGB for a test to look at: rendered by the
// machine, coloured through the screen's own DAC, and saved as a binary PPM
// when TAVORIN_TEXT_SCREEN_DIR names a directory (for a person to view).
#pragma once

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

inline void SaveTextScreenPicture(const platform::TextScreen& screen, uint64_t vgaFrame,
                                  const std::string& name) {
  const char* dir = std::getenv("TAVORIN_TEXT_SCREEN_DIR");
  if (dir == nullptr || dir[0] == '\0') return;
  const std::vector<uint8_t> indices = TextScreenIndices(screen, vgaFrame);
  std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
  out << "P6\n" << screen.width << " " << screen.height << "\n255\n";
  for (uint8_t index : indices) {
    for (int c = 0; c < 3; ++c) out.put(static_cast<char>(platform::DacTo8(screen.dac[index * 3u + c])));
  }
}

}  // namespace testing_support
