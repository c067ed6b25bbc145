// The block move and fill under the frame buffer: the bytes of four-byte
// units in ascending addresses. No segment carry; callers pass whole surfaces.
#include "video/block.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

void MoveDwords(const uint8_t* source, uint8_t* destination, uint16_t count) {
  const std::size_t bytes = 4u * std::size_t{count};
  const auto from = reinterpret_cast<uintptr_t>(source), to = reinterpret_cast<uintptr_t>(destination);
  if (from + bytes <= to || to + bytes <= from) {
    // Apart, every order of copying leaves the bytes of the forward pass;
    // the C library's copy is the fastest.
    std::memcpy(destination, source, bytes);
    return;
  }
  for (uint16_t i = 0; i < count; ++i) {
    // Through a word, so a source equal to the destination is a plain no-op
    // copy, and an overlap repeats what the pass has copied already.
    uint32_t unit;
    std::memcpy(&unit, source + 4u * i, 4);
    std::memcpy(destination + 4u * i, &unit, 4);
  }
}

void FillBytes(uint8_t* destination, uint16_t count, uint8_t value) {
  // Align first so that the four-byte stores of a longer fill fall on boundaries.
  const auto misalignment = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(destination) % 4u);
  if (count > 4 && misalignment != 0) {
    const auto lead = static_cast<uint16_t>(4u - misalignment);
    for (uint16_t k = 0; k < lead; ++k) *destination++ = value;
    count = static_cast<uint16_t>(count - lead);
  }
  // The words and the last count mod 4 bytes: the same bytes as four-byte
  // stores and single ones, by the C library's fill.
  std::memset(destination, value, count);
}
