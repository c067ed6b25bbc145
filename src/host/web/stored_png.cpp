// The stored-deflate PNG writer: IHDR, PLTE, pHYs, one IDAT holding a zlib
// stream of stored blocks (filter 0 on every row), IEND.
#include "host/web/stored_png.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/sinks.h"

namespace host::web {

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// A stored block carries at most 65,535 bytes (its length is 16 bits).
constexpr std::size_t kStoredBlockMax = 65535;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and the data, not the length.
  PutU32(out, Crc32(out.data() + typeAt, out.size() - typeAt));
}

}  // namespace

uint32_t Crc32(const uint8_t* data, std::size_t size, uint32_t crc) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

uint32_t Adler32(const uint8_t* data, std::size_t size, uint32_t adler) {
  constexpr uint32_t kMod = 65521;
  // 5,552 bytes is the most that can be summed before b may pass 32 bits.
  constexpr std::size_t kRun = 5552;
  uint32_t a = adler & 0xFFFFu, b = adler >> 16;
  while (size > 0) {
    const std::size_t n = std::min(size, kRun);
    for (std::size_t i = 0; i < n; ++i) {
      a += data[i];
      b += a;
    }
    a %= kMod;
    b %= kMod;
    data += n;
    size -= n;
  }
  return b << 16 | a;
}

std::vector<uint8_t> EncodeIndexedPng(const uint8_t* indices, int width, int height, const uint8_t* dac6,
                                      PixelShape shape) {
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  std::vector<uint8_t> ihdr;
  PutU32(ihdr, static_cast<uint32_t>(width));
  PutU32(ihdr, static_cast<uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8 bits, indexed, deflate, no filter set, no interlace
  PutChunk(out, "IHDR", ihdr);

  std::vector<uint8_t> plte(768);
  for (std::size_t i = 0; i < plte.size(); ++i)
    plte[i] = platform::DacTo8(static_cast<uint8_t>(dac6[i] & 0x3F));
  PutChunk(out, "PLTE", plte);

  std::vector<uint8_t> phys;
  PutU32(phys, shape.perUnitX);
  PutU32(phys, shape.perUnitY);
  phys.push_back(0);  // unit unknown: an aspect ratio only
  PutChunk(out, "pHYs", phys);

  // Each row: filter type 0, then its indices.
  std::vector<uint8_t> raw;
  raw.reserve(h * (w + 1));
  for (std::size_t y = 0; y < h; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), indices + y * w, indices + (y + 1) * w);
  }
  std::vector<uint8_t> zlib = {0x78,
                               0x01};  // deflate, 32K window, no dictionary; (78h * 256 + 01h) % 31 == 0
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(raw.size() - at, kStoredBlockMax);
    const bool last = at + n == raw.size();
    zlib.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    const auto len = static_cast<uint16_t>(n), nlen = static_cast<uint16_t>(~len);
    zlib.insert(zlib.end(), {static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8),
                             static_cast<uint8_t>(nlen), static_cast<uint8_t>(nlen >> 8)});
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  PutU32(zlib, Adler32(raw.data(), raw.size()));
  PutChunk(out, "IDAT", zlib);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace host::web
