// The canvas's picture: drawn again only for new content, a new size or a
// blink phase that changed; the cursor and blinking characters in the VGA's
// rhythm; mode 13h's frame and the black of a mode just set; crt only where
// its lines fit; the clock time of a VGA frame.
#include "host/web/canvas_painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "platform/machine.h"
#include "platform/vga.h"

namespace host::web {
namespace {

using look::Look;

// The text screen at power-on: the prompt line, the cursor below it, the
// machine's own font and DAC.
platform::TextScreen PowerOnScreen() {
  platform::AttachDisplay(nullptr);
  platform::PowerOn(platform::MachineConfig{});
  platform::TextScreen screen;
  platform::CaptureTextScreen(screen);
  return screen;
}

// A canvas pixel as 0xRRGGBB.
uint32_t Rgb(const CanvasPainter& p, int x, int y) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(p.Pixels() + y * p.Width() + x);
  return static_cast<uint32_t>(bytes[0]) << 16 | static_cast<uint32_t>(bytes[1]) << 8 | bytes[2];
}

TEST(VgaFrameStart, IsTheFirstMicrosecondOfEachFrame) {
  for (const uint64_t frame : {1ull, 2ull, 7ull, 8ull, 16ull, 70ull, 71ull, 4'205'160ull, 1'000'000'000ull}) {
    const uint64_t us = VgaFrameStartUs(frame);
    EXPECT_EQ(platform::VgaFrameAt(us), frame) << frame;
    EXPECT_EQ(platform::VgaFrameAt(us - 1), frame - 1) << frame;
  }
  EXPECT_EQ(VgaFrameStartUs(0), 0u);
}

TEST(CanvasPainter, DrawsAgainOnlyWhenThePictureWouldChange) {
  const platform::TextScreen screen = PowerOnScreen();
  ASSERT_TRUE(screen.cursorOn);
  CanvasPainter p(Look::kSharp);
  EXPECT_FALSE(p.Paint(0)) << "no size yet";
  p.Resize(960, 720);
  p.ShowText(screen);
  EXPECT_TRUE(p.Paint(0));
  // The cursor turns on or off every 8 VGA frames: nothing to draw between.
  EXPECT_FALSE(p.Paint(7));
  EXPECT_EQ(p.NextChange(7), std::optional<uint64_t>(8));
  EXPECT_TRUE(p.Paint(8));
  EXPECT_FALSE(p.Paint(15));
  EXPECT_TRUE(p.Paint(16));
  // A new size, and the same screen shown again, each draw once.
  p.Resize(800, 600);
  EXPECT_TRUE(p.Paint(17));
  EXPECT_FALSE(p.Paint(17));
  p.Resize(800, 600);
  EXPECT_FALSE(p.Paint(17));
  p.ShowText(screen);
  EXPECT_TRUE(p.Paint(17));
  EXPECT_EQ(p.Width(), 800);
  EXPECT_EQ(p.Height(), 600);
}

TEST(CanvasPainter, BlinksOnlyWhatBlinks) {
  platform::TextScreen screen = PowerOnScreen();
  CanvasPainter p(Look::kSharp);
  p.Resize(720, 400);

  // Nothing blinks: drawn once, never asked back.
  screen.cursorOn = false;
  p.ShowText(screen);
  EXPECT_TRUE(p.Paint(3));
  EXPECT_EQ(p.NextChange(3), std::nullopt);
  EXPECT_FALSE(p.Paint(8));
  EXPECT_FALSE(p.Paint(16));

  // A blinking character alone: every 16 frames.
  screen.cells[5] = static_cast<uint16_t>('X' | 0x87 << 8);
  p.ShowText(screen);
  EXPECT_TRUE(p.Paint(3));
  EXPECT_EQ(p.NextChange(3), std::optional<uint64_t>(16));
  EXPECT_FALSE(p.Paint(8));
  EXPECT_TRUE(p.Paint(16));

  // With the attribute's bit 7 a bright background instead, nothing blinks.
  screen.blink = false;
  p.ShowText(screen);
  EXPECT_TRUE(p.Paint(16));
  EXPECT_EQ(p.NextChange(16), std::nullopt);
  EXPECT_FALSE(p.Paint(32));

  // Mode 13h has no blink of its own.
  p.ShowGraphics(FrameCopy{});
  EXPECT_TRUE(p.Paint(32));
  EXPECT_EQ(p.NextChange(32), std::nullopt);
}

TEST(CanvasPainter, TheCursorIsLitAtFrameZeroAndDarkAtFrameEight) {
  const platform::TextScreen screen = PowerOnScreen();
  CanvasPainter p(Look::kSharp);
  p.Resize(screen.width, screen.height);  // one canvas pixel a screen pixel
  p.ShowText(screen);
  const int x = screen.cursorColumn * screen.cellWidth + 2;
  const int y = screen.cursorRow * screen.charHeight + screen.cursorStart;
  ASSERT_TRUE(p.Paint(0));
  EXPECT_EQ(Rgb(p, x, y), 0xAAAAAAu) << "the cursor in the cell's light grey";
  ASSERT_TRUE(p.Paint(8));
  EXPECT_EQ(Rgb(p, x, y), 0x000000u);
  // The prompt's 'C' in the top left, lit in both phases.
  bool lit = false;
  for (int dy = 0; dy < screen.charHeight; ++dy) lit = lit || Rgb(p, 1, dy) == 0xAAAAAAu;
  EXPECT_TRUE(lit);
}

TEST(CanvasPainter, ShowsTheFrameAndBlackForAModeJustSet) {
  FrameCopy frame;
  frame.number = 7;
  frame.pixels[0] = 1;                              // top left
  frame.pixels[199 * 320 + 319] = 2;                // bottom right
  frame.dac[3] = 63;                                // 1: red
  frame.dac[3 * 2 + 2] = 32;                        // 2: a darker blue
  frame.dac[0] = frame.dac[1] = frame.dac[2] = 16;  // 0: grey
  CanvasPainter p(Look::kSharp);
  p.Resize(640, 480);
  p.ShowGraphics(frame);
  ASSERT_TRUE(p.Paint(0));
  EXPECT_EQ(Rgb(p, 0, 0), 0xFF0000u);
  EXPECT_EQ(Rgb(p, 1, 1), 0xFF0000u);  // 2 x 2.4 canvas pixels a frame pixel
  EXPECT_EQ(Rgb(p, 2, 0), 0x414141u);
  EXPECT_EQ(Rgb(p, 639, 479), 0x000082u);
  EXPECT_EQ(Rgb(p, 320, 240), 0x414141u);

  frame.number = 0;  // what the mailbox holds after a mode set
  p.ShowGraphics(frame);
  ASSERT_TRUE(p.Paint(1));
  EXPECT_EQ(Rgb(p, 0, 0), 0u);
  EXPECT_EQ(Rgb(p, 320, 240), 0u);
}

TEST(CanvasPainter, CrtDrawsFromSixHundredRowsAndSharpBelow) {
  const platform::TextScreen screen = PowerOnScreen();
  FrameCopy frame;
  frame.number = 1;
  struct Case {
    Look asked;
    int height;
    Look drawn;
  };
  const Case cases[] = {
      {Look::kCrt, 600, Look::kCrt},
      {Look::kCrt, 599, Look::kSharp},
      {Look::kCrt, 1200, Look::kCrt},
      {Look::kSharp, 1200, Look::kSharp},
  };
  for (const Case& c : cases) {
    for (const bool graphics : {false, true}) {
      CanvasPainter p(c.asked);
      p.Resize(c.height * 4 / 3, c.height);
      if (graphics) {
        p.ShowGraphics(frame);
      } else {
        p.ShowText(screen);
      }
      ASSERT_TRUE(p.Paint(0));
      EXPECT_EQ(p.Drawn(), c.drawn) << c.height << (graphics ? " graphics" : " text");
    }
  }
}

TEST(CanvasPainter, ASizeBeyondAnyDisplayIsClamped) {
  CanvasPainter p(Look::kSharp);
  p.Resize(100'000, -3);
  EXPECT_EQ(p.Width(), CanvasPainter::kMaxSide);
  EXPECT_EQ(p.Height(), 0);
  EXPECT_FALSE(p.Paint(0));
}

}  // namespace
}  // namespace host::web
