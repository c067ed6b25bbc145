// The window itself: an SDL window, renderer and 320 x 200 streaming texture,
// the picture converted through the frame's own DAC and drawn letterboxed.
// Main thread only; events and timing are the frontend's.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "host/frame_mailbox.h"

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
  // Converts a frame into the texture (palette indices through its DAC).
  void Upload(const FrameCopy& frame);
  // Clears to black, draws the picture into its letterbox and presents.
  void Draw();
  // The display's refresh rate (60 when it is not known).
  double RefreshHz() const;
  // Whether the renderer may wait for vertical sync; a software renderer and
  // some servers do not, so the caller paces by its own clock as well.
  bool Accelerated() const { return accelerated_; }

 private:
  PresenterOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool accelerated_ = false;
};

}  // namespace host::window
