// What a key pressed in the window means: a BIOS word for the program (by
// physical position, through the platform's key table), a break, or one of
// the host's own chords, which never reach the program.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/keytable.h"

namespace host::window {

enum class KeyAction {
  kNone,              // nothing the BIOS reports (a modifier alone, say)
  kWord,              // a BIOS word for the program
  kBreak,             // Ctrl+Break
  kToggleFullscreen,  // Alt+Enter
  kScreenshot,        // Ctrl+F5
  kToggleRecording,   // Ctrl+F7
  kToggleLook,        // Alt+L
};

struct KeyMeaning {
  KeyAction action = KeyAction::kNone;
  uint16_t word = 0;  // for kWord
};

platform::KeyModifiers ModifiersFromSdl(uint16_t sdlMod);

// A key-down event: its scancode (USB HID usage), SDL's modifier state, and
// whether SDL sent it as a repeat (chords and breaks act once per press).
KeyMeaning MeaningOfKey(SDL_Scancode scancode, uint16_t sdlMod, bool repeat);

}  // namespace host::window
