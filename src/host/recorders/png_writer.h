// The PNG encoder behind screenshots: indexed pictures of a frame's own
// indices with its DAC as the palette, and RGB pictures for everything a
// look or a text screen draws. Internal to the recorders; not a general PNG
// writer.
#pragma once

#include <cstdint>
#include <string>

#include "host/recorders/safe_file.h"

namespace host {

// 5 x 6 blocks make the 4:3 picture square-pixelled at 1,600 x 1,200.
constexpr int kScaleX = 5;
constexpr int kScaleY = 6;

// Encodes into an open file; on failure error says why (the file's own error
// when the disk failed). The frame at 320 x 200 with the pHYs of its 4:3
// shape, or scaled 5 x 6 without one.
bool EncodeIndexedPng(SafeFile& file, const uint8_t* pixels, const uint8_t* dac6, bool scaled,
                      std::string& error);

// An 8-bit RGB PNG of width x height pixels given as R, G, B, A bytes (the
// alpha is dropped). shownAt43: the picture is shown 4:3 whatever its pixel
// count, and the pHYs chunk says so; otherwise its pixels are square.
bool EncodeRgbPng(SafeFile& file, const uint32_t* rgba, int width, int height, bool shownAt43,
                  std::string& error);

}  // namespace host
