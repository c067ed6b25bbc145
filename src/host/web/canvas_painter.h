// What the page's canvas shows, as pixels at its size in device pixels: the
// machine's screen (mode 13h's frame, or the text screen at the VGA frame,
// with its blink and cursor) through the look. It draws only when the
// picture would differ from the one it drew last, so a page that waits costs
// nothing. Plain C++; the web frontend puts the pixels on the canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/frame_mailbox.h"
#include "host/look/look.h"
#include "platform/sinks.h"

namespace host::web {

// The first microsecond of the machine clock in VGA frame `frame`
// (platform::VgaFrameAt's inverse): when a blink phase begins.
uint64_t VgaFrameStartUs(uint64_t frame);

class CanvasPainter {
 public:
  // The largest canvas side drawn; a larger one is drawn at this and scaled.
  static constexpr int kMaxSide = 8192;

  explicit CanvasPainter(look::Look look);

  // The canvas's size in device pixels, each side clamped to 0..kMaxSide.
  void Resize(int width, int height);
  // What the screen shows from now on: mode 13h's frame, number 0 for the
  // black of a mode just set (what the VGA shows before the first Flip)...
  void ShowGraphics(const FrameCopy& frame);
  // ...or the text screen.
  void ShowText(const platform::TextScreen& screen);

  // Draws what the screen shows at vgaFrame if that differs from the canvas:
  // new content, a new size, or a blink phase that changed. True when it drew.
  bool Paint(uint64_t vgaFrame);
  // The first VGA frame after vgaFrame at which the picture changes on its
  // own (the cursor's or the characters' blink); none when nothing blinks.
  std::optional<uint64_t> NextChange(uint64_t vgaFrame) const;

  // The pixels drawn last: bytes R, G, B, A, Width() a row.
  const uint32_t* Pixels() const { return pixels_.data(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  look::Look Asked() const { return look_; }
  // What the last Paint drew: sharp where crt does not fit the height.
  look::Look Drawn() const { return drawn_; }

 private:
  // The blink state the text picture shows at a frame: bit 0 the cursor, bit
  // 1 the blinking characters, each set when lit or when it does not blink.
  unsigned BlinkPhase(uint64_t vgaFrame) const;

  look::Look look_;
  look::Look drawn_;
  look::LookRenderer renderer_;
  int width_ = 0, height_ = 0;
  bool graphics_ = false;
  std::unique_ptr<FrameCopy> frame_ = std::make_unique<FrameCopy>();
  std::unique_ptr<platform::TextScreen> text_ = std::make_unique<platform::TextScreen>();
  bool cursorBlinks_ = false;
  bool charactersBlink_ = false;
  std::vector<uint8_t> textIndices_;
  std::vector<uint32_t> pixels_;
  // What the canvas has: the content's count, its blink phase and its size.
  uint64_t content_ = 1;
  uint64_t drawnContent_ = 0;
  unsigned drawnPhase_ = 0;
  int drawnWidth_ = 0, drawnHeight_ = 0;
};

}  // namespace host::web
