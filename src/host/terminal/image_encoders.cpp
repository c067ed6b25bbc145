// Sixel and kitty images of the frame. Sixel images are drawn at their pixel
// size, so the frame is scaled here (nearest neighbour); kitty scales the
// 320 x 200 image to the cells itself.
#include "host/terminal/image_encoders.h"

#include <sixel.h>
#include <zlib.h>

#include <algorithm>
#include <array>

#include "platform/sinks.h"

namespace host {

namespace {

// CellRect counts from 0 and the terminal from 1, so row 0, column 0 becomes "1;1".
void AppendCursorTo(const CellRect& cells, std::string& out) {
  out += "\x1b[" + std::to_string(cells.row + 1) + ";" + std::to_string(cells.column + 1) + "H";
}

}  // namespace

// Three bytes become four characters and a short tail is padded, so the length added is always a
// multiple of 4. A lone 0xFF gives v = 0xFF0000, indices 63 and 48, hence "/w=="; empty input adds
// nothing.
void AppendBase64(const uint8_t* data, std::size_t size, std::string& out) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  if (size - i == 1) {
    uint32_t v = uint32_t{data[i]} << 16;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out += "==";
  } else if (size - i == 2) {
    uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
}

SixelEncoder::SixelEncoder() {
  // The output keeps this object's address for Collect, so the encoder must stay where it was
  // built. A failed allocation leaves a null pointer, which Ready() reports and Encode refuses.
  if (SIXEL_FAILED(sixel_output_new(&output_, &SixelEncoder::Collect, this, nullptr))) output_ = nullptr;
  if (SIXEL_FAILED(sixel_dither_new(&dither_, 256, nullptr))) dither_ = nullptr;
  // PAL8 means one palette index per byte, which is how Encode fills scaled_.
  if (dither_ != nullptr) sixel_dither_set_pixelformat(dither_, SIXEL_PIXELFORMAT_PAL8);
  if (output_ != nullptr) sixel_output_set_encode_policy(output_, SIXEL_ENCODEPOLICY_FAST);
}

SixelEncoder::~SixelEncoder() {
  if (dither_ != nullptr) sixel_dither_unref(dither_);
  if (output_ != nullptr) sixel_output_unref(output_);
}

// libsixel hands over its output in pieces; each goes to the string that Encode has set as target_
// for the length of one sixel_encode call.
int SixelEncoder::Collect(char* data, int size, void* self) {
  auto* encoder = static_cast<SixelEncoder*>(self);
  if (encoder->target_ != nullptr && size > 0) encoder->target_->append(data, static_cast<std::size_t>(size));
  return size;
}

void SixelEncoder::Layout(const PixelFit& fit) {
  fit_ = fit;
  scaled_.assign(static_cast<std::size_t>(fit.width) * static_cast<std::size_t>(fit.height), 0);
  sourceColumn_.resize(static_cast<std::size_t>(std::max(fit.width, 0)));
  // Rounding down keeps the index inside the frame: at width 640, column 639 maps to 639 * 320 /
  // 640 = 319. A width of 0 skips the loop and so the division.
  for (int x = 0; x < fit.width; ++x)
    sourceColumn_[static_cast<std::size_t>(x)] = x * platform::kScreenWidth / fit.width;
  clear_ = true;
}

bool SixelEncoder::Encode(const uint8_t* pixels, const uint8_t* dac, std::string& out) {
  // Returning before clear_ is touched keeps the pending clear for the next successful start.
  if (!Ready() || fit_.width <= 0 || fit_.height <= 0) return false;
  if (clear_) {
    out += "\x1b[0m\x1b[2J";
    clear_ = false;
  }
  std::array<unsigned char, 768> palette;
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = platform::DacTo8(dac[i]);
  // The palette is loaded again for each frame because the DAC can change while the pixels stay
  // the same.
  sixel_dither_set_palette(dither_, palette.data());
  for (int y = 0; y < fit_.height; ++y) {
    const uint8_t* row = pixels + (y * platform::kScreenHeight / fit_.height) * platform::kScreenWidth;
    uint8_t* to = scaled_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(fit_.width);
    for (int x = 0; x < fit_.width; ++x) to[x] = row[sourceColumn_[static_cast<std::size_t>(x)]];
  }
  AppendCursorTo(fit_.cells, out);
  target_ = &out;
  SIXELSTATUS status = sixel_encode(scaled_.data(), fit_.width, fit_.height, 8, dither_, output_);
  // The string belongs to the caller, so the pointer must not outlive the call.
  target_ = nullptr;
  return !SIXEL_FAILED(status);
}

void KittyEncoder::Layout(const CellRect& cells) {
  cells_ = cells;
  clear_ = true;
}

void KittyEncoder::Encode(const uint8_t* pixels, const uint8_t* dac, std::string& out) {
  if (clear_) {
    // Deletes all images and their data, then resets the attributes before erasing, so that the
    // erased screen takes the default background.
    out += "\x1b_Ga=d,d=A,q=2\x1b\\\x1b[0m\x1b[2J";
    clear_ = false;
    // With 0 there is no earlier image to delete, and the next id is 1.
    lastId_ = 0;
  }
  rgb_.resize(static_cast<std::size_t>(platform::kScreenBytes) * 3);
  std::array<uint8_t, 768> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = platform::DacTo8(dac[i]);
  for (std::size_t i = 0; i < static_cast<std::size_t>(platform::kScreenBytes); ++i) {
    const uint8_t* c = &colours[std::size_t{pixels[i]} * 3];
    rgb_[3 * i] = c[0];
    rgb_[3 * i + 1] = c[1];
    rgb_[3 * i + 2] = c[2];
  }
  // compressBound gives the worst-case size; compress2 then lowers packedSize to the bytes
  // written, so packed_.size() is not the payload's length.
  uLongf packedSize = compressBound(static_cast<uLong>(rgb_.size()));
  packed_.resize(packedSize);
  bool compressed =
      compress2(packed_.data(), &packedSize, rgb_.data(), static_cast<uLong>(rgb_.size()), 1) == Z_OK;
  // If compression fails the raw RGB is sent, and the header must then leave out "o=z".
  const uint8_t* payload = compressed ? packed_.data() : rgb_.data();
  std::size_t payloadSize = compressed ? packedSize : rgb_.size();

  // Two image ids in turn: the new image is placed before the old one goes,
  // so nothing flickers.
  const int id = lastId_ == 1 ? 2 : 1;
  std::string data;
  AppendBase64(payload, payloadSize, data);
  AppendCursorTo(cells_, out);
  constexpr std::size_t kChunk = 4096;  // the protocol's largest chunk
  // 10000 characters go out as 4096, 4096 and 1808, with m=1, m=1 and m=0. Chunks before the last
  // must be a multiple of 4 long, which 4096 is.
  for (std::size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool more = at + kChunk < data.size();
    out += "\x1b_G";
    if (at == 0) {
      // Only the first chunk carries the image's keys. q=2 silences replies, which would otherwise
      // arrive as keyboard input, and C=1 keeps the cursor still.
      out += "a=T,f=24,s=320,v=200,q=2,C=1,i=" + std::to_string(id) + ",c=" + std::to_string(cells_.columns) +
             ",r=" + std::to_string(cells_.rows) + (compressed ? ",o=z" : "") + ",";
    }
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
    if (!more) break;
  }
  if (lastId_ != 0) out += "\x1b_Ga=d,d=I,i=" + std::to_string(lastId_) + ",q=2\x1b\\";
  lastId_ = id;
}

}  // namespace host
