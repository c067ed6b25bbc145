// Page keys: words by physical position with the page's modifier state, the
// two chords of the page, and what is left to the browser.
#include "host/web/web_keys.h"

#include <gtest/gtest.h>

namespace host::web {
namespace {

TEST(WebKeys, KeysMeanWordsChordsOrTheBrowsers) {
  struct Case {
    const char* code;
    // A set of bit flags, joined with | when several are held.
    unsigned modifiers;
    bool repeat;
    WebKeyAction action;
    // Expected to be 0 for every action other than kWord.
    uint16_t word;
  };
  // A word has the scan code in its high byte and the character in its low byte: KeyA is 0x1E with
  // 0x61 for a, and Shift or Caps Lock alone turns that into 0x41, while both together cancel out.
  // Numpad7 keeps scan code 0x47 and has the character 7 (0x37) only with Num Lock on. For the
  // chords, a repeat is swallowed, so holding Alt+Enter toggles once. Adding Ctrl to Alt+Enter
  // leaves it to the browser, but adding Shift to Ctrl+Pause still breaks.
  const Case cases[] = {
      {"KeyA", 0, false, WebKeyAction::kWord, 0x1E61},
      {"KeyA", kWebShift, false, WebKeyAction::kWord, 0x1E41},
      {"KeyA", kWebCapsLock, false, WebKeyAction::kWord, 0x1E41},
      {"KeyA", kWebShift | kWebCapsLock, false, WebKeyAction::kWord, 0x1E61},
      {"KeyA", 0, true, WebKeyAction::kWord, 0x1E61},  // held keys repeat, as the BIOS has them
      {"Space", 0, false, WebKeyAction::kWord, 0x3920},
      {"Escape", 0, false, WebKeyAction::kWord, 0x011B},
      {"Digit1", kWebShift, false, WebKeyAction::kWord, 0x0221},
      {"F1", 0, false, WebKeyAction::kWord, 0x3B00},
      {"ArrowUp", 0, false, WebKeyAction::kWord, 0x48E0},
      {"Numpad7", kWebNumLock, false, WebKeyAction::kWord, 0x4737},
      {"Numpad7", 0, false, WebKeyAction::kWord, 0x4700},
      {"IntlBackslash", 0, false, WebKeyAction::kWord, 0x565C},
      {"Enter", kWebAlt, false, WebKeyAction::kToggleFullscreen, 0},
      {"NumpadEnter", kWebAlt, false, WebKeyAction::kToggleFullscreen, 0},
      {"Enter", kWebAlt, true, WebKeyAction::kSwallow, 0},
      {"Enter", kWebAlt | kWebCtrl, false, WebKeyAction::kBrowser, 0},
      {"Pause", kWebCtrl, false, WebKeyAction::kBreak, 0},
      {"Pause", kWebCtrl | kWebShift, false, WebKeyAction::kBreak, 0},
      {"Pause", kWebCtrl, true, WebKeyAction::kSwallow, 0},
      {"Pause", 0, false, WebKeyAction::kBrowser, 0},  // Pause alone: no word
      {"KeyC", kWebCtrl, false, WebKeyAction::kBrowser, 0},
      {"KeyR", kWebCtrl | kWebShift, false, WebKeyAction::kBrowser, 0},
      {"KeyX", kWebAlt, false, WebKeyAction::kBrowser, 0},
      {"KeyA", kWebMeta, false, WebKeyAction::kBrowser, 0},
      {"F5", 0, false, WebKeyAction::kBrowser, 0},
      {"F11", 0, false, WebKeyAction::kBrowser, 0},
      {"F12", kWebShift, false, WebKeyAction::kBrowser, 0},
      {"ShiftLeft", kWebShift, false, WebKeyAction::kBrowser, 0},
      {"CapsLock", kWebCapsLock, false, WebKeyAction::kBrowser, 0},
      {"Unidentified", 0, false, WebKeyAction::kBrowser, 0},
      {"", 0, false, WebKeyAction::kBrowser, 0},
  };
  for (const Case& c : cases) {
    // The table also passes an empty code and Unidentified, which must come back as the browser's
    // keys.
    const WebKeyMeaning m = MeaningOfWebKey(c.code, c.modifiers, c.repeat);
    // EXPECT lets the loop go on after a mismatch, so one run reports every failing row, named by
    // its code, modifiers and repeat.
    EXPECT_EQ(m.action, c.action) << c.code << " modifiers " << c.modifiers << (c.repeat ? " repeat" : "");
    EXPECT_EQ(m.word, c.word) << c.code << " modifiers " << c.modifiers;
  }
}

}  // namespace
}  // namespace host::web
