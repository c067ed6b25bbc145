// The loop's waker: an SDL user event when a window waits in SDL, a condition
// when there is no window.
#include "host/window/loop_waker.h"

#include <chrono>

namespace host::window {

LoopWaker::LoopWaker() {
  type_ = SDL_RegisterEvents(1);
  usable_ = type_ != static_cast<Uint32>(-1);
}

void LoopWaker::ModeChanged(uint8_t) { Wake(); }

void LoopWaker::FrameFinished(const platform::Frame& frame) {
  latest_.store(frame.number);
  if (armed_.exchange(false)) Wake();
}

bool LoopWaker::ArmFor(uint64_t shown) {
  armed_.store(true);
  // A frame finished between the loop's look and the arming is not missed.
  if (latest_.load() != shown) {
    armed_.store(false);
    return false;
  }
  return true;
}

void LoopWaker::Wake() {
  {
    std::lock_guard lock(mutex_);
    flag_ = true;
  }
  woken_.notify_all();
  if (usable_ && !pending_.exchange(true)) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type_;
    if (SDL_PushEvent(&event) != 1) pending_.store(false);
  }
}

void LoopWaker::WaitPlain(int timeoutMs) {
  std::unique_lock lock(mutex_);
  woken_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return flag_; });
  flag_ = false;
}

}  // namespace host::window
