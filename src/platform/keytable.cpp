// The one table of keys: host keys (USB HID positions) with their modifiers,
// and the key names of --keys, to BIOS words (set-1 scan code << 8 | character)
// of the US layout. Which keys a frontend sees is the frontend's business.
#include "platform/keytable.h"

#include <array>
#include <cctype>
#include <string>

#include "platform/registers.h"

namespace platform {

namespace {

// Translates keys to BIOS words from one table, built at compile time and indexed directly by HID
// usage, whose entries hold a word for each modifier state. A host key and its modifiers choose a
// word from one entry; a character is found by searching the entries for a matching low byte; a
// name goes to the character search, a short list, the function key entries or a hexadecimal
// reading, in that order. Browser-style key codes are turned into host keys, which can then take
// the first route. Nothing here changes at run time, so the lookups can be called in any order.
constexpr uint16_t kNone = 0xFFFF;  // no word for this combination

// Without a character the low byte is 00h, as for F1: W(0x3B) is 3B00h.
constexpr uint16_t W(uint8_t scan, uint8_t character = 0) {
  return static_cast<uint16_t>((scan << 8) | character);
}

// Decides which lock key BiosWordFor consults; kPlain, the default, ignores both.
enum class Kind : uint8_t { kPlain, kLetter, kKeypad };

// A key's words alone, with Shift, with Ctrl and with Alt. Letters take Caps
// Lock as Shift; keypad digits take Num Lock, which Shift inverts.
struct KeyWords {
  // An entry BuildTable leaves alone, such as Caps Lock's, keeps four kNone words and so yields no
  // word.
  uint16_t normal = kNone, shift = kNone, ctrl = kNone, alt = kNone;
  Kind kind = Kind::kPlain;
};

// The table also has room for usages 0 to 3, so a usage is its own index with no offset to
// subtract.
constexpr uint16_t kFirstUsage = 4, kLastUsage = 100;
using Table = std::array<KeyWords, kLastUsage + 1>;

constexpr uint16_t U(HostKey key) { return static_cast<uint16_t>(key); }

// Runs of keys are filled by adding to the first one's usage, so HostKey must keep letters,
// digits, F1 to F12 and the keypad digits consecutive and in this order.
constexpr Table BuildTable() {
  Table t{};
  // Set-1 scan codes of A to Z.
  constexpr uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (uint16_t i = 0; i < 26; ++i) {
    const uint8_t scan = kLetterScans[i];
    // Ctrl gives the control codes 01h to 1Ah. For C, i is 2 and the scan code 2Eh, so the words
    // are 2E63h, 2E43h, 2E03h and 2E00h.
    t[U(HostKey::kA) + i] = {W(scan, static_cast<uint8_t>('a' + i)), W(scan, static_cast<uint8_t>('A' + i)),
                             W(scan, static_cast<uint8_t>(1 + i)), W(scan), Kind::kLetter};
  }
  // 1 to 9, then 0: scan codes 02h to 0Bh; Alt gives 78h to 81h.
  constexpr char kDigits[] = "1234567890";
  // Must stay in step with kDigits, as one index reads both: index 1 pairs '2' with '@'.
  constexpr char kShifted[] = "!@#$%^&*()";
  for (uint16_t i = 0; i < 10; ++i) {
    const auto scan = static_cast<uint8_t>(0x02 + i);
    t[U(HostKey::k1) + i] = {W(scan, static_cast<uint8_t>(kDigits[i])),
                             W(scan, static_cast<uint8_t>(kShifted[i])), kNone,
                             W(static_cast<uint8_t>(0x78 + i))};
  }
  // These two follow the loop because it assigns whole entries and would put kNone back. The word
  // 0300h has a zero character but is still a word, unlike kNone.
  t[U(HostKey::k1) + 1].ctrl = W(0x03, 0x00);  // Ctrl-2: NUL
  t[U(HostKey::k1) + 5].ctrl = W(0x07, 0x1E);  // Ctrl-6: RS

  // The Alt codes 82h and 83h of this key and the next carry on the digits' run, which ends at
  // 81h.
  t[U(HostKey::kMinus)] = {W(0x0C, '-'), W(0x0C, '_'), W(0x0C, 0x1F), W(0x82)};
  t[U(HostKey::kEquals)] = {W(0x0D, '='), W(0x0D, '+'), kNone, W(0x83)};
  // For the brackets and the backslash, Ctrl gives the character less 40h: '[' is 5Bh, so 1Bh.
  t[U(HostKey::kLeftBracket)] = {W(0x1A, '['), W(0x1A, '{'), W(0x1A, 0x1B), W(0x1A)};
  t[U(HostKey::kRightBracket)] = {W(0x1B, ']'), W(0x1B, '}'), W(0x1B, 0x1D), W(0x1B)};
  t[U(HostKey::kBackslash)] = {W(0x2B, '\\'), W(0x2B, '|'), W(0x2B, 0x1C), W(0x2B)};
  t[U(HostKey::kSemicolon)] = {W(0x27, ';'), W(0x27, ':'), kNone, W(0x27)};
  t[U(HostKey::kApostrophe)] = {W(0x28, '\''), W(0x28, '"'), kNone, W(0x28)};
  t[U(HostKey::kGrave)] = {W(0x29, '`'), W(0x29, '~'), kNone, W(0x29)};
  t[U(HostKey::kComma)] = {W(0x33, ','), W(0x33, '<'), kNone, W(0x33)};
  t[U(HostKey::kPeriod)] = {W(0x34, '.'), W(0x34, '>'), kNone, W(0x34)};
  t[U(HostKey::kSlash)] = {W(0x35, '/'), W(0x35, '?'), kNone, W(0x35)};
  t[U(HostKey::kNonUsBackslash)] = {W(0x56, '\\'), W(0x56, '|'), kNone, kNone};

  t[U(HostKey::kEnter)] = {W(0x1C, 0x0D), W(0x1C, 0x0D), W(0x1C, 0x0A), W(0x1C)};
  t[U(HostKey::kEscape)] = {W(0x01, 0x1B), W(0x01, 0x1B), W(0x01, 0x1B), W(0x01)};
  t[U(HostKey::kBackspace)] = {W(0x0E, 0x08), W(0x0E, 0x08), W(0x0E, 0x7F), W(0x0E)};
  // Shift-Tab keeps the scan code but has character 00h, which is how a program tells 0F00h from a
  // plain Tab, 0F09h.
  t[U(HostKey::kTab)] = {W(0x0F, 0x09), W(0x0F), W(0x94), W(0xA5)};
  t[U(HostKey::kSpace)] = {W(0x39, ' '), W(0x39, ' '), W(0x39, ' '), W(0x39, ' ')};

  // F1 to F10: 3Bh-44h, Shift 54h-5Dh, Ctrl 5Eh-67h, Alt 68h-71h.
  for (uint16_t i = 0; i < 10; ++i) {
    t[U(HostKey::kF1) + i] = {W(static_cast<uint8_t>(0x3B + i)), W(static_cast<uint8_t>(0x54 + i)),
                              W(static_cast<uint8_t>(0x5E + i)), W(static_cast<uint8_t>(0x68 + i))};
  }
  // F11 and F12 stand outside the loop because their codes do not continue its runs: F10 is 44h,
  // F11 is 85h.
  t[U(HostKey::kF1) + 10] = {W(0x85), W(0x87), W(0x89), W(0x8B)};  // F11
  t[U(HostKey::kF12)] = {W(0x86), W(0x88), W(0x8A), W(0x8C)};

  // The grey keys carry E0h where the keypad's twins carry 00h.
  struct Grey {
    HostKey key;
    uint8_t scan, ctrlScan, altScan;
  };
  constexpr Grey kGrey[] = {
      {HostKey::kInsert, 0x52, 0x92, 0xA2}, {HostKey::kHome, 0x47, 0x77, 0x97},
      {HostKey::kPageUp, 0x49, 0x84, 0x99}, {HostKey::kDelete, 0x53, 0x93, 0xA3},
      {HostKey::kEnd, 0x4F, 0x75, 0x9F},    {HostKey::kPageDown, 0x51, 0x76, 0xA1},
      {HostKey::kRight, 0x4D, 0x74, 0x9D},  {HostKey::kLeft, 0x4B, 0x73, 0x9B},
      {HostKey::kDown, 0x50, 0x91, 0xA0},   {HostKey::kUp, 0x48, 0x8D, 0x98},
  };
  for (const Grey& g : kGrey) {
    // Shift changes nothing on these keys, and the Alt word alone has 00h for E0h: Home gives
    // 47E0h, 47E0h, 77E0h and 9700h.
    t[U(g.key)] = {W(g.scan, 0xE0), W(g.scan, 0xE0), W(g.ctrlScan, 0xE0), W(g.altScan)};
  }

  // The keypad's slash and Enter have E0h as their high byte, so E02Fh differs from the main
  // slash, 352Fh. The five keys here stay kPlain, so Num Lock does not affect them.
  t[U(HostKey::kKpDivide)] = {W(0xE0, '/'), W(0xE0, '/'), W(0x95), W(0xA4)};
  t[U(HostKey::kKpMultiply)] = {W(0x37, '*'), W(0x37, '*'), W(0x96), W(0x37)};
  t[U(HostKey::kKpMinus)] = {W(0x4A, '-'), W(0x4A, '-'), W(0x8E), W(0x4A)};
  t[U(HostKey::kKpPlus)] = {W(0x4E, '+'), W(0x4E, '+'), W(0x90), W(0x4E)};
  t[U(HostKey::kKpEnter)] = {W(0xE0, 0x0D), W(0xE0, 0x0D), W(0xE0, 0x0A), W(0xA6)};

  // Keypad 1 to 9, 0 and '.': normal is the Num Lock digit, shift the
  // navigation key; Alt composes a character code, which gives no word here.
  struct Pad {
    uint16_t usage;
    uint8_t scan, ctrlScan;
    char digit;
  };
  constexpr Pad kPad[] = {
      {U(HostKey::kKp1) + 0, 0x4F, 0x75, '1'},  {U(HostKey::kKp1) + 1, 0x50, 0x91, '2'},
      {U(HostKey::kKp1) + 2, 0x51, 0x76, '3'},  {U(HostKey::kKp1) + 3, 0x4B, 0x73, '4'},
      {U(HostKey::kKp1) + 4, 0x4C, 0x8F, '5'},  {U(HostKey::kKp1) + 5, 0x4D, 0x74, '6'},
      {U(HostKey::kKp1) + 6, 0x47, 0x77, '7'},  {U(HostKey::kKp1) + 7, 0x48, 0x8D, '8'},
      {U(HostKey::kKp9), 0x49, 0x84, '9'},      {U(HostKey::kKp0), 0x52, 0x92, '0'},
      {U(HostKey::kKpPeriod), 0x53, 0x93, '.'},
  };
  for (const Pad& p : kPad) {
    // Keypad 7 gets 4737h as a digit, 4700h as Home and 7700h with Ctrl, the last whatever Num
    // Lock says.
    t[p.usage] = {W(p.scan, static_cast<uint8_t>(p.digit)), W(p.scan), W(p.ctrlScan), kNone, Kind::kKeypad};
  }
  return t;
}

constexpr Table kTable = BuildTable();

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a signed char can hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Expects text already in lower case. The length limits leave one to four digits after the prefix,
// so the value cannot exceed FFFFh and the final cast loses nothing; a bare "0x" is refused.
std::optional<uint16_t> HexWord(std::string_view lower) {
  if (lower.size() < 3 || lower.size() > 6 || lower.substr(0, 2) != "0x") return std::nullopt;
  uint32_t value = 0;
  for (char c : lower.substr(2)) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16u + digit;
  }
  return static_cast<uint16_t>(value);
}

}  // namespace

std::optional<uint16_t> BiosWordFor(HostKey key, const KeyModifiers& mods) {
  const auto usage = static_cast<uint16_t>(key);
  // Must come before the table is indexed, since a HostKey may hold a usage past its end.
  if (usage < kFirstUsage || usage > kLastUsage) return std::nullopt;
  const KeyWords& k = kTable[usage];
  uint16_t word = kNone;
  if (mods.ctrl && mods.alt) {
    word = kNone;  // Ctrl-Alt chords are the machine's, not the program's
  } else if (mods.alt) {
    // Alt and Ctrl each override Shift and the locks, so Shift-Alt-A gives the same 1E00h as
    // Alt-A.
    word = k.alt;
  } else if (mods.ctrl) {
    word = k.ctrl;
  } else {
    bool shifted = mods.shift;
    // Shift and Caps Lock cancel each other: with both on, A gives the lower case word 1E61h.
    if (k.kind == Kind::kLetter) shifted = mods.shift != mods.capsLock;
    // Equal states mean navigation: Num Lock off without Shift, or on with it. Num Lock on alone
    // gives the digit.
    if (k.kind == Kind::kKeypad) shifted = mods.shift == mods.numLock;  // shifted: the navigation word
    word = shifted ? k.shift : k.normal;
  }
  if (word == kNone) return std::nullopt;
  return word;
}

std::optional<uint16_t> BiosWordForChar(char c) {
  // Control characters are refused here; otherwise 0Dh would match Enter, and 00h the first key
  // that has no character.
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  const auto ch = static_cast<uint8_t>(c);
  // Ascending usages put the main keys ahead of the keypad's operators, so '-' gives 0C2Dh and not
  // 4A2Dh.
  for (uint16_t usage = kFirstUsage; usage <= kLastUsage; ++usage) {
    const KeyWords& k = kTable[usage];
    if (k.kind == Kind::kKeypad || usage == U(HostKey::kNonUsBackslash)) continue;  // the main keys first
    if (k.normal != kNone && Lo(k.normal) == ch) return k.normal;
    if (k.shift != kNone && Lo(k.shift) == ch) return k.shift;
  }
  return std::nullopt;
}

std::optional<uint16_t> BiosWordForName(std::string_view name) {
  // Comes before lower-casing because case matters for a single character: "a" is 1E61h and "A" is
  // 1E41h. It also makes "f" the letter, not an unfinished function key.
  if (name.size() == 1) return BiosWordForChar(name[0]);
  const std::string lower = Lower(name);
  struct Named {
    std::string_view name;
    uint16_t word;
  };
  // These words repeat the normal words of the table's entries, with the arrows and their
  // neighbours as the grey keys, so a change there has to be made here too.
  static constexpr Named kNames[] = {
      {"space", 0x3920}, {"esc", 0x011B},  {"enter", 0x1C0D}, {"tab", 0x0F09},   {"backspace", 0x0E08},
      {"up", 0x48E0},    {"down", 0x50E0}, {"left", 0x4BE0},  {"right", 0x4DE0}, {"home", 0x47E0},
      {"end", 0x4FE0},   {"pgup", 0x49E0}, {"pgdn", 0x51E0},  {"ins", 0x52E0},   {"del", 0x53E0},
  };
  for (const Named& n : kNames) {
    if (lower == n.name) return n.word;
  }
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
    const std::string_view digits = std::string_view(lower).substr(1);
    int number = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
    // Refuses "f0", "f01" and "f13", so the index below stays within F1 to F12.
    if (digits[0] == '0' || number < 1 || number > 12) return std::nullopt;
    return kTable[U(HostKey::kF1) + static_cast<uint16_t>(number - 1)].normal;
  }
  // Anything still unmatched, including an empty name and "ctrl-break", fails the prefix test and
  // gives no word.
  return HexWord(lower);
}

bool IsBreakName(std::string_view name) { return Lower(name) == "ctrl-break"; }

// Codes are matched exactly, case included, unlike the names above.
std::optional<HostKey> HostKeyForCode(std::string_view code) {
  // A one-character suffix in a run of usages: KeyA..KeyZ, Digit1..Digit0.
  auto run = [&](std::string_view prefix, std::string_view order, HostKey first) -> std::optional<HostKey> {
    // The exact length rejects "KeyAB", and ensures that code is not empty when its last character
    // is read.
    if (code.size() != prefix.size() + 1 || code.substr(0, prefix.size()) != prefix) return std::nullopt;
    const std::size_t at = order.find(code.back());
    if (at == std::string_view::npos) return std::nullopt;
    // The position in the order string is the distance from the first key: "Digit0" is found at 9,
    // nine usages after the 1 key.
    return static_cast<HostKey>(U(first) + at);
  };
  if (auto key = run("Key", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", HostKey::kA)) return key;
  if (auto key = run("Digit", "1234567890", HostKey::k1)) return key;
  if (auto key = run("Numpad", "1234567890", HostKey::kKp1)) return key;
  // F1..F12: no leading zero, nothing past F12.
  if (code == "F10" || code == "F11" || code == "F12") {
    // The last digit counts on from F10, which is F1 plus 9: "F12" gives 9 + 2 = 11.
    return static_cast<HostKey>(U(HostKey::kF1) + 9 + (code[2] - '0'));
  }
  if (auto key = run("F", "123456789", HostKey::kF1)) return key;
  struct Named {
    std::string_view code;
    HostKey key;
  };
  // Some keys here, such as Pause and the three locks, have no entry in the table: they are
  // recognised as host keys, but BiosWordFor returns nothing for them.
  static constexpr Named kCodes[] = {
      {"Enter", HostKey::kEnter},
      {"Escape", HostKey::kEscape},
      {"Backspace", HostKey::kBackspace},
      {"Tab", HostKey::kTab},
      {"Space", HostKey::kSpace},
      {"Minus", HostKey::kMinus},
      {"Equal", HostKey::kEquals},
      {"BracketLeft", HostKey::kLeftBracket},
      {"BracketRight", HostKey::kRightBracket},
      {"Backslash", HostKey::kBackslash},
      {"Semicolon", HostKey::kSemicolon},
      {"Quote", HostKey::kApostrophe},
      {"Backquote", HostKey::kGrave},
      {"Comma", HostKey::kComma},
      {"Period", HostKey::kPeriod},
      {"Slash", HostKey::kSlash},
      {"CapsLock", HostKey::kCapsLock},
      {"PrintScreen", HostKey::kPrintScreen},
      {"ScrollLock", HostKey::kScrollLock},
      {"Pause", HostKey::kPause},
      {"Insert", HostKey::kInsert},
      {"Home", HostKey::kHome},
      {"PageUp", HostKey::kPageUp},
      {"Delete", HostKey::kDelete},
      {"End", HostKey::kEnd},
      {"PageDown", HostKey::kPageDown},
      {"ArrowRight", HostKey::kRight},
      {"ArrowLeft", HostKey::kLeft},
      {"ArrowDown", HostKey::kDown},
      {"ArrowUp", HostKey::kUp},
      {"NumLock", HostKey::kNumLock},
      {"NumpadDivide", HostKey::kKpDivide},
      {"NumpadMultiply", HostKey::kKpMultiply},
      {"NumpadSubtract", HostKey::kKpMinus},
      {"NumpadAdd", HostKey::kKpPlus},
      {"NumpadEnter", HostKey::kKpEnter},
      {"NumpadDecimal", HostKey::kKpPeriod},
      {"IntlBackslash", HostKey::kNonUsBackslash},
  };
  for (const Named& n : kCodes) {
    if (code == n.code) return n.key;
  }
  return std::nullopt;
}

}  // namespace platform
