// The video BIOS, INT 10h: mode set and query, the ROM text font loads, font
// information and the display combination code; the text services (cursor,
// scroll, characters, teletype) are in bios_video_text.cpp. Built on the
// machine's own ports and memory, as a program would use them; no other
// services.
//
// A text mode set (00h-03h, 07h) programs the VGA for 400 scan lines of 9-dot
// cells, loads the 8 x 16 font into map 0, the attribute palette 00 01 02 03
// 04 05 14 07 38-3F (07h: the monochrome one) and the DAC's first 64 entries
// with the 64 colours those name (the rest black), and fills every page with
// blanks in attribute 07h unless AL bit 7 is set.
#include <cstring>
#include <optional>

#include "platform/machine.h"
#include "platform/machine_internal.h"
#include "platform/rom_fonts.h"
#include "platform/vga.h"

namespace platform {

namespace {

using namespace internal;

constexpr uint8_t kGraphics256 = 0x13;
constexpr uint8_t kMonoText = 0x07;
constexpr int kTextScanLines = 400;  // the text modes' 400 lines, whatever the font
constexpr uint8_t kKeepMemoryBit = 0x80;
constexpr uint8_t kVideoRam256K = 0x60;          // 0087h bits 5-6
constexpr uint16_t kColourCursorShape = 0x0607;  // CGA-style, as 0060h keeps it
constexpr uint16_t kMonoCursorShape = 0x0B0C;

struct ModeInfo {
  uint8_t columns;
  uint8_t rows;
  uint8_t charHeight;
  bool text;
  bool mono;
  uint16_t pageBytes;
};

// The standard modes of a VGA BIOS; others are not supported and ignored.
std::optional<ModeInfo> LookUpMode(uint8_t mode) {
  switch (mode) {
    case 0x00:
    case 0x01:
      return ModeInfo{40, 25, 16, true, false, 0x0800};
    case 0x02:
    case 0x03:
      return ModeInfo{80, 25, 16, true, false, 0x1000};
    case kMonoText:
      return ModeInfo{80, 25, 16, true, true, 0x1000};
    case 0x04:
    case 0x05:
      return ModeInfo{40, 25, 8, false, false, 0x4000};
    case 0x0D:
      return ModeInfo{40, 25, 8, false, false, 0x2000};
    case 0x06:
    case 0x0E:
      return ModeInfo{80, 25, 8, false, false, 0x4000};
    case 0x0F:
    case 0x10:
      return ModeInfo{80, 25, 14, false, mode == 0x0F, 0x8000};
    case 0x11:
    case 0x12:
      return ModeInfo{80, 30, 16, false, false, 0xA000};
    case kGraphics256:
      return ModeInfo{40, 25, 8, false, false, 0xFA00};
    default:
      return std::nullopt;
  }
}

uint16_t CrtcPort() { return BiosDataWord(kBdaCrtcPort); }

void CrtcOut(uint8_t index, uint8_t value) {
  PortOut(CrtcPort(), index);
  PortOut(static_cast<uint16_t>(CrtcPort() + 1u), value);
}

uint8_t CrtcIn(uint8_t index) {
  PortOut(CrtcPort(), index);
  return PortIn(static_cast<uint16_t>(CrtcPort() + 1u));
}

void SequencerOut(uint8_t index, uint8_t value) {
  PortOut(Vga::kSequencerIndex, index);
  PortOut(Vga::kSequencerData, value);
}

// The attribute controller, with the palette address source cleared (the
// screen dark) until ShowScreen; reading input status 1 starts at the index.
void AttributeOut(uint8_t index, uint8_t value) {
  PortIn(static_cast<uint16_t>(CrtcPort() + 6u));
  PortOut(Vga::kAttributeIndex, index);
  PortOut(Vga::kAttributeIndex, value);
}

void ShowScreen() {
  PortIn(static_cast<uint16_t>(CrtcPort() + 6u));
  PortOut(Vga::kAttributeIndex, Vga::kPaletteAddressSource);
}

void SetVerticalDisplayEnd(int scanLines) {
  const int end = scanLines - 1;
  const uint8_t overflow =
      static_cast<uint8_t>((CrtcIn(Vga::kOverflow) & ~0x42) | ((end >> 7) & 0x02) | ((end >> 3) & 0x40));
  CrtcOut(Vga::kVerticalDisplayEnd, static_cast<uint8_t>(end & 0xFF));
  CrtcOut(Vga::kOverflow, overflow);
}

// The BIOS's underline cursor in the CRT controller's scan lines: the
// CGA-style shape it keeps at 0060h, fitted to the font's height.
void SetUnderlineCursor(int charHeight) {
  const int start = charHeight <= 8 ? charHeight - 2 : charHeight - 3;
  CrtcOut(Vga::kCursorStart, static_cast<uint8_t>(start));
  CrtcOut(Vga::kCursorEnd, static_cast<uint8_t>(start + 1));
}

// Loaded the way any program would: one index, then 768 data writes.
void LoadDefaultDac() {
  PortOut(Vga::kDacWriteIndex, 0);
  for (uint8_t v : DefaultDacTable()) PortOut(Vga::kDacData, v);
}

// The 64 colours of the text modes' palette values: bits 0-2 blue, green and
// red at two thirds, bits 3-5 the same at one third. Monochrome: bit 3 the
// normal and bit 4 the bright part of a grey.
void LoadTextDac(bool mono) {
  PortOut(Vga::kDacWriteIndex, 0);
  for (int entry = 0; entry < 256; ++entry) {
    for (int component = 0; component < 3; ++component) {
      uint8_t value = 0;
      if (entry < 64 && mono) {
        value = static_cast<uint8_t>(((entry & 0x08) != 0 ? 0x2A : 0) + ((entry & 0x10) != 0 ? 0x15 : 0));
      } else if (entry < 64) {
        const int bit = 2 - component;  // red, green, blue: bits 2, 1, 0 and 5, 4, 3
        value = static_cast<uint8_t>(((entry >> bit) & 1) * 0x2A + ((entry >> (bit + 3)) & 1) * 0x15);
      }
      PortOut(Vga::kDacData, value);
    }
  }
}

constexpr uint8_t kColourPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr uint8_t kMonoPalette[16] = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                      0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};

// A ROM font into map `map` of the font plane (which a card's BIOS reaches
// through the sequencer's map mask; here directly), 32 bytes a glyph. In the
// 9-dot modes a few glyphs are taken from the font's 9-dot form.
void LoadFont(int map, int charHeight) {
  Vga& vga = TheVga();
  uint8_t* plane = vga.FontMemory() + (map & (Vga::kFontMaps - 1)) * Vga::kFontMapBytes;
  std::memset(plane, 0, Vga::kFontMapBytes);
  const uint8_t* rows = charHeight == 16   ? kRomFont8x16.data()
                        : charHeight == 14 ? kRomFont8x14.data()
                                           : kRomFont8x8.data();
  for (int c = 0; c < 256; ++c)
    std::memcpy(plane + c * 32, rows + c * charHeight, static_cast<size_t>(charHeight));
  const bool nineDot = (vga.SequencerRegister(Vga::kClockingMode) & 0x01) == 0;
  if (nineDot && charHeight == 16) {
    for (const auto& g : kRomFont8x16NineDot) std::memcpy(plane + g.code * 32, g.rows.data(), g.rows.size());
  } else if (nineDot && charHeight == 14) {
    for (const auto& g : kRomFont8x14NineDot) std::memcpy(plane + g.code * 32, g.rows.data(), g.rows.size());
  }
  vga.FontChanged();
}

// The rows, columns, character height and page size the BIOS data area reports.
void PublishTextGeometry(int columns, int rows, int charHeight, uint16_t pageBytes) {
  SetBiosDataWord(kBdaColumns, static_cast<uint16_t>(columns));
  SetBiosDataByte(kBdaRowsMinusOne, static_cast<uint8_t>(rows - 1));
  SetBiosDataWord(kBdaCharHeight, static_cast<uint16_t>(charHeight));
  SetBiosDataWord(kBdaPageSize, pageBytes);
}

// A page of text, rounded up to whole 256 bytes: 4,096 for 80 x 25.
uint16_t TextPageBytes(int columns, int rows) {
  return static_cast<uint16_t>((columns * rows * 2 + 0xFF) & ~0xFF);
}

void ProgramTextMode(const ModeInfo& info, bool clear) {
  SetBiosDataWord(kBdaCrtcPort, info.mono ? Vga::kCrtcIndexMono : Vga::kCrtcIndexColour);
  PortOut(Vga::kMiscOutputWrite, info.mono ? 0x66 : 0x67);  // bit 0: the CRT controller at 3Dxh
  SequencerOut(Vga::kClockingMode, info.columns == 40 ? 0x08 : 0x00);
  SequencerOut(Vga::kCharacterMapSelect, 0x00);
  CrtcOut(Vga::kHorizontalDisplayEnd, static_cast<uint8_t>(info.columns - 1));
  CrtcOut(Vga::kMaxScanLine, static_cast<uint8_t>(info.charHeight - 1));
  SetVerticalDisplayEnd(kTextScanLines);
  SetUnderlineCursor(info.charHeight);
  for (uint8_t r : {Vga::kStartHigh, Vga::kStartLow, Vga::kCursorHigh, Vga::kCursorLow}) CrtcOut(r, 0);
  CrtcOut(Vga::kOffset, static_cast<uint8_t>(info.columns / 2));
  // Colour modes put the underline below the cell, out of sight.
  CrtcOut(Vga::kUnderline, info.mono ? static_cast<uint8_t>(info.charHeight - 1) : 0x1F);
  CrtcOut(Vga::kModeControl, 0xA3);
  const uint8_t* palette = info.mono ? kMonoPalette : kColourPalette;
  for (uint8_t i = 0; i < 16; ++i) AttributeOut(i, palette[i]);
  AttributeOut(Vga::kAttributeMode, info.mono ? 0x0E : 0x0C);
  AttributeOut(Vga::kOverscan, 0x00);
  AttributeOut(Vga::kColourPlaneEnable, 0x0F);
  AttributeOut(Vga::kPanning, 0x08);
  AttributeOut(Vga::kColourSelect, 0x00);
  LoadFont(0, info.charHeight);
  LoadTextDac(info.mono);
  if (clear) {
    uint8_t* text = TheVga().TextMemory();
    for (int i = 0; i < Vga::kTextMemoryBytes; i += 2) {
      text[i] = ' ';
      text[i + 1] = 0x07;
    }
  }
  ShowScreen();
  SetBiosDataWord(kBdaCursorShape, info.mono ? kMonoCursorShape : kColourCursorShape);
}

void ProgramGraphicsMode(const ModeInfo& info, uint8_t mode, bool clear) {
  SetBiosDataWord(kBdaCrtcPort, info.mono ? Vga::kCrtcIndexMono : Vga::kCrtcIndexColour);
  PortOut(Vga::kMiscOutputWrite, info.mono ? 0x62 : 0x63);
  if (mode != kGraphics256) {
    // Not drawn by this machine: only the text and its cursor go away.
    CrtcOut(Vga::kCursorStart, 0x20);
    AttributeOut(Vga::kAttributeMode, 0x01);
    ShowScreen();
    return;
  }
  SequencerOut(Vga::kClockingMode, 0x01);
  SequencerOut(Vga::kCharacterMapSelect, 0x00);
  CrtcOut(Vga::kHorizontalDisplayEnd, 0x4F);
  CrtcOut(Vga::kMaxScanLine, 0x41);  // two scan lines a pixel row
  SetVerticalDisplayEnd(kTextScanLines);
  CrtcOut(Vga::kCursorStart, 0x20);
  CrtcOut(Vga::kOffset, 0x28);
  CrtcOut(Vga::kUnderline, 0x40);
  CrtcOut(Vga::kModeControl, 0xA3);
  for (uint8_t i = 0; i < 16; ++i) AttributeOut(i, i);
  AttributeOut(Vga::kAttributeMode, 0x41);
  AttributeOut(Vga::kOverscan, 0x00);
  AttributeOut(Vga::kColourPlaneEnable, 0x0F);
  AttributeOut(Vga::kPanning, 0x00);
  AttributeOut(Vga::kColourSelect, 0x00);
  if (clear) std::memset(VideoMemory(), 0, 65536);
  LoadDefaultDac();
  ShowScreen();
}

void EnterMode(uint8_t mode, bool clear) {
  const auto info = LookUpMode(mode);
  if (!info) return;
  TheVga().mode = mode;
  if (info->text) {
    ProgramTextMode(*info, clear);
  } else {
    ProgramGraphicsMode(*info, mode, clear);
  }
  SetBiosDataByte(kBdaVideoMode, mode);
  SetBiosDataByte(kBdaVideoControl, static_cast<uint8_t>(kVideoRam256K | (clear ? 0 : kKeepMemoryBit)));
  SetBiosDataByte(kBdaActivePage, 0);
  SetBiosDataWord(kBdaPageStart, 0);
  for (uint16_t page = 0; page < 8; ++page)
    SetBiosDataWord(static_cast<uint16_t>(kBdaCursorPositions + 2 * page), 0);
  PublishTextGeometry(info->columns, info->rows, info->charHeight, info->pageBytes);
}

void SetMode(Registers& regs) {
  const uint8_t mode = static_cast<uint8_t>(Lo(regs.ax) & 0x7Fu);
  const bool clear = (Lo(regs.ax) & kKeepMemoryBit) == 0;
  if (!LookUpMode(mode)) return;
  EnterMode(mode, clear);
  if (DisplaySink* display = Display()) display->ModeChanged(mode);
}

// AL: the mode, with bit 7 as the last mode set had it.
void GetMode(Registers& regs) {
  SetLo(regs.ax, static_cast<uint8_t>(BiosDataByte(kBdaVideoMode) | (BiosDataByte(kBdaVideoControl) & 0x80)));
  SetHi(regs.ax, Lo(BiosDataWord(kBdaColumns)));
  SetHi(regs.bx, BiosDataByte(kBdaActivePage));
}

// AL 11h/12h/14h: a ROM font loaded into map BL and the screen reprogrammed
// for its height: the rows that fit in 400 scan lines, the cursor, the data area.
void LoadRomFont(Registers& regs, int charHeight) {
  if (!TextModeSet()) return;
  LoadFont(Lo(regs.bx), charHeight);
  const int rows = kTextScanLines / charHeight;
  CrtcOut(Vga::kMaxScanLine, static_cast<uint8_t>((CrtcIn(Vga::kMaxScanLine) & 0xE0) | (charHeight - 1)));
  SetVerticalDisplayEnd(rows * charHeight);
  SetUnderlineCursor(charHeight);
  const int columns = BiosDataWord(kBdaColumns);
  PublishTextGeometry(columns, rows, charHeight, TextPageBytes(columns, rows));
}

// AX=1130h: the current character height and rows whatever font BH asks for.
void FontInformation(Registers& regs) {
  regs.cx = BiosDataWord(kBdaCharHeight);
  SetLo(regs.dx, BiosDataByte(kBdaRowsMinusOne));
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

void CharacterGenerator(Registers& regs) {
  switch (Lo(regs.ax)) {
    case 0x11:
      LoadRomFont(regs, 14);
      break;
    case 0x12:
      LoadRomFont(regs, 8);
      break;
    case 0x14:
      LoadRomFont(regs, 16);
      break;
    case 0x30:
      FontInformation(regs);
      break;
    default:
      break;
  }
}

void VideoBios(Registers& regs) {
  switch (Hi(regs.ax)) {
    case 0x00:
      SetMode(regs);
      break;
    case 0x02:
      SetCursorPosition(regs);
      break;
    case 0x03:
      GetCursorPosition(regs);
      break;
    case 0x06:
      ScrollWindow(regs, true);
      break;
    case 0x07:
      ScrollWindow(regs, false);
      break;
    case 0x08:
      ReadCharacter(regs);
      break;
    case 0x09:
      WriteCharacters(regs);
      break;
    case 0x0E:
      Teletype(regs);
      break;
    case 0x0F:
      GetMode(regs);
      break;
    case 0x11:
      CharacterGenerator(regs);
      break;
    case 0x1A:
      if (Lo(regs.ax) == 0x00) DisplayCombination(regs);
      break;
    default:
      break;
  }
  // The display sees the screen as each call leaves it.
  PublishTextScreen();
}

}  // namespace

namespace internal {

bool TextModeSet() {
  const auto info = LookUpMode(BiosDataByte(kBdaVideoMode));
  return info.has_value() && info->text;
}

void InstallVideoBios() {
  SetVector(0x10, VideoBios);
  // The power-on self test leaves the colour text mode up, unannounced.
  EnterMode(0x03, true);
}

}  // namespace internal

}  // namespace platform
