// What a key pressed on the page means: a BIOS word for the program (by
// physical position, KeyboardEvent.code, through the platform's key table), a
// break, the page's fullscreen, or nothing of ours, left to the browser.
#pragma once

#include <cstdint>
#include <string_view>

namespace host::web {

enum class WebKeyAction {
  kBrowser,           // not the page's: the browser keeps its default
  kSwallow,           // the page's, but nothing reaches the program
  kWord,              // a BIOS word for the program
  kBreak,             // Ctrl+Pause
  kToggleFullscreen,  // Alt+Enter
};

struct WebKeyMeaning {
  WebKeyAction action = WebKeyAction::kBrowser;
  uint16_t word = 0;  // for kWord
};

// KeyboardEvent's modifier state, as bits (the page sends them this way).
enum WebModifier : unsigned {
  kWebShift = 1,
  kWebCtrl = 2,
  kWebAlt = 4,
  kWebMeta = 8,
  kWebCapsLock = 16,
  kWebNumLock = 32,
};

WebKeyMeaning MeaningOfWebKey(std::string_view code, unsigned modifiers, bool repeat);

}  // namespace host::web
