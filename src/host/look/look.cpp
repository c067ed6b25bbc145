// The looks by name, and the one entry that picks between them: crt where it
// fits the output's height, sharp otherwise.
#include "host/look/look.h"

#include <array>
#include <cstddef>

#include "host/look/crt.h"

namespace host::look {

namespace {

// Larger pictures than any mode has are no picture: the tables index columns
// in 16 bits.
constexpr int kMaxSide = 4096;

bool Drawable(const Picture& picture) {
  return picture.indices != nullptr && picture.dac6 != nullptr && picture.width > 0 &&
         picture.width <= kMaxSide && picture.height > 0 && picture.height <= kMaxSide;
}

void FillBlack(const Target& target) {
  const uint32_t black = target.format.Pack(0, 0, 0);
  for (int y = 0; y < target.height; ++y) {
    uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitchPixels;
    for (int x = 0; x < target.width; ++x) row[x] = black;
  }
}

}  // namespace

std::string_view LookName(Look look) { return look == Look::kCrt ? "crt" : "sharp"; }

std::optional<Look> LookNamed(std::string_view name) {
  if (name == "sharp") return Look::kSharp;
  if (name == "crt") return Look::kCrt;
  return std::nullopt;
}

LookRenderer::LookRenderer() = default;
LookRenderer::~LookRenderer() = default;

Look LookRenderer::Draw(const Picture& picture, Look look, const Target& target) {
  const Look drawn = look == Look::kCrt && CrtFits(picture, target.height) ? Look::kCrt : Look::kSharp;
  if (target.pixels == nullptr || target.width <= 0 || target.height <= 0) return drawn;
  if (!Drawable(picture)) {
    FillBlack(target);
    return drawn;
  }
  if (drawn == Look::kCrt) {
    if (!crt_) crt_ = std::make_unique<CrtLook>();
    crt_->Draw(picture, target);
  } else {
    std::array<uint32_t, 256> colours;
    ColoursOf(picture.dac6, target.format, colours.data());
    ScaleNearest(picture.indices, picture.width, picture.height, colours.data(), target.pixels,
                 target.pitchPixels, target.width, target.height);
  }
  return drawn;
}

Look DrawLook(const Picture& picture, Look look, const Target& target) {
  LookRenderer renderer;
  return renderer.Draw(picture, look, target);
}

}  // namespace host::look
