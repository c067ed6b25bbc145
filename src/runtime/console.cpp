// The runtime's text console: its own model of window, cursor and attribute
// kept beside the machine's text device, the keyboard through INT 16h with the
// pending extended key, the break check, delay on the clock, and sound.
#include "runtime/console.h"

#include <algorithm>

#include "platform/machine.h"
#include "platform/registers.h"
#include "runtime/runtime_private.h"
#include "runtime/system.h"

namespace rt {

uint8_t TextAttr = 0x07;
bool CheckBreak = true;

namespace {

constexpr uint8_t kInitialAttribute = 0x07;  // light grey on black
constexpr uint8_t kKeyboardInterrupt = 0x16;
constexpr uint16_t kReadKey = 0x0000;
constexpr uint16_t kKeyStatus = 0x0100;
constexpr uint16_t kZeroFlag = 0x0040;
constexpr uint16_t kBreakFlagOffset = 0x0071;  // BIOS data area, bit 7
constexpr uint8_t kBreakFlagBit = 0x80;
constexpr uint16_t kBreakExitCode = 255;
// A host that keeps typing cannot hold the break's flush of the ring here.
constexpr int kFlushLimit = 64;

constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kTimerChannel2Port = 0x42;
constexpr uint16_t kSpeakerPort = 0x61;
constexpr uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint8_t kSpeakerBits = 0x03;         // timer gate and speaker data
constexpr uint32_t kSoundClockHz = 1193181;
constexpr uint32_t kDelaySliceMs = 10;  // a pending break is seen within this

// Screen coordinates are 1-based; the window is inclusive.
struct ConsoleState {
  int columns = 80, rows = 25;
  int left = 1, top = 1, right = 80, bottom = 25;
  int cursorX = 1, cursorY = 1;
  uint8_t pendingScanCode = 0;
  uint8_t deviceAttribute = kInitialAttribute;  // what the text device was last told
};
ConsoleState console;

void SetAttribute(uint8_t attribute) {
  TextAttr = attribute;
  console.deviceAttribute = attribute;
  platform::TextSetAttribute(attribute);
}

void MoveTo(int x, int y) {
  platform::TextMoveCursor(console.cursorX, console.cursorY, x, y);
  console.cursorX = x;
  console.cursorY = y;
}

void LineFeed() {
  // At the window's bottom the screen scrolls and the cursor keeps its row.
  if (console.cursorY < console.bottom) ++console.cursorY;
}

// Lets the BIOS take the host's keys, then tells whether Ctrl-Break came.
bool BreakPending() {
  Registers regs;
  regs.ax = kKeyStatus;
  Intr(kKeyboardInterrupt, regs);
  return (platform::BiosDataByte(kBreakFlagOffset) & kBreakFlagBit) != 0;
}

bool KeyInRing() {
  Registers regs;
  regs.ax = kKeyStatus;
  Intr(kKeyboardInterrupt, regs);
  return (regs.flags & kZeroFlag) == 0;
}

}  // namespace

namespace detail {

void ResetConsole() {
  // The text screen's size as the BIOS data area gives it: columns, rows - 1.
  console = ConsoleState{};
  console.columns = std::clamp<int>(platform::BiosDataWord(0x004A), 1, 255);
  console.rows = std::clamp(platform::BiosDataByte(0x0084) + 1, 1, 255);
  console.right = console.columns;
  console.bottom = console.rows;
  TextAttr = kInitialAttribute;
  CheckBreak = true;
}

void SyncAttribute() {
  if (TextAttr != console.deviceAttribute) SetAttribute(TextAttr);
}

}  // namespace detail

void InitConsole() {
  detail::ResetConsole();
  detail::OpenStandardFiles();
}

void TextColor(uint8_t colour) {
  if (colour > 15) colour = static_cast<uint8_t>((colour & 15u) | 128u);
  SetAttribute(static_cast<uint8_t>((TextAttr & 0x70u) | colour));
}

void TextBackground(uint8_t colour) {
  SetAttribute(static_cast<uint8_t>((TextAttr & 0x8Fu) | ((colour & 7u) << 4)));
}

void Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > console.columns || y2 > console.rows) return;
  console.left = x1;
  console.top = y1;
  console.right = x2;
  console.bottom = y2;
  MoveTo(x1, y1);
}

void GotoXY(uint8_t x, uint8_t y) {
  if (x < 1 || y < 1 || x > console.right - console.left + 1 || y > console.bottom - console.top + 1) return;
  MoveTo(console.left + x - 1, console.top + y - 1);
}

uint8_t WhereX() { return static_cast<uint8_t>(console.cursorX - console.left + 1); }
uint8_t WhereY() { return static_cast<uint8_t>(console.cursorY - console.top + 1); }

void ClrScr() {
  detail::SyncAttribute();
  platform::TextClearScreen();
  // The device's clear homes its cursor to the screen's top left.
  console.cursorX = 1;
  console.cursorY = 1;
  if (console.left != 1 || console.top != 1) MoveTo(console.left, console.top);
}

void ClrEol() {
  detail::SyncAttribute();
  platform::TextClearLineEnd();
}

void ConsoleTextWritten(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    switch (text[i]) {
      case '\r':
        console.cursorX = console.left;
        break;
      case '\n':
        LineFeed();
        break;
      case '\b':
        if (console.cursorX > console.left) --console.cursorX;
        break;
      case '\a':
        break;  // the bell moves nothing
      default:
        if (++console.cursorX > console.right) {
          console.cursorX = console.left;
          LineFeed();
        }
    }
  }
}

bool KeyPressed() { return console.pendingScanCode != 0 || KeyInRing(); }

char ReadKey() {
  char key;
  if (console.pendingScanCode != 0) {
    key = static_cast<char>(console.pendingScanCode);
    console.pendingScanCode = 0;
  } else {
    Registers regs;
    regs.ax = kReadKey;
    Intr(kKeyboardInterrupt, regs);
    const uint8_t character = platform::Lo(regs.ax);
    const uint8_t scanCode = platform::Hi(regs.ax);
    if (regs.ax == 0) {
      key = 3;  // what Ctrl-Break leaves in the ring reads as Ctrl-C
    } else if ((character == 0x00 || character == 0xE0) && scanCode != 0) {
      key = 0;  // extended key (E0h: the grey keys); its scan code comes next
      console.pendingScanCode = scanCode;
    } else {
      key = static_cast<char>(character);
    }
  }
  BreakCheck();
  return key;
}

void BreakCheck() {
  if (!CheckBreak || !BreakPending()) return;
  const uint8_t flags = platform::BiosDataByte(kBreakFlagOffset);
  platform::SetBiosDataByte(kBreakFlagOffset, static_cast<uint8_t>(flags & ~kBreakFlagBit));
  for (int i = 0; i < kFlushLimit && KeyInRing(); ++i) {
    Registers regs;
    regs.ax = kReadKey;
    Intr(kKeyboardInterrupt, regs);
  }
  console.pendingScanCode = 0;
  detail::OutputText("^");
  detail::OutputText("C");
  detail::OutputText("\r\n");
  Halt(kBreakExitCode);
}

void Delay(uint16_t ms) {
  // Sleeps on the machine's clock in short slices, so that a Ctrl-Break
  // ends the wait early; the break itself is left to the next break check.
  const uint64_t deadlineUs = platform::NowUs() + static_cast<uint64_t>(ms) * 1000u;
  uint32_t sleptMs = 0;
  while (sleptMs < ms) {
    const uint64_t nowUs = platform::NowUs();
    if (nowUs >= deadlineUs) break;
    const uint64_t leftMs = (deadlineUs - nowUs + 999u) / 1000u;
    const uint32_t sliceMs = static_cast<uint32_t>(std::min<uint64_t>(leftMs, kDelaySliceMs));
    platform::SleepMs(sliceMs);
    sleptMs += sliceMs;
    if (CheckBreak && BreakPending()) break;
  }
}

void Sound(uint16_t hz) {
  if (hz <= 18) return;  // the divisor would not fit the 16-bit counter
  const uint16_t divisor = static_cast<uint16_t>(kSoundClockHz / hz);
  platform::PortOut(kTimerControlPort, kChannel2SquareWave);
  platform::PortOut(kTimerChannel2Port, platform::Lo(divisor));
  platform::PortOut(kTimerChannel2Port, platform::Hi(divisor));
  platform::PortOut(kSpeakerPort, static_cast<uint8_t>(platform::PortIn(kSpeakerPort) | kSpeakerBits));
}

void NoSound() {
  platform::PortOut(kSpeakerPort, static_cast<uint8_t>(platform::PortIn(kSpeakerPort) & ~kSpeakerBits));
}

}  // namespace rt
