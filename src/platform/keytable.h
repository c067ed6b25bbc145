// The one table of keys: names (for --keys) and host keys (physical positions,
// numbered as USB HID usages, the numbering SDL scancodes use) to the BIOS's
// (character, scan code) words of the US layout. Every frontend uses it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Physical keys by USB HID usage id.
enum class HostKey : uint16_t {
  kA = 4,
  kZ = 29,
  k1 = 30,
  k0 = 39,
  kEnter = 40,
  kEscape = 41,
  kBackspace = 42,
  kTab = 43,
  kSpace = 44,
  kMinus = 45,
  kEquals = 46,
  kLeftBracket = 47,
  kRightBracket = 48,
  kBackslash = 49,
  kSemicolon = 51,
  kApostrophe = 52,
  kGrave = 53,
  kComma = 54,
  kPeriod = 55,
  kSlash = 56,
  kCapsLock = 57,
  kF1 = 58,
  kF12 = 69,
  kPrintScreen = 70,
  kScrollLock = 71,
  kPause = 72,
  kInsert = 73,
  kHome = 74,
  kPageUp = 75,
  kDelete = 76,
  kEnd = 77,
  kPageDown = 78,
  kRight = 79,
  kLeft = 80,
  kDown = 81,
  kUp = 82,
  kNumLock = 83,
  kKpDivide = 84,
  kKpMultiply = 85,
  kKpMinus = 86,
  kKpPlus = 87,
  kKpEnter = 88,
  kKp1 = 89,
  kKp9 = 97,
  kKp0 = 98,
  kKpPeriod = 99,
  kNonUsBackslash = 100,
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

constexpr uint16_t kBreakWord = 0x0000;  // what Ctrl-Break leaves in the ring

// The BIOS word for a host key with modifiers; nothing for keys the BIOS
// does not report (modifiers alone, Ctrl-Break, which is a break, not a key).
std::optional<uint16_t> BiosWordFor(HostKey key, const KeyModifiers& mods);
// The BIOS word of a printable ASCII character typed on the US layout.
std::optional<uint16_t> BiosWordForChar(char c);
// A key name of --keys: a single printable character, space, esc, enter, tab,
// backspace, f1..f12, up, down, left, right, home, end, pgup, pgdn, ins, del,
// or 0xHHHH. ctrl-break is not a word; see IsBreakName.
std::optional<uint16_t> BiosWordForName(std::string_view name);
bool IsBreakName(std::string_view name);

// The physical key of a browser's KeyboardEvent.code ("KeyA", "Digit1",
// "ArrowUp", "Numpad0", "IntlBackslash", ...): the same positions by their
// W3C names. Nothing for codes outside the table.
std::optional<HostKey> HostKeyForCode(std::string_view code);

}  // namespace platform
