// The runtime's text console: window, cursor and text attribute on the
// machine's text screen (characters and attributes into text video memory,
// the cursor and the scrolling through the video BIOS), the same writes as
// hints to the machine's text stream; the keyboard through INT 16h with the
// pending extended key, the break check, delay on the clock, and sound.
#include "runtime/console.h"

#include <algorithm>
#include <optional>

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

constexpr uint8_t kVideoInterrupt = 0x10;
constexpr uint8_t kSetCursor = 0x02;
constexpr uint8_t kGetCursor = 0x03;
constexpr uint8_t kScrollUp = 0x06;
// The BIOS data area: the screen's columns (word) and rows - 1, the active
// page and its offset in text memory (word).
constexpr uint16_t kColumnsWord = 0x4A;
constexpr uint16_t kRowsMinusOne = 0x84;
constexpr uint16_t kActivePage = 0x62;
constexpr uint16_t kPageStartWord = 0x4E;
constexpr int kTextMemoryBytes = 32768;

constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kTimerChannel2Port = 0x42;
constexpr uint16_t kSpeakerPort = 0x61;
constexpr uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint8_t kSpeakerBits = 0x03;         // timer gate and speaker data
constexpr uint32_t kSoundClockHz = 1193181;
constexpr uint32_t kDelaySliceMs = 10;  // a pending break is seen within this

// Screen coordinates are 1-based; a window is inclusive.
struct Rect {
  int left, top, right, bottom;
};
struct Place {
  int x, y;
};

struct ConsoleState {
  std::optional<Rect> window;  // none: the whole screen, whatever its size now
  uint8_t pendingScanCode = 0;
  uint8_t deviceAttribute = kInitialAttribute;  // what the text stream was last told
};
ConsoleState console;

int ScreenColumns() { return std::clamp<int>(platform::BiosDataWord(kColumnsWord), 1, 255); }
int ScreenRows() { return platform::BiosDataByte(kRowsMinusOne) + 1; }

// The window as it lies on the screen now: a screen made smaller since
// Window() was called cuts it down.
Rect CurrentWindow() {
  const int columns = ScreenColumns(), rows = ScreenRows();
  if (!console.window) return {1, 1, columns, rows};
  const Rect& w = *console.window;
  return {std::min(w.left, columns), std::min(w.top, rows), std::min(w.right, columns),
          std::min(w.bottom, rows)};
}

uint8_t Page() { return platform::BiosDataByte(kActivePage); }

Place Cursor() {
  Registers regs;
  regs.ax = platform::Word(kGetCursor, 0);
  regs.bx = platform::Word(Page(), 0);
  Intr(kVideoInterrupt, regs);
  return {platform::Lo(regs.dx) + 1, platform::Hi(regs.dx) + 1};
}

void SetCursor(Place p) {
  Registers regs;
  regs.ax = platform::Word(kSetCursor, 0);
  regs.bx = platform::Word(Page(), 0);
  regs.dx = platform::Word(static_cast<uint8_t>(p.y - 1), static_cast<uint8_t>(p.x - 1));
  Intr(kVideoInterrupt, regs);
}

// The rectangle up by `lines` (0: all of it blank), the blanks in the text attribute.
void ScrollUp(const Rect& r, uint8_t lines) {
  Registers regs;
  regs.ax = platform::Word(kScrollUp, lines);
  regs.bx = platform::Word(TextAttr, 0);
  regs.cx = platform::Word(static_cast<uint8_t>(r.top - 1), static_cast<uint8_t>(r.left - 1));
  regs.dx = platform::Word(static_cast<uint8_t>(r.bottom - 1), static_cast<uint8_t>(r.right - 1));
  Intr(kVideoInterrupt, regs);
}

// The character and the text attribute into the active page's cell, when
// the place lies on the screen.
void PutCell(Place p, char character) {
  const int columns = ScreenColumns();
  if (p.x < 1 || p.y < 1 || p.x > columns || p.y > ScreenRows()) return;
  const int offset = platform::BiosDataWord(kPageStartWord) + 2 * ((p.y - 1) * columns + (p.x - 1));
  if (offset + 1 >= kTextMemoryBytes) return;
  uint8_t* cell = platform::TextMemory() + offset;
  cell[0] = static_cast<uint8_t>(character);
  cell[1] = TextAttr;
}

void SetAttribute(uint8_t attribute) {
  TextAttr = attribute;
  console.deviceAttribute = attribute;
  platform::TextSetAttribute(attribute);
}

void MoveTo(Place to) {
  const Place from = Cursor();
  platform::TextMoveCursor(from.x, from.y, to.x, to.y);
  SetCursor(to);
}

// At the window's bottom the window scrolls and the cursor keeps its row.
void LineFeed(Place& p, const Rect& w) {
  if (p.y < w.bottom) {
    ++p.y;
  } else {
    ScrollUp(w, 1);
  }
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
  console = ConsoleState{};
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
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > ScreenColumns() || y2 > ScreenRows()) return;
  console.window = Rect{x1, y1, x2, y2};
  MoveTo({x1, y1});
}

void GotoXY(uint8_t x, uint8_t y) {
  const Rect w = CurrentWindow();
  if (x < 1 || y < 1 || x > w.right - w.left + 1 || y > w.bottom - w.top + 1) return;
  MoveTo({w.left + x - 1, w.top + y - 1});
}

uint8_t WhereX() { return static_cast<uint8_t>(Cursor().x - CurrentWindow().left + 1); }
uint8_t WhereY() { return static_cast<uint8_t>(Cursor().y - CurrentWindow().top + 1); }

void ClrScr() {
  detail::SyncAttribute();
  const Rect w = CurrentWindow();
  platform::TextClearScreen();
  ScrollUp(w, 0);
  // The stream's clear homes its cursor to the screen's top left.
  if (w.left != 1 || w.top != 1) platform::TextMoveCursor(1, 1, w.left, w.top);
  SetCursor({w.left, w.top});
}

void ClrEol() {
  detail::SyncAttribute();
  platform::TextClearLineEnd();
  const Rect w = CurrentWindow();
  const Place p = Cursor();
  if (p.x <= w.right && p.y >= 1 && p.y <= ScreenRows()) ScrollUp({p.x, p.y, w.right, p.y}, 0);
}

void ConsoleTextWritten(const char* text, std::size_t length) {
  const Rect w = CurrentWindow();
  Place p = Cursor();
  for (std::size_t i = 0; i < length; ++i) {
    switch (text[i]) {
      case '\r':
        p.x = w.left;
        break;
      case '\n':
        LineFeed(p, w);
        break;
      case '\b':
        if (p.x > w.left) --p.x;
        break;
      case '\a':
        break;  // the stream rings the bell; the screen shows nothing
      default:
        PutCell(p, text[i]);
        if (++p.x > w.right) {
          p.x = w.left;
          LineFeed(p, w);
        }
    }
  }
  SetCursor(p);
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
