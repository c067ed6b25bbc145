// The ten-field register record of a software interrupt, as the BIOS and DOS
// see it. Only a record: no processor is emulated.
#pragma once

#include <cstdint>

namespace platform {

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;
};

constexpr uint8_t Lo(uint16_t word) { return static_cast<uint8_t>(word & 0xFFu); }
constexpr uint8_t Hi(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
constexpr uint16_t Word(uint8_t hi, uint8_t lo) { return static_cast<uint16_t>((hi << 8) | lo); }
inline void SetLo(uint16_t& word, uint8_t value) { word = static_cast<uint16_t>((word & 0xFF00u) | value); }
inline void SetHi(uint16_t& word, uint8_t value) {
  word = static_cast<uint16_t>((word & 0x00FFu) | (value << 8));
}

// An interrupt handler: a C++ function that gets the registers of the caller and
// may change them, as an IRET handler would.
using InterruptHandler = void (*)(Registers& regs);

}  // namespace platform
