// Waking the window's event loop from the program's thread: a display sink
// that tells the loop of mode changes always and of finished frames only
// while the loop waits for one, so a paced run wakes it about once a refresh.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/sinks.h"

namespace host::window {

class LoopWaker : public platform::DisplaySink {
 public:
  LoopWaker();

  // Program's thread (the session calls the sinks before it posts the frame
  // to the mailbox; the loop allows for that).
  void ModeChanged(uint8_t mode) override;
  void FrameFinished(const platform::Frame& frame) override;

  // Any thread: wake the loop now.
  void Wake();
  // The newest frame number finished, whether or not in the mailbox yet.
  uint64_t Latest() const { return latest_.load(); }
  // Main thread: the loop is about to wait for a frame newer than shown;
  // false when one has come meanwhile (then it need not wait).
  bool ArmFor(uint64_t shown);

  bool IsWake(const SDL_Event& event) const { return usable_ && event.type == type_; }
  // The loop saw the wake event (call before looking at the state).
  void Taken() { pending_.store(false); }
  // Without a window: block up to timeoutMs or until Wake (SDL would poll
  // every millisecond when it has no window to wait on).
  void WaitPlain(int timeoutMs);
  bool Usable() const { return usable_; }

 private:
  Uint32 type_ = 0;
  bool usable_ = false;
  std::atomic<uint64_t> latest_{0};
  std::atomic<bool> armed_{false};
  std::atomic<bool> pending_{false};  // at most one SDL event on the queue
  std::mutex mutex_;
  std::condition_variable woken_;
  bool flag_ = false;
};

}  // namespace host::window
