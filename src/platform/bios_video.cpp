// The video BIOS, INT 10h: mode set and query, the ROM text font loads, font
// information and the display combination code. Built on the machine's own
// ports and video memory, as a program would use them; no other services.
#include <cstring>
#include <optional>

#include "platform/machine.h"
#include "platform/machine_internal.h"
#include "platform/vga.h"

namespace platform {

namespace {

using namespace internal;

constexpr uint8_t kGraphics256 = 0x13;
constexpr int kTextScanLines = 400;  // the text modes' 400 lines, whatever the font

struct ModeInfo {
  uint8_t columns;
  uint8_t rows;
  uint8_t charHeight;
  bool text;
};

// The standard modes of a VGA BIOS; others are not supported and ignored.
std::optional<ModeInfo> LookUpMode(uint8_t mode) {
  switch (mode) {
    case 0x00:
    case 0x01:
      return ModeInfo{40, 25, 16, true};
    case 0x02:
    case 0x03:
    case 0x07:
      return ModeInfo{80, 25, 16, true};
    case 0x04:
    case 0x05:
    case 0x0D:
      return ModeInfo{40, 25, 8, false};
    case 0x06:
    case 0x0E:
      return ModeInfo{80, 25, 8, false};
    case 0x0F:
    case 0x10:
      return ModeInfo{80, 25, 14, false};
    case 0x11:
    case 0x12:
      return ModeInfo{80, 30, 16, false};
    case kGraphics256:
      return ModeInfo{40, 25, 8, false};
    default:
      return std::nullopt;
  }
}

bool InTextMode() {
  const auto info = LookUpMode(TheVga().mode);
  return info.has_value() && info->text;
}

// The rows, columns and character height the BIOS data area reports.
void PublishTextGeometry() {
  Vga& vga = TheVga();
  SetBiosDataByte(kBdaVideoMode, vga.mode);
  SetBiosDataWord(kBdaColumns, static_cast<uint16_t>(vga.textColumns));
  SetBiosDataByte(kBdaRowsMinusOne, static_cast<uint8_t>(vga.textRows - 1));
  SetBiosDataWord(kBdaCharHeight, vga.fontHeight);
}

// Loaded the way any program would: one index, then 768 data writes.
void LoadDefaultDac() {
  PortOut(Vga::kDacWriteIndex, 0);
  for (uint8_t v : DefaultDacTable()) PortOut(Vga::kDacData, v);
}

void EnterMode(uint8_t mode, bool clear) {
  const auto info = LookUpMode(mode);
  if (!info) return;
  Vga& vga = TheVga();
  vga.mode = mode;
  vga.textColumns = info->columns;
  vga.textRows = info->rows;
  vga.fontHeight = info->charHeight;
  if (mode == kGraphics256) {
    if (clear) std::memset(VideoMemory(), 0, 65536);
    LoadDefaultDac();
  }
  PublishTextGeometry();
}

void SetMode(Registers& regs) {
  const uint8_t mode = static_cast<uint8_t>(Lo(regs.ax) & 0x7Fu);
  const bool clear = (Lo(regs.ax) & 0x80u) == 0;  // bit 7 keeps the old picture
  if (!LookUpMode(mode)) return;
  EnterMode(mode, clear);
  if (DisplaySink* display = Display()) display->ModeChanged(mode);
}

void GetMode(Registers& regs) {
  SetLo(regs.ax, TheVga().mode);
  SetHi(regs.ax, Lo(BiosDataWord(kBdaColumns)));
  SetHi(regs.bx, 0);  // the active page
}

// AL 11h/12h/14h: a ROM font loaded and the rows reprogrammed for its height.
void LoadRomFont(uint8_t height) {
  if (!InTextMode()) return;
  Vga& vga = TheVga();
  vga.fontHeight = height;
  vga.textRows = kTextScanLines / height;
  PublishTextGeometry();
}

// AX=1130h: the current character height and rows whatever font BH asks for.
void FontInformation(Registers& regs) {
  const Vga& vga = TheVga();
  regs.cx = vga.fontHeight;
  SetLo(regs.dx, static_cast<uint8_t>(vga.textRows - 1));
}

void DisplayCombination(Registers& regs) {
  uint8_t code = 0;
  switch (Config().adapter) {
    case Adapter::kVga:
      code = 0x08;
      break;  // VGA, analog colour display
    case Adapter::kEga:
      code = 0x04;
      break;  // EGA, colour display
    case Adapter::kMcga:
      code = 0x0C;
      break;  // MCGA, analog colour display
    case Adapter::kNone:
      return;  // an older BIOS: AL comes back unchanged
  }
  SetLo(regs.ax, 0x1A);
  regs.bx = code;  // BH 0: no alternate display
}

void VideoBios(Registers& regs) {
  switch (Hi(regs.ax)) {
    case 0x00:
      SetMode(regs);
      break;
    case 0x0F:
      GetMode(regs);
      break;
    case 0x11:
      switch (Lo(regs.ax)) {
        case 0x11:
          LoadRomFont(14);
          break;
        case 0x12:
          LoadRomFont(8);
          break;
        case 0x14:
          LoadRomFont(16);
          break;
        case 0x30:
          FontInformation(regs);
          break;
        default:
          break;
      }
      break;
    case 0x1A:
      if (Lo(regs.ax) == 0x00) DisplayCombination(regs);
      break;
    default:
      break;
  }
}

}  // namespace

namespace internal {

void InstallVideoBios() {
  SetVector(0x10, VideoBios);
  // The power-on self test leaves the colour text mode up, unannounced.
  EnterMode(0x03, true);
  LoadDefaultDac();
}

}  // namespace internal

}  // namespace platform
