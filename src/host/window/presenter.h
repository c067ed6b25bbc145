// The window itself: an SDL window and the picture in it, drawn in a look
// at the size it is shown, letterboxed in black. Laid out from what the
// window really is in pixels (the drawable, cut to the window the X server
// has). Main thread only; events and timing are the frontend's.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/look/look.h"
#include "host/window/picture.h"
#include "host/window/scaling.h"
#include "host/window/x11_window.h"

namespace host::window {

struct PresenterOptions {
  int scale = 0;  // 0: the largest that fits the desktop
  bool aspect = true;
  bool integer = false;
  bool fullscreen = false;
};

class Presenter {
 public:
  ~Presenter() { Close(); }

  bool Open(const PresenterOptions& options, std::string& error);
  void Close();
  // The display is gone: forget the window without a call to SDL, which
  // would talk to a server that is no longer there.
  void Abandon();
  bool IsOpen() const { return window_ != nullptr; }
  Uint32 WindowId() const;
  // The X11 side of the window; nullptr elsewhere.
  X11Window* X11() const { return x11_.get(); }

  void SetTitle(const std::string& title);
  void ToggleFullscreen();
  bool Fullscreen() const { return options_.fullscreen; }
  // The window's size changed, or may have: lay out again from what it now
  // is; the next Present draws everything.
  void SizeChanged();
  // The window was uncovered: the next Present sends everything again.
  void Exposed() { resend_ = true; }

  // Draws picture in look where the picture goes, and shows what changed.
  // Returns the look drawn (sharp where crt does not fit).
  look::Look Present(const look::Picture& picture, look::Look look);
  // The picture's place in the drawable, in pixels.
  Rect PictureArea() const { return rect_; }

  // The display's refresh rate (60 when it is not known).
  double RefreshHz() const;
  // Whether presenting waits for the vertical retrace (a GPU renderer with
  // vsync). Otherwise the caller paces by its own clock.
  bool WaitsForRetrace() const { return renderer_ != nullptr && vsync_; }
  // "renderer NAME" or "window surface", for --bench and the tests.
  std::string Describe() const;

 private:
  bool CreateWindow(std::string& error);
  bool UseGpuRenderer();
  bool UseSurfaceOrSoftwareRenderer(std::string& error);
  bool MakeTexture();
  void LayOut(Size drawable);
  look::Look PresentSurface(const look::Picture& picture, look::Look look);
  look::Look PresentRenderer(const look::Picture& picture, look::Look look);

  PresenterOptions options_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<X11Window> x11_;
  Size windowedSize_;  // to go back to from fullscreen
  // With a GPU (or a 16- or 24-bit screen): a renderer and a streaming
  // texture of the picture's size, filled from pixels_. Otherwise the
  // window's own surface, drawn into directly.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Size textureSize_;
  bool gl_ = false;
  bool vsync_ = false;
  bool surfacePath_ = false;
  SDL_Surface* lastSurface_ = nullptr;
  std::vector<uint32_t> pixels_;
  PictureUpdater updater_;

  // The layout: the drawable's size as SDL reports it, the part of it the
  // window really has, the picture's place there.
  bool laidOut_ = false;
  Size reported_;
  Size usable_;
  Rect rect_;
  bool resend_ = true;  // everything goes to the screen at the next Present
};

}  // namespace host::window
