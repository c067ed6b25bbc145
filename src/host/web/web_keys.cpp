// Page keys to BIOS words and the page's chords. The browser keeps its own
// shortcuts: every chord with Ctrl, Alt or Meta but the two below, and F5,
// F11 and F12 (reload, its fullscreen, its developer tools).
#include "host/web/web_keys.h"

#include "platform/keytable.h"

namespace host::web {

WebKeyMeaning MeaningOfWebKey(std::string_view code, unsigned modifiers, bool repeat) {
  const bool shift = (modifiers & kWebShift) != 0, ctrl = (modifiers & kWebCtrl) != 0,
             alt = (modifiers & kWebAlt) != 0, meta = (modifiers & kWebMeta) != 0;
  const auto key = platform::HostKeyForCode(code);
  if (!key) return {};

  WebKeyAction chord = WebKeyAction::kBrowser;
  if (alt && !ctrl && !meta && (*key == platform::HostKey::kEnter || *key == platform::HostKey::kKpEnter)) {
    chord = WebKeyAction::kToggleFullscreen;
  } else if (ctrl && !meta && *key == platform::HostKey::kPause) {
    chord = WebKeyAction::kBreak;
  }
  if (chord != WebKeyAction::kBrowser) {
    // A held chord acts once; its repeats reach neither the program nor the browser.
    return {repeat ? WebKeyAction::kSwallow : chord, 0};
  }
  if (ctrl || alt || meta) return {};
  if (code == "F5" || code == "F11" || code == "F12") return {};

  platform::KeyModifiers mods;
  mods.shift = shift;
  mods.capsLock = (modifiers & kWebCapsLock) != 0;
  mods.numLock = (modifiers & kWebNumLock) != 0;
  const auto word = platform::BiosWordFor(*key, mods);
  if (!word) return {};
  return {WebKeyAction::kWord, *word};
}

}  // namespace host::web
