// Indexed PNGs without zlib, for the page's screenshots: the rows go into
// stored (uncompressed) deflate blocks, so the writer needs only its own
// CRC-32 and Adler-32. Not a general PNG writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host::web {

// CRC-32 of PNG chunks (ISO-HDLC, reflected 0xEDB88320), continued from crc.
uint32_t Crc32(const uint8_t* data, std::size_t size, uint32_t crc = 0);
// Adler-32 of the zlib stream, continued from adler.
uint32_t Adler32(const uint8_t* data, std::size_t size, uint32_t adler = 1);

// The pixel shape as a pHYs chunk: pixels per unit across and down, unit
// unknown. A 320 x 200 frame shown 4:3 has 6 across and 5 down.
struct PixelShape {
  uint32_t perUnitX = 6;
  uint32_t perUnitY = 5;
};

// An 8-bit indexed PNG of width x height indices, its palette the 256 6-bit
// DAC entries shown as 8 bits.
std::vector<uint8_t> EncodeIndexedPng(const uint8_t* indices, int width, int height, const uint8_t* dac6,
                                      PixelShape shape = {});

}  // namespace host::web
