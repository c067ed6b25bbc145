// What the BIOS found at power-on and reports: INT 11h the equipment word and
// INT 12h the memory size, both kept in the BIOS data area. Taken from the
// machine's configuration, which the program never reads.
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
  SetVector(0x11, EquipmentBios);
  SetVector(0x12, MemorySizeBios);
}

}  // namespace internal

}  // namespace platform
