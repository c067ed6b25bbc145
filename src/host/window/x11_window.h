// What only the X server can say about the window: its real size (without a
// window manager a fullscreen request changes SDL's idea of the size, not the
// window) and that the display has gone (the server ended, the connection
// killed, the window destroyed from outside). Nothing here applies to a
// window on another system (Wayland, the dummy driver).
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>

#include "host/window/scaling.h"

namespace host::window {

class X11Window {
 public:
  // nullptr when the window is not an X11 window or libX11 cannot be reached.
  static std::unique_ptr<X11Window> For(SDL_Window* window);
  virtual ~X11Window() = default;

  // The window's size as the server has it, in pixels; one round trip.
  virtual std::optional<Size> ServerSize() = 0;

  // The connection's descriptor, for a loop that waits in poll(), and
  // whether events are already read and queued in Xlib (output is flushed
  // on the way): then there is nothing to wait for.
  virtual int ConnectionFd() const = 0;
  virtual bool EventsQueued() = 0;

  // From now on, an I/O error of the connection, or the window's own
  // BadWindow or BadDrawable, calls lost once, on whichever thread met it,
  // instead of ending the process: the caller ends the run as a break and
  // makes no further call to SDL's video. False when this libX11 cannot be
  // kept from exiting (before 1.8, no XSetIOErrorExitHandler). One window at
  // a time.
  virtual bool WatchForLoss(std::function<void()> lost) = 0;
};

}  // namespace host::window
