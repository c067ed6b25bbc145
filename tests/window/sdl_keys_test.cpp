// SDL key-down events to what the program or the host gets: BIOS words by
// physical key (through the platform's table), breaks and the host's chords.
#include "host/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace host::window {
namespace {

// One row of the word table: a physical key, the SDL modifier state held with it, and the word
// expected in return. The word carries the scan code in its high byte and the character in its low
// byte, so 0x1E61 is key 1E giving 'a' (61), and a low byte of 00 is a key without a character.
struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  // KMOD_ bits, or'ed together when more than one is down or locked, as in KMOD_CAPS |
  // KMOD_LSHIFT.
  uint16_t mod;
  uint16_t word;
};

// Four hex digits, so that a failed comparison prints 1E61, as the table writes it, and not 7777.
std::string Hex(uint16_t word) {
  // A 16-bit value needs at most four digits and the terminating NUL, so the text is never cut.
  char text[8];
  std::snprintf(text, sizeof text, "%04X", word);
  return text;
}

// The words the BIOS of an enhanced keyboard puts in its ring, US layout.
const KeyCase kKeyWords[] = {
    {"a", SDL_SCANCODE_A, KMOD_NONE, 0x1E61},
    {"shift a", SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
    {"right shift a", SDL_SCANCODE_A, KMOD_RSHIFT, 0x1E41},
    {"caps a", SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},
    {"caps shift a", SDL_SCANCODE_A, KMOD_CAPS | KMOD_LSHIFT, 0x1E61},
    {"ctrl a", SDL_SCANCODE_A, KMOD_LCTRL, 0x1E01},
    {"right ctrl c", SDL_SCANCODE_C, KMOD_RCTRL, 0x2E03},
    {"ctrl m", SDL_SCANCODE_M, KMOD_LCTRL, 0x320D},
    {"ctrl z", SDL_SCANCODE_Z, KMOD_LCTRL, 0x2C1A},
    {"alt a", SDL_SCANCODE_A, KMOD_LALT, 0x1E00},
    {"z", SDL_SCANCODE_Z, KMOD_NONE, 0x2C7A},
    {"1", SDL_SCANCODE_1, KMOD_NONE, 0x0231},
    {"shift 1", SDL_SCANCODE_1, KMOD_LSHIFT, 0x0221},
    {"caps 1 stays a digit", SDL_SCANCODE_1, KMOD_CAPS, 0x0231},
    {"alt 1", SDL_SCANCODE_1, KMOD_LALT, 0x7800},
    {"0", SDL_SCANCODE_0, KMOD_NONE, 0x0B30},
    {"minus", SDL_SCANCODE_MINUS, KMOD_NONE, 0x0C2D},
    {"shift minus", SDL_SCANCODE_MINUS, KMOD_LSHIFT, 0x0C5F},
    {"equals", SDL_SCANCODE_EQUALS, KMOD_NONE, 0x0D3D},
    {"left bracket", SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, 0x1A5B},
    {"semicolon", SDL_SCANCODE_SEMICOLON, KMOD_NONE, 0x273B},
    {"apostrophe", SDL_SCANCODE_APOSTROPHE, KMOD_NONE, 0x2827},
    {"grave", SDL_SCANCODE_GRAVE, KMOD_NONE, 0x2960},
    {"backslash", SDL_SCANCODE_BACKSLASH, KMOD_NONE, 0x2B5C},
    {"comma", SDL_SCANCODE_COMMA, KMOD_NONE, 0x332C},
    {"slash", SDL_SCANCODE_SLASH, KMOD_NONE, 0x352F},
    {"shift slash", SDL_SCANCODE_SLASH, KMOD_LSHIFT, 0x353F},
    {"space", SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920},
    {"escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B},
    {"enter", SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D},
    {"ctrl enter", SDL_SCANCODE_RETURN, KMOD_LCTRL, 0x1C0A},
    {"backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x0E08},
    {"ctrl backspace", SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, 0x0E7F},
    {"tab", SDL_SCANCODE_TAB, KMOD_NONE, 0x0F09},
    {"shift tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00},
    {"f1", SDL_SCANCODE_F1, KMOD_NONE, 0x3B00},
    {"shift f1", SDL_SCANCODE_F1, KMOD_LSHIFT, 0x5400},
    {"ctrl f1", SDL_SCANCODE_F1, KMOD_LCTRL, 0x5E00},
    {"alt f1", SDL_SCANCODE_F1, KMOD_LALT, 0x6800},
    {"f10", SDL_SCANCODE_F10, KMOD_NONE, 0x4400},
    {"f11", SDL_SCANCODE_F11, KMOD_NONE, 0x8500},
    {"f12", SDL_SCANCODE_F12, KMOD_NONE, 0x8600},
    {"up", SDL_SCANCODE_UP, KMOD_NONE, 0x48E0},
    {"down", SDL_SCANCODE_DOWN, KMOD_NONE, 0x50E0},
    {"left", SDL_SCANCODE_LEFT, KMOD_NONE, 0x4BE0},
    {"right", SDL_SCANCODE_RIGHT, KMOD_NONE, 0x4DE0},
    {"home", SDL_SCANCODE_HOME, KMOD_NONE, 0x47E0},
    {"end", SDL_SCANCODE_END, KMOD_NONE, 0x4FE0},
    {"page up", SDL_SCANCODE_PAGEUP, KMOD_NONE, 0x49E0},
    {"page down", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, 0x51E0},
    {"insert", SDL_SCANCODE_INSERT, KMOD_NONE, 0x52E0},
    {"delete", SDL_SCANCODE_DELETE, KMOD_NONE, 0x53E0},
    {"ctrl left", SDL_SCANCODE_LEFT, KMOD_LCTRL, 0x73E0},
    {"ctrl right", SDL_SCANCODE_RIGHT, KMOD_LCTRL, 0x74E0},
    {"keypad 8 with num lock", SDL_SCANCODE_KP_8, KMOD_NUM, 0x4838},
    {"keypad 8 without num lock", SDL_SCANCODE_KP_8, KMOD_NONE, 0x4800},
    {"keypad enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0xE00D},
    {"keypad divide", SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, 0xE02F},
    {"keypad multiply", SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, 0x372A},
    {"keypad minus", SDL_SCANCODE_KP_MINUS, KMOD_NONE, 0x4A2D},
    {"keypad plus", SDL_SCANCODE_KP_PLUS, KMOD_NONE, 0x4E2B},
};

// Runs the whole table as first presses. The Caps Lock rows pin down two rules: it cancels Shift
// on a letter (Caps+Shift+A is 1E61 again), and it leaves digits alone (Caps+1 stays 0231).
TEST(SdlKeys, PhysicalKeysWithModifiersGiveTheBiosWords) {
  for (const KeyCase& c : kKeyWords) {
    SCOPED_TRACE(c.name);
    const KeyMeaning m = MeaningOfKey(c.scancode, c.mod, false);
    // The word is compared only once the action says there is one. A row with another action ends
    // the test here, while a wrong word is reported and the loop goes on.
    ASSERT_EQ(m.action, KeyAction::kWord);
    EXPECT_EQ(Hex(m.word), Hex(c.word));
  }
}

// The third argument marks a key-down that comes from holding the key. Here it changes nothing,
// whereas for the host's chords it turns the action into kNone.
TEST(SdlKeys, RepeatsOfOrdinaryKeysReachTheProgram) {
  const KeyMeaning m = MeaningOfKey(SDL_SCANCODE_SPACE, KMOD_NONE, true);
  EXPECT_EQ(m.action, KeyAction::kWord);
  EXPECT_EQ(m.word, 0x3920);
}

// The modifier state is KMOD_NONE throughout, so the result rests on the scancode alone.
TEST(SdlKeys, ModifiersAloneAndUnknownKeysGiveNothing) {
  for (SDL_Scancode s : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_CAPSLOCK,
                         SDL_SCANCODE_UNKNOWN}) {
    SCOPED_TRACE(SDL_GetScancodeName(s));
    EXPECT_EQ(MeaningOfKey(s, KMOD_NONE, false).action, KeyAction::kNone);
  }
}

// A chord has an expected action in place of a word, since it acts on the host and the program
// gets no key.
struct ChordCase {
  const char* name;
  SDL_Scancode scancode;
  uint16_t mod;
  KeyAction action;
};

// Left and right modifiers both appear, because either side must work. Caps Lock must not spoil
// Alt+L, and an added Alt must not spoil Ctrl+Pause.
const ChordCase kChords[] = {
    {"alt enter", SDL_SCANCODE_RETURN, KMOD_LALT, KeyAction::kToggleFullscreen},
    {"right alt keypad enter", SDL_SCANCODE_KP_ENTER, KMOD_RALT, KeyAction::kToggleFullscreen},
    {"ctrl f5", SDL_SCANCODE_F5, KMOD_LCTRL, KeyAction::kScreenshot},
    {"ctrl f7", SDL_SCANCODE_F7, KMOD_RCTRL, KeyAction::kToggleRecording},
    {"alt l", SDL_SCANCODE_L, KMOD_LALT, KeyAction::kToggleLook},
    {"right alt l with caps lock", SDL_SCANCODE_L, KMOD_RALT | KMOD_CAPS, KeyAction::kToggleLook},
    {"ctrl pause", SDL_SCANCODE_PAUSE, KMOD_LCTRL, KeyAction::kBreak},
    {"ctrl alt pause", SDL_SCANCODE_PAUSE, KMOD_LCTRL | KMOD_LALT, KeyAction::kBreak},
};

TEST(SdlKeys, HostChordsAreTheHostsAndActOncePerPress) {
  for (const ChordCase& c : kChords) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MeaningOfKey(c.scancode, c.mod, false).action, c.action);
    // Held down, the chord neither acts again nor leaks to the program.
    EXPECT_EQ(MeaningOfKey(c.scancode, c.mod, true).action, KeyAction::kNone);
  }
}

// The same keys as in the chord table, with the modifier missing or a different one held. The
// function keys count up from F1: Alt+F1 is 6800, so Alt+F5 is 6C00, and Shift+F1 is 5400, so
// Shift+F7 is 5A00.
TEST(SdlKeys, KeysOfChordsWithoutTheirModifierAreOrdinaryKeys) {
  EXPECT_EQ(MeaningOfKey(SDL_SCANCODE_F5, KMOD_NONE, false).word, 0x3F00);
  EXPECT_EQ(MeaningOfKey(SDL_SCANCODE_F5, KMOD_LALT, false).word, 0x6C00);
  EXPECT_EQ(MeaningOfKey(SDL_SCANCODE_F7, KMOD_LSHIFT, false).word, 0x5A00);
  // Ctrl+Alt+F5 is not the screenshot chord (it switches consoles on Linux).
  EXPECT_NE(MeaningOfKey(SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_LALT, false).action, KeyAction::kScreenshot);
  // Shift leaves Enter's word as it is without modifiers; it is Alt that makes the fullscreen
  // chord.
  EXPECT_EQ(MeaningOfKey(SDL_SCANCODE_RETURN, KMOD_LSHIFT, false).word, 0x1C0D);
  EXPECT_EQ(MeaningOfKey(SDL_SCANCODE_L, KMOD_NONE, false).word, 0x266C);
  // Ctrl keeps the low five bits of the letter: 'l' is 6C, and 6C & 1F is 0C.
  EXPECT_EQ(MeaningOfKey(SDL_SCANCODE_L, KMOD_LCTRL, false).word, 0x260C);
}

TEST(SdlKeys, SdlModifierBitsBecomeTheBiosShiftStates) {
  const platform::KeyModifiers none = ModifiersFromSdl(KMOD_NONE);
  EXPECT_FALSE(none.shift || none.ctrl || none.alt || none.capsLock || none.numLock);
  // Only the right-hand bits are set, so a conversion that looked at the left keys alone would
  // fail here.
  const platform::KeyModifiers all =
      ModifiersFromSdl(KMOD_RSHIFT | KMOD_RCTRL | KMOD_RALT | KMOD_CAPS | KMOD_NUM);
  EXPECT_TRUE(all.shift && all.ctrl && all.alt && all.capsLock && all.numLock);
  // GUI and AltGr-mode bits are no BIOS shift state.
  const platform::KeyModifiers gui = ModifiersFromSdl(KMOD_LGUI | KMOD_MODE);
  EXPECT_FALSE(gui.shift || gui.ctrl || gui.alt);
}

}  // namespace
}  // namespace host::window
