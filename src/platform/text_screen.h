// The text screen's picture: what the VGA shows of text memory, its glyphs,
// attributes and cursor at a given frame, as DAC indices. A pure function of
// a TextScreen (platform/sinks.h) and the frame count, usable on any thread.
#pragma once

#include <cstdint>

#include "platform/sinks.h"
#include "platform/vga.h"

namespace platform {

// The VGA's blink rates, in its frames: the cursor turns on or off every 8
// frames (a 16-frame cycle), blinking characters every 16 (a 32-frame cycle),
// both on at frame 0.
constexpr uint64_t kCursorBlinkFrames = 8;
constexpr uint64_t kCharacterBlinkFrames = 16;

constexpr bool CursorBlinkOn(uint64_t vgaFrame) { return (vgaFrame / kCursorBlinkFrames) % 2 == 0; }
constexpr bool CharactersBlinkOn(uint64_t vgaFrame) { return (vgaFrame / kCharacterBlinkFrames) % 2 == 0; }

// Writes screen.width x screen.height DAC indices, rows top to bottom, into
// out: each cell's glyph in its colours through the attribute palette, the
// ninth dot, blink, underline and cursor as at vgaFrame; scan lines below the
// last row and a blanked screen in the overscan colour.
void RenderTextScreen(const TextScreen& screen, uint64_t vgaFrame, uint8_t* out);

}  // namespace platform
