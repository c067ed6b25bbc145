// What a shot shows and the two pictures made of it: the exact one and the
// 4:3 copy in a look. Internal to the recorders.
#pragma once

#include <cstdint>
#include <string>

#include "host/look/look.h"
#include "host/recorders/safe_file.h"
#include "platform/sinks.h"

namespace host {

// The copy's size: 5 x 6 blocks of mode 13h, and 3 output rows for each of
// the 400 beam lines of every mode, which crt needs.
constexpr int kCopyWidth = 1600;
constexpr int kCopyHeight = 1200;

// A graphics frame (mode 13h's 320 x 200 indices with their DAC) or, when
// text is set, a text screen.
struct ShotScreen {
  const uint8_t* pixels = nullptr;
  const uint8_t* dac6 = nullptr;
  const platform::TextScreen* text = nullptr;
};

// The exact picture: a frame as an indexed PNG of its own indices and
// palette; a text screen as an RGB PNG of its picture at its own size, with
// blink and cursor as at its vgaFrame. Both say in pHYs that they are 4:3.
bool EncodeShot(SafeFile& file, const ShotScreen& screen, std::string& error);
// The copy at kCopyWidth x kCopyHeight drawn in the look: RGB, but for a
// frame in sharp, which is the exact 5 x 6 blocks and stays indexed.
bool EncodeShotCopy(SafeFile& file, const ShotScreen& screen, look::Look look, std::string& error);

// "-scaled" for sharp, "-crt" for crt: what a copy's name adds.
const char* CopyTag(look::Look look);
// Where the copy of a shot goes: "shots/a.png" -> "shots/a-scaled.png" (or
// "shots/a-crt.png"); a dot in a directory is no extension.
std::string CopyName(const std::string& path, look::Look look);

}  // namespace host
