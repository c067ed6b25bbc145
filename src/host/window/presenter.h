// The window itself: an SDL window and the picture in it, converted through
// the frame's own DAC and drawn letterboxed, nearest-neighbour. Main thread
// only; events and timing are the frontend's.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "host/frame_mailbox.h"
#include "host/window/picture.h"
#include "host/window/scaling.h"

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
  bool IsOpen() const { return window_ != nullptr; }
  Uint32 WindowId() const;

  void ToggleFullscreen();
  bool Fullscreen() const { return options_.fullscreen; }
  // Takes a frame for the next Draw.
  void Upload(const FrameCopy& frame);
  // Draws the picture into its letterbox, black around it, and shows it.
  void Draw();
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
  void DrawRenderer();
  void DrawSurface();

  PresenterOptions options_;
  SDL_Window* window_ = nullptr;
  // With a GPU: a renderer and a streaming texture. Without one (or with
  // only a software GL): the window's own surface, drawn by ScaleNearest,
  // which costs a fraction of SDL's software renderer.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool vsync_ = false;
  bool surfacePath_ = false;
  SDL_Surface* lastSurface_ = nullptr;
  Size lastSize_;
  Rect lastRect_;
  std::array<uint8_t, 64000> pixels_{};
  std::array<uint8_t, 768> dac_{};
};

}  // namespace host::window
