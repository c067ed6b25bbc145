// Waking the window's event loop from another thread, one of two ways. On
// X11 the loop waits in poll() on the X connection and a pipe of its own, and
// a wake is a byte in the pipe: no thread but the loop's ever talks to the X
// server (SDL's own wake would send an X event through a second connection,
// which ends the process if the server has gone). Elsewhere the loop waits in
// SDL and a wake is one SDL user event. At most one wake is pending.
#pragma once

#include <SDL.h>

#include <atomic>

namespace host::window {

class LoopWaker {
 public:
  LoopWaker() = default;
  ~LoopWaker();
  LoopWaker(const LoopWaker&) = delete;
  LoopWaker& operator=(const LoopWaker&) = delete;

  // False when SDL has no event type left to give.
  bool Register();
  // From now on wakes go through a pipe (Fd) instead of SDL's queue; false
  // when no pipe can be had. Before any thread may wake.
  bool UsePipe();
  int Fd() const { return pipe_[0]; }

  // Any thread.
  void Wake();

  // Main thread.
  bool IsWake(const SDL_Event& event) const { return event.type == type_; }
  // The loop saw the wake (the event, or the pipe readable: emptied here).
  // Call it before looking at the mailbox, so that a post meanwhile is not
  // missed.
  void Taken();

 private:
  Uint32 type_ = static_cast<Uint32>(-1);
  int pipe_[2] = {-1, -1};
  std::atomic<bool> pending_{false};
};

}  // namespace host::window
