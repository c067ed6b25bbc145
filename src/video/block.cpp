// The block move and fill under the frame buffer: four-byte units in ascending
// addresses. No overlap handling and no segment carry; callers pass whole surfaces.
#include "video/block.h"

#include <cstdint>
#include <cstring>

void MoveDwords(const uint8_t* source, uint8_t* destination, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    // Through a word, so a source equal to the destination is a plain no-op copy.
    uint32_t unit;
    std::memcpy(&unit, source + 4u * i, 4);
    std::memcpy(destination + 4u * i, &unit, 4);
  }
}

void FillBytes(uint8_t* destination, uint16_t count, uint8_t value) {
  const uint32_t pattern = 0x01010101u * value;
  // Align first so that the four-byte stores of a longer fill fall on boundaries.
  const auto misalignment = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(destination) % 4u);
  if (count > 4 && misalignment != 0) {
    const auto lead = static_cast<uint16_t>(4u - misalignment);
    for (uint16_t k = 0; k < lead; ++k) *destination++ = value;
    count = static_cast<uint16_t>(count - lead);
  }
  for (uint16_t n = count / 4u; n > 0; --n) {
    std::memcpy(destination, &pattern, 4);
    destination += 4;
  }
  for (uint16_t n = count % 4u; n > 0; --n) *destination++ = value;
}
