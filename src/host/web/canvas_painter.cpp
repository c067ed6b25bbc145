// The canvas's picture. A frame is the 320 x 200 indices, double-scanned as
// the VGA shows mode 13h; the text screen is rendered at its own 720 x 400
// for the frame at hand, then the look scales either to the canvas.
#include "host/web/canvas_painter.h"

#include <algorithm>
#include <cstddef>

#include "platform/text_screen.h"
#include "platform/vga.h"

namespace host::web {

namespace {

constexpr unsigned kCursorLit = 1u << 0;
constexpr unsigned kCharactersLit = 1u << 1;

// The first multiple of period after frame.
uint64_t NextMultiple(uint64_t frame, uint64_t period) { return (frame / period + 1) * period; }

}  // namespace

uint64_t VgaFrameStartUs(uint64_t frame) {
  // VgaFrameAt(us) is floor(us * dots a second / 1e6 / dots a frame); both
  // sides over 25,000 keep the product exact for any run's lifetime.
  constexpr uint64_t kNumerator = platform::kVgaDotsPerFrame * 1'000'000 / 25'000;
  constexpr uint64_t kDenominator = platform::kVgaDotClockHz / 25'000;
  static_assert(kNumerator * 25'000 == platform::kVgaDotsPerFrame * 1'000'000);
  static_assert(kDenominator * 25'000 == platform::kVgaDotClockHz);
  return (frame * kNumerator + kDenominator - 1) / kDenominator;
}

CanvasPainter::CanvasPainter(look::Look look) : look_(look), drawn_(look) {}

void CanvasPainter::Resize(int width, int height) {
  width_ = std::clamp(width, 0, kMaxSide);
  height_ = std::clamp(height, 0, kMaxSide);
}

void CanvasPainter::ShowGraphics(const FrameCopy& frame) {
  graphics_ = true;
  if (frame.number != 0) {
    *frame_ = frame;
  } else {
    // Setting the mode cleared video memory and loaded the default DAC,
    // whose colour 0 is black.
    *frame_ = FrameCopy{};
  }
  ++content_;
}

void CanvasPainter::ShowText(const platform::TextScreen& screen) {
  graphics_ = false;
  *text_ = screen;
  const platform::TextScreen& s = *text_;
  cursorBlinks_ = s.shown && s.cursorOn;
  charactersBlink_ = false;
  if (s.shown && s.blink) {
    const auto end = s.cells.begin() + static_cast<std::ptrdiff_t>(s.columns) * s.rows;
    charactersBlink_ = std::any_of(s.cells.begin(), end, [](uint16_t cell) { return (cell & 0x8000) != 0; });
  }
  ++content_;
}

unsigned CanvasPainter::BlinkPhase(uint64_t vgaFrame) const {
  unsigned phase = 0;
  if (!cursorBlinks_ || platform::CursorBlinkOn(vgaFrame)) phase |= kCursorLit;
  if (!charactersBlink_ || platform::CharactersBlinkOn(vgaFrame)) phase |= kCharactersLit;
  return phase;
}

std::optional<uint64_t> CanvasPainter::NextChange(uint64_t vgaFrame) const {
  if (graphics_) return std::nullopt;
  if (cursorBlinks_) return NextMultiple(vgaFrame, platform::kCursorBlinkFrames);
  if (charactersBlink_) return NextMultiple(vgaFrame, platform::kCharacterBlinkFrames);
  return std::nullopt;
}

bool CanvasPainter::Paint(uint64_t vgaFrame) {
  if (width_ == 0 || height_ == 0) return false;
  const unsigned phase = graphics_ ? 0 : BlinkPhase(vgaFrame);
  if (drawnContent_ == content_ && drawnPhase_ == phase && drawnWidth_ == width_ && drawnHeight_ == height_) {
    return false;
  }
  look::Picture picture;
  if (graphics_) {
    picture = {platform::kScreenWidth, platform::kScreenHeight, frame_->pixels.data(), frame_->dac.data(),
               true};
  } else {
    const platform::TextScreen& s = *text_;
    textIndices_.resize(static_cast<std::size_t>(s.width) * s.height);
    platform::RenderTextScreen(s, vgaFrame, textIndices_.data());
    picture = {s.width, s.height, textIndices_.data(), s.dac.data(), false};
  }
  pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  drawn_ = renderer_.Draw(picture, look_, {pixels_.data(), width_, width_, height_, look::kRgbaBytes});
  drawnContent_ = content_;
  drawnPhase_ = phase;
  drawnWidth_ = width_;
  drawnHeight_ = height_;
  return true;
}

}  // namespace host::web
