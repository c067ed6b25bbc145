// The video BIOS services (INT 10h) for modes and ROM text fonts, and the text
// state saved before graphics and restored after. No BIOS result is tested.
#include "video/video_bios.h"

#include <cstdint>

#include "platform/machine.h"
#include "platform/registers.h"
#include "runtime/system.h"

const uint8_t FontLoadCodes[4] = {0x14, 0x12, 0x11, 0x14};
uint16_t TextColumns = 80;
uint8_t SavedVideoMode = 3;
FontKind SavedFontKind = 0;

namespace {

constexpr uint8_t kVideoInterrupt = 0x10;
constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint16_t kGetMode = 0x0F00;
constexpr uint16_t kFontInfo = 0x1130;
constexpr uint16_t kFontInfoOfInt43 = 0x0100;  // BH = 01h: the font the INT 43h vector points to
constexpr uint16_t kLoadRomFont = 0x1100;
constexpr uint16_t kColumnsWord = 0x4A;  // 0040h:004Ah

// One record for every call: fields a call does not write keep what the last call returned.
rt::Registers regs;

}  // namespace

void InitVideoBios() { SaveTextState(); }

void ResetVideoBios() {
  TextColumns = 80;
  SavedVideoMode = 3;
  SavedFontKind = 0;
  regs = rt::Registers{};
}

void VideoCall(uint16_t ax) { VideoCallBx(ax, 0); }

void VideoCallBx(uint16_t ax, uint16_t bx) {
  regs.ax = ax;
  regs.bx = bx;
  rt::Intr(kVideoInterrupt, regs);
}

void SetVideoMode(uint8_t mode) { VideoCall(mode); }

uint8_t GetVideoMode() {
  VideoCall(kGetMode);
  return platform::Lo(regs.ax);
}

FontKind DetectTextFontKind() {
  VideoCallBx(kFontInfo, kFontInfoOfInt43);
  const uint8_t height = platform::Lo(regs.cx);
  if (height >= 16) return 3;
  if (height >= 14) return 2;
  return 1;
}

void SetTextFont(FontKind kind) {
  if (kind > 3) kind = 0;
  // The text-mode loads also set the rows for the font's height.
  VideoCall(static_cast<uint16_t>(kLoadRomFont + FontLoadCodes[kind]));
  TextColumns = platform::BiosDataWord(kColumnsWord);
}

void SaveTextState() {
  SavedVideoMode = GetVideoMode();
  SavedFontKind = DetectTextFontKind();
}

void RestoreTextState() {
  if (GetVideoMode() != SavedVideoMode) SetVideoMode(SavedVideoMode);
  // Always: a mode set comes up with its default font, and an equal mode may have another.
  SetTextFont(SavedFontKind);
}

void EnterGraphics() {
  SaveTextState();
  SetVideoMode(kGraphicsMode);  // the BIOS mode set clears video memory
}

void LeaveGraphics() { RestoreTextState(); }
