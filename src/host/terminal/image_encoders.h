// The picture as one image for terminals that draw pixels: sixel (through
// libsixel, with the frame's 256 colours as a fixed palette, so colours stay
// exact) and the kitty image protocol. Each frame is a whole image; no I/O here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/picture_layout.h"

struct sixel_output;
struct sixel_dither;

namespace host {

class SixelEncoder {
 public:
  SixelEncoder();
  ~SixelEncoder();
  SixelEncoder(const SixelEncoder&) = delete;
  SixelEncoder& operator=(const SixelEncoder&) = delete;

  bool Ready() const { return output_ != nullptr && dither_ != nullptr; }
  // The image's pixel size and cells; the next Encode clears the screen first.
  void Layout(const PixelFit& fit);
  void Reset() { clear_ = true; }
  // Appends a cursor move and the frame (320 x 200 indices, 6-bit DAC) as a sixel image.
  bool Encode(const uint8_t* pixels, const uint8_t* dac, std::string& out);

 private:
  static int Collect(char* data, int size, void* self);

  sixel_output* output_ = nullptr;
  sixel_dither* dither_ = nullptr;
  PixelFit fit_;
  bool clear_ = true;
  std::vector<uint8_t> scaled_;
  std::vector<int> sourceColumn_;  // image column -> frame column
  std::string* target_ = nullptr;
};

class KittyEncoder {
 public:
  // The cells the image is scaled into; the next Encode clears the screen first.
  void Layout(const CellRect& cells);
  void Reset() { clear_ = true; }
  // Appends a cursor move and the frame as a zlib-compressed RGB image placed
  // over the picture's cells; the image before it is deleted after it shows.
  void Encode(const uint8_t* pixels, const uint8_t* dac, std::string& out);

 private:
  CellRect cells_;
  bool clear_ = true;
  int lastId_ = 0;
  std::vector<uint8_t> rgb_;
  std::vector<uint8_t> packed_;
};

// Standard base64 (RFC 4648, with padding), appended to out.
void AppendBase64(const uint8_t* data, std::size_t size, std::string& out);

}  // namespace host
