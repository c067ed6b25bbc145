// The VGA's CRT controller as the display reads it. Registers (3D4h index,
// 3D5h data; 3B4h/3B5h in monochrome):
//   01h horizontal display end: the characters of a row - 1.
//   07h overflow: bit 1 is bit 8 and bit 6 bit 9 of the vertical display end.
//   09h maximum scan line: bits 0-4, the scan lines of a character row - 1.
//   0Ah cursor start: bit 5 turns the cursor off, bits 0-4 its first scan line.
//   0Bh cursor end: bits 0-4, its last scan line.
//   0Ch/0Dh start address: the character shown first, high byte first.
//   0Eh/0Fh cursor location: the character the cursor is on, high byte first.
//   12h vertical display end: bits 0-7 of the last scan line shown.
//   13h offset: half the characters from one row's start to the next one's.
//   14h underline location: bits 0-4, the scan line underlined characters get.
// Addresses count characters (a character and its attribute, two bytes of the
// text window), as the text modes' odd/even addressing makes them.
#include "platform/vga.h"

namespace platform {

// The index keeps 5 bits; registers past 18h read as 0 and take no writes.
uint8_t Vga::CrtcIn(uint16_t port) {
  if ((port & 0x0F) == 0x04) return crtcIndex_;
  return CrtcRegister(crtcIndex_);
}

void Vga::CrtcOut(uint16_t port, uint8_t value) {
  if ((port & 0x0F) == 0x04) {
    crtcIndex_ = static_cast<uint8_t>(value & 0x1F);
  } else if (crtcIndex_ < kCrtcRegisters) {
    crtc_[crtcIndex_] = value;
  }
}

int Vga::ScanLines() const {
  const int overflow = crtc_[kOverflow];
  const int end = crtc_[kVerticalDisplayEnd] | ((overflow & 0x02) << 7) | ((overflow & 0x40) << 3);
  return end + 1;
}

}  // namespace platform
