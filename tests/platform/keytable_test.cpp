// Tests of the key table: host keys with modifiers to BIOS words, the
// characters and the names of --keys, and what gives no word at all.
#include "platform/keytable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

using platform::BiosWordFor;
using platform::BiosWordForName;
using platform::HostKey;
using platform::KeyModifiers;

HostKey Plus(HostKey first, int n) { return static_cast<HostKey>(static_cast<int>(first) + n); }

// Modifiers left out of an initializer are false, so each constant holds exactly the keys it sets.
constexpr KeyModifiers kNoMods{};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kCtrl{.ctrl = true};
constexpr KeyModifiers kAlt{.alt = true};
constexpr KeyModifiers kCaps{.capsLock = true};
constexpr KeyModifiers kShiftCaps{.shift = true, .capsLock = true};
constexpr KeyModifiers kNum{.numLock = true};
constexpr KeyModifiers kShiftNum{.shift = true, .numLock = true};

// The expected word has the scan code in its high byte and the character in its low byte. The low
// byte is 00h for keys without a character and E0h for the grey cursor keys.
struct HostCase {
  HostKey key;
  KeyModifiers mods;
  uint16_t word;
};

TEST(KeyTable, HostKeysGiveTheirBiosWords) {
  // The rows cover one key under several modifiers where the rule changes. For A, Shift and Caps
  // Lock each give 41h, but together they cancel and give 61h again. Ctrl turns the letter into
  // its control code 01h, and Alt leaves the scan code with a zero character. Alt with a digit or
  // function key changes the scan code as well: 1 goes from 02h to 78h and F1 from 3Bh to 68h.
  const HostCase cases[] = {
      {HostKey::kA, kNoMods, 0x1E61},
      {HostKey::kA, kShift, 0x1E41},
      {HostKey::kA, kCaps, 0x1E41},
      {HostKey::kA, kShiftCaps, 0x1E61},
      {HostKey::kA, kCtrl, 0x1E01},
      {HostKey::kA, kAlt, 0x1E00},
      {HostKey::kZ, kNoMods, 0x2C7A},
      {HostKey::kZ, kCtrl, 0x2C1A},
      {Plus(HostKey::kA, 8), kShift, 0x1749},  // I
      {Plus(HostKey::kA, 17), kCtrl, 0x1312},  // Ctrl-R
      {HostKey::k1, kNoMods, 0x0231},
      {HostKey::k1, kShift, 0x0221},
      {HostKey::k1, kAlt, 0x7800},
      {Plus(HostKey::k1, 1), kCtrl, 0x0300},   // Ctrl-2
      {Plus(HostKey::k1, 5), kShift, 0x075E},  // ^
      {HostKey::k0, kNoMods, 0x0B30},
      {HostKey::k0, kShift, 0x0B29},
      {HostKey::k0, kCaps, 0x0B30},  // Caps Lock is for letters only
      {HostKey::kMinus, kShift, 0x0C5F},
      {HostKey::kEquals, kShift, 0x0D2B},
      {HostKey::kLeftBracket, kCtrl, 0x1A1B},
      {HostKey::kSemicolon, kShift, 0x273A},
      {HostKey::kApostrophe, kShift, 0x2822},
      {HostKey::kGrave, kShift, 0x297E},
      {HostKey::kComma, kNoMods, 0x332C},
      {HostKey::kSlash, kShift, 0x353F},
      {HostKey::kBackslash, kNoMods, 0x2B5C},
      {HostKey::kEnter, kNoMods, 0x1C0D},
      {HostKey::kEnter, kCtrl, 0x1C0A},
      {HostKey::kEscape, kNoMods, 0x011B},
      {HostKey::kBackspace, kNoMods, 0x0E08},
      {HostKey::kTab, kNoMods, 0x0F09},
      {HostKey::kTab, kShift, 0x0F00},
      {HostKey::kSpace, kNoMods, 0x3920},
      {HostKey::kF1, kNoMods, 0x3B00},
      {HostKey::kF1, kShift, 0x5400},
      {HostKey::kF1, kCtrl, 0x5E00},
      {HostKey::kF1, kAlt, 0x6800},
      {Plus(HostKey::kF1, 7), kNoMods, 0x4200},  // F8
      {Plus(HostKey::kF1, 9), kNoMods, 0x4400},  // F10
      {Plus(HostKey::kF1, 9), kAlt, 0x7100},
      {Plus(HostKey::kF1, 10), kNoMods, 0x8500},  // F11
      {HostKey::kF12, kNoMods, 0x8600},
      {HostKey::kF12, kShift, 0x8800},
      {HostKey::kUp, kNoMods, 0x48E0},
      {HostKey::kUp, kShift, 0x48E0},
      {HostKey::kUp, kCtrl, 0x8DE0},
      {HostKey::kDown, kNoMods, 0x50E0},
      {HostKey::kLeft, kNoMods, 0x4BE0},
      {HostKey::kRight, kNoMods, 0x4DE0},
      {HostKey::kHome, kNoMods, 0x47E0},
      {HostKey::kEnd, kNoMods, 0x4FE0},
      {HostKey::kPageUp, kNoMods, 0x49E0},
      {HostKey::kPageUp, kCtrl, 0x84E0},
      {HostKey::kPageDown, kNoMods, 0x51E0},
      {HostKey::kInsert, kNoMods, 0x52E0},
      {HostKey::kDelete, kNoMods, 0x53E0},
      {HostKey::kDelete, kAlt, 0xA300},
      {HostKey::kKp1, kNum, 0x4F31},
      {HostKey::kKp1, kNoMods, 0x4F00},
      {HostKey::kKp1, kShiftNum, 0x4F00},  // Shift inverts Num Lock
      {HostKey::kKp1, kShift, 0x4F31},
      {Plus(HostKey::kKp1, 4), kNum, 0x4C35},     // keypad 5
      {Plus(HostKey::kKp1, 7), kNoMods, 0x4800},  // keypad 8: Up
      {HostKey::kKp9, kNum, 0x4939},
      {HostKey::kKp9, kNoMods, 0x4900},
      {HostKey::kKp0, kNum, 0x5230},
      {HostKey::kKp0, kNoMods, 0x5200},
      {HostKey::kKpPeriod, kNum, 0x532E},
      {HostKey::kKpPeriod, kNoMods, 0x5300},
      {HostKey::kKpEnter, kNoMods, 0xE00D},
      {HostKey::kKpDivide, kNoMods, 0xE02F},
      {HostKey::kKpMultiply, kNoMods, 0x372A},
      {HostKey::kKpMinus, kNoMods, 0x4A2D},
      {HostKey::kKpPlus, kNoMods, 0x4E2B},
      {HostKey::kNonUsBackslash, kShift, 0x567C},
  };
  for (const HostCase& c : cases) {
    // Comparing whole optionals makes a missing word a plain test failure instead of a read of an
    // empty optional. The message prints all modifiers because the same key stands in many rows.
    EXPECT_EQ(BiosWordFor(c.key, c.mods), std::optional<uint16_t>(c.word))
        << "usage " << static_cast<int>(c.key) << " shift " << c.mods.shift << " ctrl " << c.mods.ctrl
        << " alt " << c.mods.alt << " caps " << c.mods.capsLock << " num " << c.mods.numLock;
  }
}

TEST(KeyTable, EveryLetterTakesItsScanCodeInAllForms) {
  // Scan codes follow the rows of the keyboard, not the alphabet, so the letters are walked row by
  // row and each row counts up from its own start.
  constexpr std::string_view kQwertyRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr uint8_t kRowStarts[] = {0x10, 0x1E, 0x2C};
  for (int row = 0; row < 3; ++row) {
    for (size_t i = 0; i < kQwertyRows[row].size(); ++i) {
      const char c = kQwertyRows[row][i];
      // The position in the row gives the scan code: s is the second letter of the row that starts
      // at 1Eh, so it has 1Fh. The four words below are then 1F73h plain, 1F53h with Shift, 1F13h
      // with Ctrl and 1F00h with Alt.
      const auto scan = static_cast<uint16_t>(kRowStarts[row] + i);
      const HostKey key = Plus(HostKey::kA, c - 'a');
      // The shift binds tighter than the bitwise or, so the scan code moves to the high byte
      // before the character joins it.
      EXPECT_EQ(BiosWordFor(key, kNoMods), scan << 8 | c) << c;
      // Lower and upper case letters lie 32 apart in ASCII.
      EXPECT_EQ(BiosWordFor(key, kShift), scan << 8 | (c - 32)) << c;
      // Control codes count from 1 for A to 26 for Z.
      EXPECT_EQ(BiosWordFor(key, kCtrl), scan << 8 | (c - 'a' + 1)) << c;
      EXPECT_EQ(BiosWordFor(key, kAlt), scan << 8) << c;
    }
  }
}

TEST(KeyTable, KeysTheBiosDoesNotReportGiveNothing) {
  // Three kinds of input end without a word: keys that only change a state, such as the locks and
  // the modifiers at 224 and 225; usages with no entry in the table; and ordinary keys under a
  // combination that has none. Ctrl-1 is of the last kind although Ctrl-2 has the word 0300h, so a
  // change to the digit row must not fill it in by analogy.
  const std::pair<HostKey, KeyModifiers> cases[] = {
      {HostKey::kCapsLock, kNoMods},
      {HostKey::kNumLock, kNoMods},
      {HostKey::kScrollLock, kNoMods},
      {HostKey::kPause, kCtrl},
      {HostKey::kPrintScreen, kNoMods},
      {static_cast<HostKey>(224), kNoMods},
      {static_cast<HostKey>(225), kShift},
      {static_cast<HostKey>(0), kNoMods},
      {static_cast<HostKey>(3), kNoMods},
      {static_cast<HostKey>(50), kNoMods},  // the non-US # key has no US twin
      {HostKey::kA, KeyModifiers{.ctrl = true, .alt = true}},
      {HostKey::k1, kCtrl},
      {HostKey::kKp1, kAlt},  // Alt with the keypad composes a code
  };
  for (const auto& [key, mods] : cases) {
    // The answer has to be an empty optional, not 0000h, because zero is itself a word: the
    // keyboard uses it for a break.
    EXPECT_EQ(BiosWordFor(key, mods), std::nullopt) << "usage " << static_cast<int>(key);
  }
}

TEST(KeyTable, NamesGiveTheirWords) {
  struct Case {
    std::string_view name;
    uint16_t word;
  };
  // A single character is taken as typed, so "a" and "A" differ, while longer names ignore case,
  // as do the prefix and digits of a hex word. Hex gives the word directly without asking the
  // table, with one to four digits padded on the left: "0xfff" is 0FFFh. That is why "0xAbCd"
  // works although no key here has that word, and "0x0" gives a real zero.
  const Case cases[] = {
      {"a", 0x1E61},      {"A", 0x1E41},     {"1", 0x0231},     {"!", 0x0221},         {" ", 0x3920},
      {"/", 0x352F},      {"~", 0x297E},     {"space", 0x3920}, {"SPACE", 0x3920},     {"esc", 0x011B},
      {"Esc", 0x011B},    {"enter", 0x1C0D}, {"tab", 0x0F09},   {"backspace", 0x0E08}, {"f1", 0x3B00},
      {"F10", 0x4400},    {"f11", 0x8500},   {"f12", 0x8600},   {"up", 0x48E0},        {"down", 0x50E0},
      {"left", 0x4BE0},   {"right", 0x4DE0}, {"home", 0x47E0},  {"end", 0x4FE0},       {"pgup", 0x49E0},
      {"pgdn", 0x51E0},   {"ins", 0x52E0},   {"del", 0x53E0},   {"0x1e61", 0x1E61},    {"0X1E61", 0x1E61},
      {"0xAbCd", 0xABCD}, {"0x0", 0x0000},   {"0x1b", 0x001B},  {"0xfff", 0x0FFF},
  };
  for (const Case& c : cases) EXPECT_EQ(BiosWordForName(c.name), std::optional<uint16_t>(c.word)) << c.name;
}

TEST(KeyTable, BadNamesGiveNothing) {
  // Near misses of each form of name: function numbers outside 1 to 12 or with a leading zero, hex
  // with no digits, with five digits, which would overflow 16 bits, or with a sign, and control
  // characters, which are single characters but not printable. Only the exact short names count,
  // so "escape" fails where "esc" works.
  for (std::string_view name : {"", "f0", "f13", "f01", "fa", "0x", "0x12345", "0xg1", "x1E61", "1x1E",
                                "escape", "ctrl-break", "\t", "\x7F", "spacebar", "0x-1"}) {
    EXPECT_EQ(BiosWordForName(name), std::nullopt) << '"' << name << '"';
  }
}

TEST(KeyTable, CtrlBreakIsABreakNameInAnyCase) {
  // BiosWordForName gives nothing for this same name, so whoever reads key names has to ask
  // IsBreakName as well or a break would be turned away as a bad name.
  EXPECT_TRUE(platform::IsBreakName("ctrl-break"));
  EXPECT_TRUE(platform::IsBreakName("Ctrl-Break"));
  EXPECT_FALSE(platform::IsBreakName("ctrl-c"));
  EXPECT_FALSE(platform::IsBreakName("break"));
}

TEST(KeyTable, EveryPrintableCharacterHasTheWordOfItsKey) {
  for (int c = 0x20; c <= 0x7E; ++c) {
    const auto word = platform::BiosWordForChar(static_cast<char>(c));
    // This must be an ASSERT: the lines below dereference the optional, which is undefined when it
    // is empty.
    ASSERT_TRUE(word.has_value()) << c;
    EXPECT_EQ(*word & 0xFF, c);
    // Scan code 02h is the 1 key and 39h the space bar. The upper bound catches a character
    // answered by the keypad: '+' has to be 0D2Bh from the main block, not 4E2Bh.
    EXPECT_GE(*word >> 8, 0x02) << c;
    EXPECT_LE(*word >> 8, 0x39) << c;  // a key of the main block
  }
  EXPECT_EQ(platform::BiosWordForChar('\n'), std::nullopt);
  // Where char is signed this value is negative, so a lookup that checked only an upper limit
  // would index in front of its table.
  EXPECT_EQ(platform::BiosWordForChar('\x80'), std::nullopt);
}

}  // namespace

TEST(KeyTable, BrowserCodesNameTheirPositions) {
  // KeyboardEvent.code values in USB HID order from usage 4; "" where the
  // browser has no code of its own (50, the non-US # key, reports Backslash).
  const std::string_view codes[] = {
      "KeyA",
      "KeyB",
      "KeyC",
      "KeyD",
      "KeyE",
      "KeyF",
      "KeyG",
      "KeyH",
      "KeyI",
      "KeyJ",
      "KeyK",
      "KeyL",
      "KeyM",
      "KeyN",
      "KeyO",
      "KeyP",
      "KeyQ",
      "KeyR",
      "KeyS",
      "KeyT",
      "KeyU",
      "KeyV",
      "KeyW",
      "KeyX",
      "KeyY",
      "KeyZ",
      "Digit1",
      "Digit2",
      "Digit3",
      "Digit4",
      "Digit5",
      "Digit6",
      "Digit7",
      "Digit8",
      "Digit9",
      "Digit0",
      "Enter",
      "Escape",
      "Backspace",
      "Tab",
      "Space",
      "Minus",
      "Equal",
      "BracketLeft",
      "BracketRight",
      "Backslash",
      "",
      "Semicolon",
      "Quote",
      "Backquote",
      "Comma",
      "Period",
      "Slash",
      "CapsLock",
      "F1",
      "F2",
      "F3",
      "F4",
      "F5",
      "F6",
      "F7",
      "F8",
      "F9",
      "F10",
      "F11",
      "F12",
      "PrintScreen",
      "ScrollLock",
      "Pause",
      "Insert",
      "Home",
      "PageUp",
      "Delete",
      "End",
      "PageDown",
      "ArrowRight",
      "ArrowLeft",
      "ArrowDown",
      "ArrowUp",
      "NumLock",
      "NumpadDivide",
      "NumpadMultiply",
      "NumpadSubtract",
      "NumpadAdd",
      "NumpadEnter",
      "Numpad1",
      "Numpad2",
      "Numpad3",
      "Numpad4",
      "Numpad5",
      "Numpad6",
      "Numpad7",
      "Numpad8",
      "Numpad9",
      "Numpad0",
      "NumpadDecimal",
      "IntlBackslash",
  };
  // The list runs from usage 4 to usage 100, which makes 97 entries. The expected key comes from
  // the position alone, so a lost or doubled line would shift every entry after it; the count
  // stops such a slip at compile time.
  static_assert(std::size(codes) == 97);
  for (std::size_t i = 0; i < std::size(codes); ++i) {
    // The gap is skipped but keeps its place: Semicolon at index 47 still stands for usage 51.
    if (codes[i].empty()) continue;
    // Index plus 4 is the usage: "Digit1" at index 26 has to give 30, the value of HostKey::k1.
    EXPECT_EQ(platform::HostKeyForCode(codes[i]), std::optional(static_cast<HostKey>(4 + i))) << codes[i];
  }
  // Codes with a known prefix and a bad tail, codes in the wrong case, and real browser codes for
  // keys outside the list. "F1/" is there because '/' comes just before '0' in ASCII: digit
  // arithmetic without a range check would make it 10 - 1 = 9 and answer F9.
  for (std::string_view code :
       {"",        "Key",      "KeyAA",       "Keya", "Digit",  "Digit10",     "F",         "F0",
        "F01",     "F13",      "F1/",         "F20",  "Numpad", "NumpadEqual", "ShiftLeft", "ControlRight",
        "AltLeft", "MetaLeft", "ContextMenu", "keya", "enter",  "Unidentified"}) {
    EXPECT_EQ(platform::HostKeyForCode(code), std::nullopt) << '"' << code << '"';
  }
}
