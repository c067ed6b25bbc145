// Window, renderer and texture. The picture is nearest-neighbour scaled into
// the rectangle host::window::PictureRect gives; the rest is black.
#include "host/window/presenter.h"

#include "host/window/scaling.h"
#include "platform/sinks.h"

namespace host::window {

bool Presenter::Open(const PresenterOptions& options, std::string& error) {
  Close();
  options_ = options;
  int display = 0;
  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
  const Size size = DefaultWindowSize(usable.w, usable.h, options.scale, options.aspect);

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ =
      SDL_CreateWindow("Tavorin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h, flags);
  if (window_ == nullptr) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  const Size base = BaseSize(options.aspect);
  SDL_SetWindowMinimumSize(window_, 320, base.h < 240 ? 200 : 240);

  // The scale quality is read when a texture is made.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  accelerated_ = renderer_ != nullptr;
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    Close();
    return false;
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               platform::kScreenWidth, platform::kScreenHeight);
  if (texture_ == nullptr) {
    error = std::string("cannot make the picture's texture: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  // Until the first frame the texture is black, not undefined.
  FrameCopy black;
  Upload(black);
  return true;
}

void Presenter::Close() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

Uint32 Presenter::WindowId() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

void Presenter::ToggleFullscreen() {
  if (window_ == nullptr) return;
  options_.fullscreen = !options_.fullscreen;
  SDL_SetWindowFullscreen(window_, options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Presenter::Upload(const FrameCopy& frame) {
  std::array<uint32_t, 256> lut;
  for (std::size_t i = 0; i < lut.size(); ++i) {
    // The DAC keeps 6 bits; anything above is not part of the colour.
    const uint32_t r = platform::DacTo8(static_cast<uint8_t>(frame.dac[3 * i] & 0x3F));
    const uint32_t g = platform::DacTo8(static_cast<uint8_t>(frame.dac[3 * i + 1] & 0x3F));
    const uint32_t b = platform::DacTo8(static_cast<uint8_t>(frame.dac[3 * i + 2] & 0x3F));
    lut[i] = 0xFF000000u | r << 16 | g << 8 | b;
  }
  void* memory = nullptr;
  int pitch = 0;
  // Locked memory is write-only: every pixel is written.
  if (SDL_LockTexture(texture_, nullptr, &memory, &pitch) != 0) return;
  const uint8_t* source = frame.pixels.data();
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    auto* row =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) + static_cast<std::ptrdiff_t>(y) * pitch);
    for (int x = 0; x < platform::kScreenWidth; ++x) row[x] = lut[*source++];
  }
  SDL_UnlockTexture(texture_);
}

void Presenter::Draw() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
  const Rect r = PictureRect(w, h, options_.aspect, options_.integer);
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

double Presenter::RefreshHz() const {
  SDL_DisplayMode mode;
  const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 60.0;
}

}  // namespace host::window
