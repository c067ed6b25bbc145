// Window, renderer or window surface. A GPU renderer is used when there is a
// GPU; a software GL (llvmpipe under Xvfb, say) costs many times more than
// scaling into the window's surface ourselves, so it is passed over.
#include "host/window/presenter.h"

#include <cstdlib>
#include <cstring>

#include "host/window/window_icon.h"
#include "platform/sinks.h"

namespace host::window {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// Whether the renderer draws through a GL that runs on the CPU.
bool IsSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (name == nullptr) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(name, soft) != nullptr) return true;
  }
  return false;
}

}  // namespace

bool Presenter::Open(const PresenterOptions& options, std::string& error) {
  Close();
  options_ = options;
  if (!CreateWindow(error)) return false;
  if (UseGpuRenderer()) return true;
  // The same window takes the plain surface: a new one would be a second
  // window to the window system, which tools and users may already hold.
  return UseSurfaceOrSoftwareRenderer(error);
}

bool Presenter::CreateWindow(std::string& error) {
  int display = 0;
  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
  const Size size = DefaultWindowSize(usable.w, usable.h, options_.scale, options_.aspect);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ =
      SDL_CreateWindow("Tavorin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h, flags);
  if (window_ == nullptr) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  const Size base = BaseSize(options_.aspect);
  SDL_SetWindowMinimumSize(window_, base.w, base.h);
  SetWindowIcon(window_);
  return true;
}

// Returns true with a GPU renderer in place. With SDL_RENDER_DRIVER set, the
// renderer asked for stays whatever it is.
bool Presenter::UseGpuRenderer() {
  const bool asked = std::getenv("SDL_RENDER_DRIVER") != nullptr;
  // The scale quality is read when a texture is made.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr && asked) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) return false;
  if (!asked && IsSoftwareGl(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    return false;
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               platform::kScreenWidth, platform::kScreenHeight);
  if (texture_ == nullptr) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  // The picture is opaque; an alpha format would otherwise be blended.
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  SDL_RendererInfo info;
  vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
           (info.flags & SDL_RENDERER_SOFTWARE) == 0;
  Upload(FrameCopy{});
  return true;
}

bool Presenter::UseSurfaceOrSoftwareRenderer(std::string& error) {
  // Left to itself SDL backs the surface with a GL texture, which is the
  // software GL again; the system's own (XShm on X11) is what is wanted.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    // A system without one of its own (Wayland): SDL's texture it is.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    surface = SDL_GetWindowSurface(window_);
  }
  if (surface != nullptr && surface->format->BytesPerPixel == 4) {
    surfacePath_ = true;
    lastSurface_ = nullptr;
    Upload(FrameCopy{});
    return true;
  }
  // A 16- or 24-bit screen: SDL's software renderer converts for us.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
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
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  vsync_ = false;
  Upload(FrameCopy{});
  return true;
}

void Presenter::Close() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  surfacePath_ = false;
  lastSurface_ = nullptr;
  vsync_ = false;
}

Uint32 Presenter::WindowId() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

std::string Presenter::Describe() const {
  if (surfacePath_) return "window surface";
  SDL_RendererInfo info;
  if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0) {
    return std::string("renderer ") + info.name + (vsync_ ? " with vsync" : "");
  }
  return "none";
}

void Presenter::ToggleFullscreen() {
  if (window_ == nullptr) return;
  options_.fullscreen = !options_.fullscreen;
  SDL_SetWindowFullscreen(window_, options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Presenter::Upload(const FrameCopy& frame) {
  if (surfacePath_) {
    // Drawn at Draw, when the surface's size and format are known.
    pixels_ = frame.pixels;
    dac_ = frame.dac;
    return;
  }
  if (texture_ == nullptr) return;
  const ColourTable colours = ArgbTable(frame.dac.data());
  void* memory = nullptr;
  int pitch = 0;
  // Locked memory is write-only: every pixel is written.
  if (SDL_LockTexture(texture_, nullptr, &memory, &pitch) != 0) return;
  const uint8_t* source = frame.pixels.data();
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    auto* row =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) + static_cast<std::ptrdiff_t>(y) * pitch);
    for (int x = 0; x < platform::kScreenWidth; ++x) row[x] = colours[*source++];
  }
  SDL_UnlockTexture(texture_);
}

void Presenter::Draw() {
  if (surfacePath_) {
    DrawSurface();
  } else if (renderer_ != nullptr) {
    DrawRenderer();
  }
}

void Presenter::DrawRenderer() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
  const Rect r = PictureRect(w, h, options_.aspect, options_.integer);
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

void Presenter::DrawSurface() {
  // A resize makes a new surface; the old pointer must not be kept.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
  const Rect r = PictureRect(surface->w, surface->h, options_.aspect, options_.integer);
  ColourTable colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = SDL_MapRGB(surface->format, platform::DacTo8(static_cast<uint8_t>(dac_[3 * i] & 0x3F)),
                            platform::DacTo8(static_cast<uint8_t>(dac_[3 * i + 1] & 0x3F)),
                            platform::DacTo8(static_cast<uint8_t>(dac_[3 * i + 2] & 0x3F)));
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // The bars are black once; the surface keeps them between frames.
  const Size size{surface->w, surface->h};
  const bool whole = surface != lastSurface_ || size != lastSize_ || r != lastRect_;
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  auto* origin = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                             static_cast<std::ptrdiff_t>(r.y) * surface->pitch) +
                 r.x;
  ScaleNearest(pixels_.data(), colours, origin, surface->pitch / 4, r.w, r.h);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else {
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_UpdateWindowSurfaceRects(window_, &dst, 1);
  }
  lastSurface_ = surface;
  lastSize_ = size;
  lastRect_ = r;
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
