// Window, renderer or window surface. A GPU renderer is used when there is a
// GPU; a software GL (llvmpipe under Xvfb, say) costs many times more than
// drawing into the window's surface ourselves, so it is passed over. Either
// way the picture is drawn by the look at the size it is shown, and only
// what changed since the last present is drawn and sent.
#include "host/window/presenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/window/window_icon.h"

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

// The surface's channels as the looks write them; false for any layout other
// than 8 bits a channel in 32-bit pixels.
bool LookFormatOf(const SDL_PixelFormat* f, look::PixelFormat& out) {
  if (f->BytesPerPixel != 4 || f->Rmask != 0xFFu << f->Rshift || f->Gmask != 0xFFu << f->Gshift ||
      f->Bmask != 0xFFu << f->Bshift) {
    return false;
  }
  out = {f->Rshift, f->Gshift, f->Bshift, f->Amask};
  return true;
}

SDL_Rect ToSdl(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

bool Presenter::Open(const PresenterOptions& options, std::string& error) {
  Close();
  options_ = options;
  if (!CreateWindow(error)) return false;
  // The same window takes the plain surface: a new one would be a second
  // window to the window system, which tools and users may already hold.
  if (!UseGpuRenderer() && !UseSurfaceOrSoftwareRenderer(error)) return false;
  // Only now: trying a GL renderer makes SDL replace the X window by one of
  // another visual. The title comes last too, so that a window found by its
  // name is the one that stays.
  x11_ = X11Window::For(window_);
  SDL_SetWindowTitle(window_, "Tavorin");
  return true;
}

bool Presenter::CreateWindow(std::string& error) {
  int display = 0;
  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
  const Size size = DefaultWindowSize(usable.w, usable.h, options_.scale, options_.aspect);
  windowedSize_ = size;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h, flags);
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
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr && asked) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) return false;
  if (!asked && IsSoftwareGl(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    return false;
  }
  SDL_RendererInfo info;
  const bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
  vsync_ =
      known && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
  gl_ = known && info.name != nullptr && std::strncmp(info.name, "opengl", 6) == 0;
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
  look::PixelFormat format;
  if (surface != nullptr && LookFormatOf(surface->format, format)) {
    surfacePath_ = true;
    lastSurface_ = nullptr;
    return true;
  }
  // A 16- or 24-bit screen: SDL's software renderer converts for us.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    Close();
    return false;
  }
  vsync_ = false;
  gl_ = false;
  return true;
}

void Presenter::Close() {
  x11_.reset();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  Abandon();
}

void Presenter::Abandon() {
  x11_.reset();
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  surfacePath_ = false;
  lastSurface_ = nullptr;
  vsync_ = false;
  gl_ = false;
  laidOut_ = false;
  textureSize_ = {};
  updater_.Forget();
}

Uint32 Presenter::WindowId() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

void Presenter::SetTitle(const std::string& title) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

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
  if (options_.fullscreen) SDL_GetWindowSize(window_, &windowedSize_.w, &windowedSize_.h);
  SDL_SetWindowFullscreen(window_, options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Without a window manager the window never changed, but SDL believes it
  // did, and believes so after the way back too unless told the size again.
  if (!options_.fullscreen && windowedSize_.w > 0)
    SDL_SetWindowSize(window_, windowedSize_.w, windowedSize_.h);
  SizeChanged();
}

void Presenter::SizeChanged() {
  laidOut_ = false;
  resend_ = true;
}

void Presenter::LayOut(Size drawable) {
  WindowSizes sizes;
  SDL_GetWindowSize(window_, &sizes.points.w, &sizes.points.h);
  sizes.drawable = drawable;
  if (x11_) sizes.server = x11_->ServerSize();
  reported_ = drawable;
  usable_ = UsableDrawable(sizes);
  rect_ = PictureRect(usable_.w, usable_.h, options_.aspect, options_.integer);
  laidOut_ = true;
  resend_ = true;
  updater_.Forget();
}

look::Look Presenter::Present(const look::Picture& picture, look::Look look) {
  if (surfacePath_) return PresentSurface(picture, look);
  if (renderer_ != nullptr) return PresentRenderer(picture, look);
  return look;
}

look::Look Presenter::PresentSurface(const look::Picture& picture, look::Look look) {
  // A resize makes a new surface; the old pointer must not be kept.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  look::PixelFormat format;
  if (surface == nullptr || !LookFormatOf(surface->format, format)) return look;
  if (!laidOut_ || surface != lastSurface_ || Size{surface->w, surface->h} != reported_) {
    LayOut({surface->w, surface->h});
    lastSurface_ = surface;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return look;
  if (resend_) {
    // The bars are black once; the surface keeps them between presents.
    const SDL_Rect all{0, 0, usable_.w, usable_.h};
    SDL_FillRect(surface, &all, SDL_MapRGB(surface->format, 0, 0, 0));
    updater_.Forget();
  }
  auto* origin = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                             static_cast<std::ptrdiff_t>(rect_.y) * surface->pitch) +
                 rect_.x;
  const DrawResult result =
      updater_.Draw(picture, look, {origin, surface->pitch / 4, rect_.w, rect_.h, format});
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (resend_) {
    const SDL_Rect all{0, 0, usable_.w, usable_.h};
    SDL_UpdateWindowSurfaceRects(window_, &all, 1);
  } else if (result.changed.w > 0) {
    const Rect& c = result.changed;
    const SDL_Rect dst{rect_.x + c.x, rect_.y + c.y, c.w, c.h};
    SDL_UpdateWindowSurfaceRects(window_, &dst, 1);
  }
  resend_ = false;
  return result.drawn;
}

bool Presenter::MakeTexture() {
  if (texture_ != nullptr && textureSize_ == Size{rect_.w, rect_.h}) return true;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, rect_.w, rect_.h);
  textureSize_ = texture_ != nullptr ? Size{rect_.w, rect_.h} : Size{};
  if (texture_ == nullptr) return false;
  // The picture is opaque and drawn at its size; nothing is blended or scaled.
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  pixels_.assign(static_cast<std::size_t>(rect_.w) * rect_.h, 0);
  updater_.Forget();
  return true;
}

look::Look Presenter::PresentRenderer(const look::Picture& picture, look::Look look) {
  Size output;
  if (SDL_GetRendererOutputSize(renderer_, &output.w, &output.h) != 0) {
    SDL_GetWindowSize(window_, &output.w, &output.h);
  }
  if (!laidOut_ || output != reported_) LayOut(output);
  if (rect_.w <= 0 || rect_.h <= 0 || !MakeTexture()) return look;
  if (resend_) updater_.Forget();
  const DrawResult result =
      updater_.Draw(picture, look, {pixels_.data(), rect_.w, rect_.w, rect_.h, look::kArgb8888});
  if (result.changed.w == 0 && !resend_) return result.drawn;
  const Rect& c = result.changed;
  if (c.w > 0) {
    const SDL_Rect part = ToSdl(c);
    SDL_UpdateTexture(texture_, &part, pixels_.data() + static_cast<std::ptrdiff_t>(c.y) * rect_.w + c.x,
                      rect_.w * 4);
  }
  // A GL renderer draws from the bottom of the size SDL believes in; where
  // the window is smaller, the picture's place moves down by the difference.
  SDL_Rect dst = ToSdl(rect_);
  if (gl_) dst.y += reported_.h - usable_.h;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  resend_ = false;
  return result.drawn;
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
