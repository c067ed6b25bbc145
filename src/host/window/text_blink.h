// When a text screen's picture changes by itself: the cursor and the
// blinking characters turn on and off at the VGA's rates, counted in its
// frames. The window draws a text screen again only when this phase changes.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/sinks.h"

namespace host::window {

// What blinks on a screen, as it stands at a frame; false for what does not
// show there (no cursor, no character with attribute bit 7).
struct BlinkPhase {
  bool cursor = false;
  bool characters = false;
  bool operator==(const BlinkPhase&) const = default;
};

BlinkPhase PhaseAt(const platform::TextScreen& screen, uint64_t vgaFrame);

// The first frame after vgaFrame at which the phase can change; nothing when
// nothing on the screen blinks.
std::optional<uint64_t> NextBlinkChange(const platform::TextScreen& screen, uint64_t vgaFrame);

// The machine time at which the VGA's frame begins: the least us with
// platform::VgaFrameAt(us) == frame.
uint64_t VgaFrameStartUs(uint64_t frame);

}  // namespace host::window
