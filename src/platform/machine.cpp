// The machine as one object per process: power-on, the attached sinks, port
// dispatch, the BIOS data area, the clock and the finished frame. The devices
// themselves live in their own files.
#include "platform/machine.h"

#include <array>

#include "platform/keyboard.h"
#include "platform/machine_internal.h"
#include "platform/speaker.h"
#include "platform/vga.h"
#include "platform/virtual_clock.h"

namespace platform {

namespace {

MachineConfig config;
Vga vga;
Keyboard keyboard;
Speaker speaker;
VirtualClock builtInClock;
std::array<uint8_t, internal::kBdaSize> biosData{};
uint64_t frameNumber = 0;

DisplaySink* display = nullptr;
KeyboardSource* keyboardSource = nullptr;
Clock* clock = nullptr;
AudioSink* audio = nullptr;
TextSink* text = nullptr;

Clock& TheClock() { return clock != nullptr ? *clock : builtInClock; }

// The keyboard's break flag is the BIOS data area byte; bound once, it
// survives every power-on because the array never moves.
struct BindKeyboardFlag {
  BindKeyboardFlag() { keyboard.BindBreakFlag(&biosData[internal::kBdaBreakFlag]); }
} bindKeyboardFlag;

}  // namespace

namespace internal {

uint8_t* BiosData() { return biosData.data(); }

void SetBiosDataWord(uint16_t offset, uint16_t value) {
  SetBiosDataByte(offset, Lo(value));
  SetBiosDataByte(static_cast<uint16_t>(offset + 1u), Hi(value));
}

DisplaySink* Display() { return display; }
KeyboardSource* KeyboardInput() { return keyboardSource; }
TextSink* Text() { return text; }

}  // namespace internal

void PowerOn(const MachineConfig& newConfig) {
  config = newConfig;
  biosData.fill(0);
  // The display hears of the screen once it stands, not of each step.
  internal::HoldTextScreen(true);
  internal::ForgetPublishedTextScreen();
  vga.Reset();
  keyboard.Reset();
  speaker.Reset();
  builtInClock.Reset();
  frameNumber = 0;
  internal::ResetDos();
  internal::ResetVectors();
  internal::InstallDosDefaults();
  internal::InstallVideoBios();
  internal::InstallKeyboardBios();
  internal::InstallEquipmentBios();
  internal::InstallDosServices();
  internal::ShowDosPrompt();
  internal::HoldTextScreen(false);
  internal::PublishTextScreen(true);
}

const MachineConfig& Config() { return config; }

void AttachDisplay(DisplaySink* sink) { display = sink; }
void AttachKeyboard(KeyboardSource* source) { keyboardSource = source; }
void AttachClock(Clock* newClock) { clock = newClock; }
void AttachAudio(AudioSink* sink) { audio = sink; }
void AttachText(TextSink* sink) { text = sink; }

Keyboard& TheKeyboard() { return keyboard; }
Vga& TheVga() { return vga; }
Speaker& TheSpeaker() { return speaker; }

// Port map: 42h/43h timer channel 2, 61h speaker gate; the VGA's 3B4h/3B5h/3BAh,
// 3C0h-3CCh and 3D4h/3D5h/3DAh (vga.h). Ports nobody answers read as FFh,
// like an open bus.
uint8_t PortIn(uint16_t port) {
  switch (port) {
    case 0x42:
    case 0x43:
    case 0x61:
      return speaker.PortIn(port);
    default:
      return Vga::HandlesPort(port) ? vga.PortIn(port, NowUs()) : 0xFF;
  }
}

void PortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x42:
    case 0x43:
    case 0x61:
      speaker.PortOut(port, value, NowUs(), audio);
      break;
    default:
      if (Vga::HandlesPort(port)) vga.PortOut(port, value);
      break;
  }
}

uint8_t* VideoMemory() { return vga.Memory(); }
uint8_t* TextMemory() { return vga.TextMemory(); }

// Offsets past the area read as 0 and take no writes.
uint8_t BiosDataByte(uint16_t offset) { return offset < internal::kBdaSize ? biosData[offset] : 0; }

uint16_t BiosDataWord(uint16_t offset) {
  return Word(BiosDataByte(static_cast<uint16_t>(offset + 1u)), BiosDataByte(offset));
}

void SetBiosDataByte(uint16_t offset, uint8_t value) {
  if (offset < internal::kBdaSize) biosData[offset] = value;
}

void PresentFrame() {
  ++frameNumber;
  if (display == nullptr) return;
  Frame frame;
  frame.number = frameNumber;
  frame.timeUs = NowUs();
  frame.pixels = vga.Memory();
  frame.dac = vga.Dac();
  display->FrameFinished(frame);
}

uint64_t NowUs() { return TheClock().NowUs(); }
uint32_t NowMs() { return static_cast<uint32_t>(NowUs() / 1000u); }
void SleepMs(uint32_t ms) {
  // A program that waits shows the screen it left, also one written directly.
  internal::PublishTextScreen();
  TheClock().SleepUs(uint64_t{ms} * 1000u);
}

void TextSetAttribute(uint8_t attribute) {
  if (text != nullptr) text->SetAttribute(attribute);
}
void TextMoveCursor(int fromColumn, int fromRow, int toColumn, int toRow) {
  if (text != nullptr) text->MoveCursor(fromColumn, fromRow, toColumn, toRow);
}
void TextClearLineEnd() {
  if (text != nullptr) text->ClearLineEnd();
}
void TextClearScreen() {
  if (text != nullptr) text->ClearScreen();
}

}  // namespace platform
