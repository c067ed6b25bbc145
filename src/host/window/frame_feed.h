// Brings finished frames and mode changes from the session's mailbox to the
// window's event loop: a small thread waits on the mailbox, keeps a copy of
// the newest frame ready and wakes the loop. It draws nothing itself.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "host/frame_mailbox.h"

namespace host::window {

// Wakes the main thread, whether it waits in SDL (a window is open) or on a
// plain condition (no window: SDL would poll every millisecond). At most one
// SDL event is pending at a time.
class LoopWaker {
 public:
  LoopWaker();
  void Wake();  // any thread
  bool IsWake(const SDL_Event& event) const { return usable_ && event.type == type_; }
  // The main thread saw the wake event (call before looking at the state).
  void Taken() { pending_.store(false); }
  // Without a window: block up to timeoutMs or until Wake.
  void WaitPlain(int timeoutMs);
  bool Usable() const { return usable_; }

 private:
  Uint32 type_ = 0;
  bool usable_ = false;
  std::atomic<bool> pending_{false};
  std::mutex mutex_;
  std::condition_variable woken_;
  bool flag_ = false;
};

class FrameFeed {
 public:
  FrameFeed(FrameMailbox& mailbox, LoopWaker& waker);
  ~FrameFeed();
  FrameFeed(const FrameFeed&) = delete;
  FrameFeed& operator=(const FrameFeed&) = delete;

  void Start();
  void Stop();
  // Swaps the newest frame into frame when it is newer; the old buffer is
  // reused. Main thread.
  bool TakeNewer(std::unique_ptr<FrameCopy>& frame);

 private:
  void Loop();

  FrameMailbox& mailbox_;
  LoopWaker& waker_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;  // guards ready_ and fresh_
  std::unique_ptr<FrameCopy> ready_ = std::make_unique<FrameCopy>();
  bool fresh_ = false;
};

}  // namespace host::window
