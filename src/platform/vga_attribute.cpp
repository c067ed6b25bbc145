// The VGA's attribute controller: the 16 palette registers that turn a text
// colour (or a 16-colour pixel) into a DAC index, and the registers of the
// attribute byte's meaning.
//
// Port 3C0h takes an index and then its data, in turn; a read of input status
// 1 (3DAh, 3BAh) sets the turn back to the index. Reading 3C0h gives the index,
// 3C1h the indexed register. Index bits 0-4 choose the register; bit 5, the
// palette address source, must be set for the screen to show, and while it is
// set the palette registers take no writes.
//   00h-0Fh palette: 6 bits, the DAC index for each colour.
//   10h mode control: bit 0 graphics, bit 1 monochrome attributes, bit 2 line
//       graphics (the ninth dot of C0h-DFh repeats the eighth), bit 3 blink
//       (attribute bit 7 blinks instead of brightening the background),
//       bit 7 colour select bits 0-1 stand for palette bits 4-5.
//   11h overscan: the border's DAC index.
//   12h colour plane enable: bits 0-3 mask a colour before the palette.
//   14h colour select: bits 2-3 become DAC index bits 6-7 (bits 0-1: 4-5, with 10h bit 7).
#include "platform/vga.h"

namespace platform {

namespace {

constexpr uint8_t kPaletteRegisters = 0x10;
constexpr uint8_t kIndexBits = 0x1F;
constexpr uint8_t kPaletteBits = 0x3F;

}  // namespace

void Vga::AttributeOut(uint8_t value) {
  if (!attributeData_) {
    attributeIndex_ = static_cast<uint8_t>(value & (kIndexBits | kPaletteAddressSource));
    attributeData_ = true;
    return;
  }
  attributeData_ = false;
  const uint8_t index = attributeIndex_ & kIndexBits;
  if (index < kPaletteRegisters) {
    // The palette belongs to the display while the screen shows.
    if (!ScreenShown()) attribute_[index] = static_cast<uint8_t>(value & kPaletteBits);
  } else if (index < kAttributeRegisters) {
    attribute_[index] = value;
  }
}

}  // namespace platform
