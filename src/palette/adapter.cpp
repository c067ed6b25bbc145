// Display adapter detection: one INT 10h AX=1A00h call at start-up decides
// whether the colour registers may be touched. No other BIOS service is asked.
#include "palette/adapter.h"

#include "platform/registers.h"
#include "runtime/system.h"

bool VgaPresent = false;

namespace {

constexpr uint16_t kReadDisplayCombination = 0x1A00;
constexpr uint8_t kFunctionSupported = 0x1A;  // AL on return when the BIOS knows the call
constexpr uint8_t kVgaMonochrome = 0x07;
constexpr uint8_t kVgaColour = 0x08;

rt::Registers regs;

}  // namespace

void InitAdapterDetection() {
  regs = rt::Registers{};
  DetectAdapter();
}

void ResetAdapterDetection() {
  VgaPresent = false;
  regs = rt::Registers{};
}

void DetectAdapter() {
  // Every other register enters as it stands, all zero on the only call.
  regs.ax = kReadDisplayCombination;
  rt::Intr(0x10, regs);
  // BL is the active display; the alternate one in BH does not count.
  const uint8_t activeDisplay = platform::Lo(regs.bx);
  VgaPresent = platform::Lo(regs.ax) == kFunctionSupported &&
               (activeDisplay == kVgaMonochrome || activeDisplay == kVgaColour);
}
