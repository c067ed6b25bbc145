// Waking the window's SDL event loop from another thread: one SDL user event,
// at most one on the queue at a time. The frame mailbox calls Wake when a
// post comes that the loop asked for; nothing else wakes the loop.
#pragma once

#include <SDL.h>

#include <atomic>

namespace host::window {

class LoopWaker {
 public:
  // False when SDL has no event type left to give.
  bool Register();

  // Any thread.
  void Wake();

  // Main thread.
  bool IsWake(const SDL_Event& event) const { return event.type == type_; }
  // The loop saw the event: the next Wake pushes one again. Call it before
  // looking at the mailbox, so that a post meanwhile is not missed.
  void Taken() { pending_.store(false); }

 private:
  Uint32 type_ = static_cast<Uint32>(-1);
  std::atomic<bool> pending_{false};
};

}  // namespace host::window
