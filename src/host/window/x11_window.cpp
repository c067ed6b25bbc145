// The X11 side of the window through the libX11 that SDL already has loaded
// (looked up, not linked: a build or a session without X11 needs none).
// Xlib ends the process after an I/O error unless the display's exit
// handler returns (libX11 1.8); SDL's own error handler ends it on the
// first BadWindow. Both become a call of the watcher's lost, once.
#include "host/window/x11_window.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <utility>

namespace host::window {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

using GetWindowAttributesFn = Status (*)(Display*, Window, XWindowAttributes*);
using PendingFn = int (*)(Display*);
using SetErrorHandlerFn = XErrorHandler (*)(XErrorHandler);
using SetIoErrorHandlerFn = XIOErrorHandler (*)(XIOErrorHandler);
using SetIoErrorExitHandlerFn = void (*)(Display*, XIOErrorExitHandler, void*);

// Xlib's handlers take no context: the one watched window's. They may run
// on any thread that called into Xlib (the program's thread wakes the loop
// through SDL, which sends an X event).
struct Watch {
  std::mutex mutex;
  std::function<void()> lost;  // under mutex
  std::atomic<Window> window{0};
  std::atomic<bool> said{false};
  XErrorHandler previous = nullptr;  // set once, before any error can reach us
};
Watch watch;

void Lost() {
  if (watch.said.exchange(true)) return;
  std::function<void()> lost;
  {
    std::lock_guard lock(watch.mutex);
    lost = watch.lost;
  }
  if (lost) lost();
}

int OnIoError(Display*) {
  Lost();
  return 0;
}

// Returning is what keeps the process: Xlib then fails the call that met the
// error and every later one.
void OnIoErrorExit(Display*, void*) {}

int OnError(Display* display, XErrorEvent* error) {
  const Window window = watch.window.load();
  if (window != 0 && error->resourceid == window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    // Destroyed from outside: every later call on it fails the same way.
    Lost();
    return 0;
  }
  return watch.previous != nullptr ? watch.previous(display, error) : 0;
}

class XlibWindow final : public X11Window {
 public:
  XlibWindow(void* library, Display* display, Window window)
      : library_(library), display_(display), window_(window) {
    getAttributes_ = reinterpret_cast<GetWindowAttributesFn>(dlsym(library, "XGetWindowAttributes"));
    pending_ = reinterpret_cast<PendingFn>(dlsym(library, "XPending"));
  }
  ~XlibWindow() override {
    if (watching_) {
      std::lock_guard lock(watch.mutex);
      watch.lost = nullptr;
      watch.window = 0;
    }
    // The handlers stay: a display that fails from here on is no longer
    // ours to end the run for, and must not end the process either.
    dlclose(library_);
  }

  std::optional<Size> ServerSize() override {
    XWindowAttributes attributes{};
    if (getAttributes_ == nullptr || watch.said.load() ||
        getAttributes_(display_, window_, &attributes) == 0) {
      return std::nullopt;
    }
    return Size{attributes.width, attributes.height};
  }

  int ConnectionFd() const override { return pending_ != nullptr ? ConnectionNumber(display_) : -1; }
  bool EventsQueued() override { return pending_ != nullptr && !watch.said.load() && pending_(display_) > 0; }

  bool WatchForLoss(std::function<void()> lost) override {
    auto setExit = reinterpret_cast<SetIoErrorExitHandlerFn>(dlsym(library_, "XSetIOErrorExitHandler"));
    auto setIo = reinterpret_cast<SetIoErrorHandlerFn>(dlsym(library_, "XSetIOErrorHandler"));
    auto setError = reinterpret_cast<SetErrorHandlerFn>(dlsym(library_, "XSetErrorHandler"));
    if (setExit == nullptr || setIo == nullptr || setError == nullptr) return false;
    {
      std::lock_guard lock(watch.mutex);
      watch.lost = std::move(lost);
    }
    watch.window = window_;
    watching_ = true;
    static std::once_flag installed;
    std::call_once(installed, [&] {
      setIo(OnIoError);
      watch.previous = setError(OnError);
    });
    setExit(display_, OnIoErrorExit, nullptr);
    return true;
  }

 private:
  void* library_;
  Display* display_;
  Window window_;
  GetWindowAttributesFn getAttributes_ = nullptr;
  PendingFn pending_ = nullptr;
  bool watching_ = false;
};

}  // namespace

std::unique_ptr<X11Window> X11Window::For(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  // The library SDL uses, if it is loaded at all; never a second one.
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  return std::make_unique<XlibWindow>(library, info.info.x11.display, info.info.x11.window);
}

#else

std::unique_ptr<X11Window> X11Window::For(SDL_Window*) { return nullptr; }

#endif

}  // namespace host::window
