// When a text screen's picture changes by itself: the phase of what blinks
// on it at a frame, the next frame it can change at, and the machine time a
// frame begins, which the window waits for.
#include "host/window/text_blink.h"

#include <gtest/gtest.h>

#include "platform/text_screen.h"
#include "platform/vga.h"

namespace host::window {
namespace {

TEST(TextBlink, AFrameBeginsAtTheFirstMicrosecondTheVgaCountsItAt) {
  for (uint64_t frame = 0; frame < 5000; ++frame) {
    const uint64_t us = VgaFrameStartUs(frame);
    ASSERT_EQ(platform::VgaFrameAt(us), frame) << frame;
    if (us > 0) {
      ASSERT_EQ(platform::VgaFrameAt(us - 1), frame - 1) << frame;
    }
  }
  // Days into a run, with no overflow.
  const uint64_t late = 70086ull * 86400 * 30;
  EXPECT_EQ(platform::VgaFrameAt(VgaFrameStartUs(late)), late);
}

platform::TextScreen Screen(bool cursor, bool blinkingCharacter) {
  platform::TextScreen s;
  s.cursorOn = cursor;
  s.cells.fill(0);
  for (int i = 0; i < 80 * 25; ++i) s.cells[static_cast<std::size_t>(i)] = 0x0720;
  if (blinkingCharacter) s.cells[1000] = 0x8741;
  return s;
}

TEST(TextBlink, ThePhaseFollowsWhatBlinksOnTheScreen) {
  struct Case {
    const char* name;
    bool cursor, characters;
    uint64_t period;  // 0: nothing blinks
  };
  const Case cases[] = {
      {"cursor only: every 8 frames", true, false, platform::kCursorBlinkFrames},
      {"blinking characters only: every 16", false, true, platform::kCharacterBlinkFrames},
      {"both: the cursor's 8", true, true, platform::kCursorBlinkFrames},
      {"neither", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::TextScreen s = Screen(c.cursor, c.characters);
    for (const uint64_t frame :
         {uint64_t{0}, uint64_t{7}, uint64_t{8}, uint64_t{15}, uint64_t{16}, uint64_t{1000}}) {
      const BlinkPhase phase = PhaseAt(s, frame);
      EXPECT_EQ(phase.cursor, c.cursor && platform::CursorBlinkOn(frame)) << frame;
      EXPECT_EQ(phase.characters, c.characters && platform::CharactersBlinkOn(frame)) << frame;
      const auto next = NextBlinkChange(s, frame);
      if (c.period == 0) {
        EXPECT_FALSE(next.has_value());
        continue;
      }
      ASSERT_TRUE(next.has_value());
      EXPECT_GT(*next, frame);
      EXPECT_EQ(*next % c.period, 0u);
      EXPECT_LE(*next - frame, c.period);
      // Nothing changes before it.
      for (uint64_t f = frame; f < *next; ++f) ASSERT_EQ(PhaseAt(s, f), phase) << f;
    }
  }
}

TEST(TextBlink, NothingBlinksThatDoesNotShow) {
  platform::TextScreen s = Screen(true, true);
  s.shown = false;  // blanked
  EXPECT_FALSE(NextBlinkChange(s, 3).has_value());
  s = Screen(true, false);
  s.cursorStart = 15;
  s.cursorEnd = 13;  // no scan line between: no cursor
  EXPECT_FALSE(NextBlinkChange(s, 3).has_value());
  s = Screen(false, true);
  s.blink = false;  // bit 7 is a bright background
  EXPECT_FALSE(NextBlinkChange(s, 3).has_value());
  s = Screen(false, false);
  s.rows = 10;
  s.cells[static_cast<std::size_t>(80 * 20)] = 0x8741;  // beyond the rows shown
  EXPECT_FALSE(NextBlinkChange(s, 3).has_value());
}

}  // namespace
}  // namespace host::window
