// The VGA: video memory (the graphics window at A000h, the text window at
// B800h, the font plane), the DAC, the CRT controller, the attribute
// controller, the sequencer and the miscellaneous output register, each
// reached through its ports. The video BIOS (bios_video*.cpp) is built on
// these ports; the text screen's picture (text_screen.cpp) reads the registers.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

class Vga {
 public:
  static constexpr uint16_t kAttributeIndex = 0x3C0;  // index and data in turn
  static constexpr uint16_t kAttributeRead = 0x3C1;
  static constexpr uint16_t kMiscOutputWrite = 0x3C2;
  static constexpr uint16_t kSequencerIndex = 0x3C4;
  static constexpr uint16_t kSequencerData = 0x3C5;
  static constexpr uint16_t kDacReadIndex = 0x3C7;
  static constexpr uint16_t kDacWriteIndex = 0x3C8;
  static constexpr uint16_t kDacData = 0x3C9;
  static constexpr uint16_t kMiscOutputRead = 0x3CC;
  // The CRT controller and input status 1 answer at 3Dxh in colour and at
  // 3Bxh in monochrome, as bit 0 of the miscellaneous output register says.
  static constexpr uint16_t kCrtcIndexColour = 0x3D4;
  static constexpr uint16_t kCrtcDataColour = 0x3D5;
  static constexpr uint16_t kStatusColour = 0x3DA;
  static constexpr uint16_t kCrtcIndexMono = 0x3B4;
  static constexpr uint16_t kCrtcDataMono = 0x3B5;
  static constexpr uint16_t kStatusMono = 0x3BA;

  static constexpr int kTextMemoryBytes = 32768;  // B800h:0000h (B000h in mode 07h)
  static constexpr int kFontMapBytes = 8192;      // 256 glyphs of 32 bytes
  static constexpr int kFontMaps = 8;
  static constexpr int kCrtcRegisters = 0x19;
  static constexpr int kAttributeRegisters = 0x15;
  static constexpr int kSequencerRegisters = 0x05;

  // CRT controller registers the display reads.
  enum Crtc : uint8_t {
    kHorizontalDisplayEnd = 0x01,  // columns - 1
    kOverflow = 0x07,              // bit 1: bit 8 of the vertical display end, bit 6: bit 9
    kMaxScanLine = 0x09,           // bits 0-4: character height - 1
    kCursorStart = 0x0A,           // bit 5: cursor off; bits 0-4: first scan line
    kCursorEnd = 0x0B,             // bits 0-4: last scan line
    kStartHigh = 0x0C,             // the first character shown, in characters
    kStartLow = 0x0D,
    kCursorHigh = 0x0E,  // the cursor's place, in characters
    kCursorLow = 0x0F,
    kVerticalDisplayEnd = 0x12,  // low 8 bits of the last scan line shown
    kOffset = 0x13,              // half the characters from one row to the next
    kUnderline = 0x14,           // bits 0-4: the underline's scan line
    kModeControl = 0x17,
  };
  // Attribute controller registers above the 16 palette registers.
  enum Attribute : uint8_t {
    kAttributeMode = 0x10,  // bit 0 graphics, 1 monochrome, 2 line graphics, 3 blink
    kOverscan = 0x11,
    kColourPlaneEnable = 0x12,
    kPanning = 0x13,
    kColourSelect = 0x14,
  };
  enum Sequencer : uint8_t {
    kClockingMode = 0x01,  // bit 0: 8-dot cells (9 when clear); bit 3: half dot clock; bit 5: screen off
    kCharacterMapSelect = 0x03,
  };
  static constexpr uint8_t kPaletteAddressSource = 0x20;  // attribute index bit 5: the screen shows

  // Power-on state: everything zero, the screen dark until the BIOS programs it.
  void Reset();

  static bool HandlesPort(uint16_t port);
  // nowUs: the machine clock, for the retrace bits of input status 1.
  uint8_t PortIn(uint16_t port, uint64_t nowUs);
  void PortOut(uint16_t port, uint8_t value);

  uint8_t* Memory() { return memory_.data(); }
  const uint8_t* Memory() const { return memory_.data(); }
  uint8_t* TextMemory() { return text_.data(); }
  const uint8_t* TextMemory() const { return text_.data(); }
  // Plane 2, where the character generator reads its glyphs: map m at
  // m * kFontMapBytes, glyph c at 32 * c. Loaded by the BIOS.
  uint8_t* FontMemory() { return font_.data(); }
  const uint8_t* FontMemory() const { return font_.data(); }
  // Counts the font loads, so that a reader sees a change without comparing planes.
  uint32_t FontGeneration() const { return fontGeneration_; }
  void FontChanged() { ++fontGeneration_; }

  // 256 x (red, green, blue), 6 bits each.
  const uint8_t* Dac() const { return dac_.data(); }

  uint8_t CrtcRegister(uint8_t index) const { return index < kCrtcRegisters ? crtc_[index] : 0; }
  uint8_t AttributeRegister(uint8_t index) const {
    return index < kAttributeRegisters ? attribute_[index] : 0;
  }
  uint8_t SequencerRegister(uint8_t index) const {
    return index < kSequencerRegisters ? sequencer_[index] : 0;
  }
  uint8_t MiscOutput() const { return miscOutput_; }
  bool ScreenShown() const { return (attributeIndex_ & kPaletteAddressSource) != 0; }
  bool GraphicsShown() const { return (attribute_[kAttributeMode] & 0x01) != 0; }

  // The text geometry the registers give.
  int Columns() const { return crtc_[kHorizontalDisplayEnd] + 1; }
  int CharHeight() const { return (crtc_[kMaxScanLine] & 0x1F) + 1; }
  int ScanLines() const;  // the vertical display end + 1
  int Rows() const { return ScanLines() / CharHeight(); }
  int RowStride() const { return crtc_[kOffset] * 2; }  // characters
  uint16_t StartAddress() const { return static_cast<uint16_t>((crtc_[kStartHigh] << 8) | crtc_[kStartLow]); }
  uint16_t CursorAddress() const {
    return static_cast<uint16_t>((crtc_[kCursorHigh] << 8) | crtc_[kCursorLow]);
  }

  // The BIOS mode whose registers were last loaded (the BIOS keeps its own
  // record in the data area; this is for the machine's tests and the host).
  uint8_t mode = 0x03;

 private:
  uint8_t DacIn(uint16_t port);
  void DacOut(uint16_t port, uint8_t value);
  uint8_t CrtcIn(uint16_t port);
  void CrtcOut(uint16_t port, uint8_t value);
  uint8_t StatusIn(uint64_t nowUs);
  void AttributeOut(uint8_t value);
  bool Mono() const { return (miscOutput_ & 0x01) == 0; }

  alignas(64) std::array<uint8_t, 65536> memory_{};
  std::array<uint8_t, kTextMemoryBytes> text_{};
  std::array<uint8_t, kFontMaps * kFontMapBytes> font_{};
  uint32_t fontGeneration_ = 0;

  std::array<uint8_t, 768> dac_{};
  uint8_t readIndex_ = 0, readComponent_ = 0;
  uint8_t writeIndex_ = 0, writeComponent_ = 0;
  bool lastIndexWasRead_ = false;  // what 3C7h reads back

  std::array<uint8_t, kCrtcRegisters> crtc_{};
  uint8_t crtcIndex_ = 0;
  std::array<uint8_t, kAttributeRegisters> attribute_{};
  uint8_t attributeIndex_ = 0;  // with bit 5, the palette address source
  bool attributeData_ = false;  // the flip-flop: the next write to 3C0h is data
  std::array<uint8_t, kSequencerRegisters> sequencer_{};
  uint8_t sequencerIndex_ = 0;
  uint8_t miscOutput_ = 0;
};

// The BIOS's default DAC table for mode 13h, 6-bit values.
const std::array<uint8_t, 768>& DefaultDacTable();

// The VGA's frames: 800 x 449 dots of the 25.175 MHz clock, 70.086 a second
// (the 9-dot modes' 28.322 MHz over 900 x 449 dots gives the same to 0.001 Hz).
constexpr uint64_t kVgaDotsPerFrame = 800 * 449;
constexpr uint64_t kVgaDotClockHz = 25175000;
// The frame under way at machine time us, counted from power-on.
constexpr uint64_t VgaFrameAt(uint64_t us) {
  constexpr uint64_t kUsPerSecond = 1000000;
  // Split so that the product cannot overflow in any run's lifetime.
  const uint64_t seconds = us / kUsPerSecond, restUs = us % kUsPerSecond;
  const uint64_t dots = seconds * kVgaDotClockHz + restUs * kVgaDotClockHz / kUsPerSecond;
  return dots / kVgaDotsPerFrame;
}

}  // namespace platform
