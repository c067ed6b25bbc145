// The indexed PNG encoder behind screenshots: a frame's own indices and its
// DAC as the palette. Internal to the recorders; not a general PNG writer.
#pragma once

#include <cstdint>
#include <string>

#include "host/recorders/safe_file.h"

namespace host {

// 5 x 6 blocks make the 4:3 picture square-pixelled at 1,600 x 1,200.
constexpr int kScaleX = 5;
constexpr int kScaleY = 6;

// Where the scaled copy of a shot goes: "shots/a.png" -> "shots/a-scaled.png",
// "tavorin-0001.png" -> "tavorin-0001-scaled.png" (a dot in a directory is no
// extension).
std::string ScaledName(const std::string& path);

// Encodes into an open file; on failure error says why (the file's own error
// when the disk failed).
bool EncodeIndexedPng(SafeFile& file, const uint8_t* pixels, const uint8_t* dac6, bool scaled,
                      std::string& error);

}  // namespace host
