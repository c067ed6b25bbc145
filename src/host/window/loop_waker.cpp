// The loop's waker: an SDL user event of a type of its own.
#include "host/window/loop_waker.h"

namespace host::window {

bool LoopWaker::Register() {
  type_ = SDL_RegisterEvents(1);
  return type_ != static_cast<Uint32>(-1);
}

void LoopWaker::Wake() {
  if (pending_.exchange(true)) return;
  SDL_Event event;
  SDL_zero(event);
  event.type = type_;
  if (SDL_PushEvent(&event) != 1) pending_.store(false);
}

}  // namespace host::window
