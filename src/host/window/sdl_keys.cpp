// SDL key-down events to BIOS words and host chords. The table of words is the
// platform's; this file only knows SDL's modifier bits and the chords.
#include "host/window/sdl_keys.h"

namespace host::window {

platform::KeyModifiers ModifiersFromSdl(uint16_t sdlMod) {
  platform::KeyModifiers mods;
  mods.shift = (sdlMod & KMOD_SHIFT) != 0;
  mods.ctrl = (sdlMod & KMOD_CTRL) != 0;
  mods.alt = (sdlMod & KMOD_ALT) != 0;
  mods.capsLock = (sdlMod & KMOD_CAPS) != 0;
  mods.numLock = (sdlMod & KMOD_NUM) != 0;
  return mods;
}

KeyMeaning MeaningOfKey(SDL_Scancode scancode, uint16_t sdlMod, bool repeat) {
  const platform::KeyModifiers mods = ModifiersFromSdl(sdlMod);
  const bool ctrlOnly = mods.ctrl && !mods.alt;
  const bool altOnly = mods.alt && !mods.ctrl;

  KeyAction chord = KeyAction::kNone;
  if (altOnly && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)) {
    chord = KeyAction::kToggleFullscreen;
  } else if (ctrlOnly && scancode == SDL_SCANCODE_F5) {
    chord = KeyAction::kScreenshot;
  } else if (ctrlOnly && scancode == SDL_SCANCODE_F7) {
    chord = KeyAction::kToggleRecording;
  } else if (altOnly && scancode == SDL_SCANCODE_L) {
    chord = KeyAction::kToggleLook;
  } else if (mods.ctrl && scancode == SDL_SCANCODE_PAUSE) {
    chord = KeyAction::kBreak;
  }
  if (chord != KeyAction::kNone) {
    // A held chord acts once; its repeats are swallowed too, so that they do
    // not reach the program either.
    return {repeat ? KeyAction::kNone : chord, 0};
  }

  if (scancode <= 0 || scancode > 0xFFFF) return {};
  const auto word = platform::BiosWordFor(static_cast<platform::HostKey>(scancode), mods);
  if (!word) return {};
  return {KeyAction::kWord, *word};
}

}  // namespace host::window
