// The blink phase of a text screen, from the same rates and conditions the
// machine's picture of it uses (platform/text_screen.h).
#include "host/window/text_blink.h"

#include "platform/text_screen.h"
#include "platform/vga.h"

namespace host::window {

namespace {

bool CursorShows(const platform::TextScreen& s) {
  return s.shown && s.cursorOn && s.cursorStart <= s.cursorEnd && s.cursorStart < s.charHeight;
}

bool CharactersBlink(const platform::TextScreen& s) {
  if (!s.shown || !s.blink) return false;
  const int cells = static_cast<int>(s.columns) * s.rows;
  for (int i = 0; i < cells && i < static_cast<int>(s.cells.size()); ++i) {
    if ((s.cells[static_cast<std::size_t>(i)] & 0x8000) != 0) return true;
  }
  return false;
}

}  // namespace

BlinkPhase PhaseAt(const platform::TextScreen& screen, uint64_t vgaFrame) {
  BlinkPhase phase;
  phase.cursor = CursorShows(screen) && platform::CursorBlinkOn(vgaFrame);
  phase.characters = CharactersBlink(screen) && platform::CharactersBlinkOn(vgaFrame);
  return phase;
}

std::optional<uint64_t> NextBlinkChange(const platform::TextScreen& screen, uint64_t vgaFrame) {
  // The characters' period is a multiple of the cursor's.
  uint64_t period = 0;
  if (CursorShows(screen)) {
    period = platform::kCursorBlinkFrames;
  } else if (CharactersBlink(screen)) {
    period = platform::kCharacterBlinkFrames;
  } else {
    return std::nullopt;
  }
  return (vgaFrame / period + 1) * period;
}

uint64_t VgaFrameStartUs(uint64_t frame) {
  // frame x dots a frame / dot clock, rounded up; whole seconds apart so that
  // the product stays in 64 bits for any run.
  constexpr uint64_t kUsPerSecond = 1000000;
  const uint64_t dots = frame * platform::kVgaDotsPerFrame;
  const uint64_t seconds = dots / platform::kVgaDotClockHz;
  const uint64_t restDots = dots % platform::kVgaDotClockHz;
  return seconds * kUsPerSecond +
         (restDots * kUsPerSecond + platform::kVgaDotClockHz - 1) / platform::kVgaDotClockHz;
}

}  // namespace host::window
