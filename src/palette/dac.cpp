// The DAC routines: 8-bit components in memory to and from the 6-bit colour
// registers, through the VGA's ports. No state of their own.
//
// Port 3C7h (write): entry number of the first entry to read.
// Port 3C8h (write): entry number of the first entry to write.
// Port 3C9h (read/write): red, green, blue of the current entry in turn; after
// the third transfer the DAC moves on to the next entry by itself.
#include "palette/dac.h"

#include "platform/machine.h"

namespace {

constexpr uint16_t kDacReadIndexPort = 0x3C7;
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;

// The DAC keeps only the top 6 bits of a component.
void SendComponent(uint8_t value) { platform::PortOut(kDacDataPort, static_cast<uint8_t>(value >> 2)); }
uint8_t ReceiveComponent() { return static_cast<uint8_t>(platform::PortIn(kDacDataPort) * 4u); }

}  // namespace

void DacSetEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  platform::PortOut(kDacWriteIndexPort, index);
  SendComponent(red);
  SendComponent(green);
  SendComponent(blue);
}

void DacWriteAll(const PaletteTable& table) {
  // One index write: the auto-increment walks all 256 entries.
  platform::PortOut(kDacWriteIndexPort, 0);
  for (const RgbColour& colour : table) {
    SendComponent(colour.red);
    SendComponent(colour.green);
    SendComponent(colour.blue);
  }
}

void DacReadAll(PaletteTable& table) {
  platform::PortOut(kDacReadIndexPort, 0);
  for (RgbColour& colour : table) {
    colour.red = ReceiveComponent();
    colour.green = ReceiveComponent();
    colour.blue = ReceiveComponent();
  }
}
