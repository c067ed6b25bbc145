// What the BIOS found at power-on and reports: INT 11h the equipment word,
// INT 12h the memory size, and the text screen's size, all in the BIOS data
// area. Taken from the machine's configuration, which the program never reads.
#include <algorithm>

#include "platform/machine.h"
#include "platform/machine_internal.h"

namespace platform {

namespace {

using namespace internal;

constexpr uint16_t kCoprocessorBit = 0x0002;
constexpr uint16_t kColour80Columns = 0x0020;  // bits 5-4: the text mode it starts in

void EquipmentBios(Registers& regs) { regs.ax = BiosDataWord(kBdaEquipment); }
void MemorySizeBios(Registers& regs) { regs.ax = BiosDataWord(kBdaMemoryKib); }

}  // namespace

namespace internal {

void InstallEquipmentBios() {
  const MachineConfig& config = Config();
  SetBiosDataWord(kBdaEquipment, config.hasFpu ? kColour80Columns | kCoprocessorBit : kColour80Columns);
  SetBiosDataWord(kBdaMemoryKib, kConventionalKib);
  // The text screen follows the host's terminal, not the mode's 80 x 25.
  SetBiosDataWord(kBdaColumns, static_cast<uint16_t>(std::clamp(config.textColumns, 1, 255)));
  SetBiosDataByte(kBdaRowsMinusOne, static_cast<uint8_t>(std::clamp(config.textRows, 1, 255) - 1));
  SetVector(0x11, EquipmentBios);
  SetVector(0x12, MemorySizeBios);
}

}  // namespace internal

}  // namespace platform
