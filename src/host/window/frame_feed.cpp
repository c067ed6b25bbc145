// The feed thread between the mailbox and the window's loop, and the waker
// that lets other threads interrupt the loop's wait without polling.
#include "host/window/frame_feed.h"

#include <chrono>

namespace host::window {

// Carries news from the mailbox to the window's loop. Loop waits on the mailbox, fills its staging
// buffer, swaps it into ready_ under the mutex and calls Wake; TakeNewer then swaps it out, so no
// pixels are copied under that lock. Wake sets a flag for WaitPlain and, if an event type could be
// registered, also pushes an SDL event.
LoopWaker::LoopWaker() {
  type_ = SDL_RegisterEvents(1);
  usable_ = type_ != static_cast<Uint32>(-1);
}

void LoopWaker::Wake() {
  {
    std::lock_guard lock(mutex_);
    flag_ = true;
  }
  woken_.notify_all();
  // pending_ lets one event through until Taken clears it; a failed push clears it too, so the
  // next Wake tries again.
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

FrameFeed::FrameFeed(FrameMailbox& mailbox, LoopWaker& waker) : mailbox_(mailbox), waker_(waker) {}

FrameFeed::~FrameFeed() { Stop(); }

void FrameFeed::Start() {
  stop_.store(false);
  thread_ = std::thread([this] { Loop(); });
}

void FrameFeed::Stop() {
  if (!thread_.joinable()) return;
  stop_.store(true);
  // stop_ is set first, so Loop sees it when this ends its wait.
  mailbox_.Wake();
  thread_.join();
}

bool FrameFeed::TakeNewer(std::unique_ptr<FrameCopy>& frame) {
  std::lock_guard lock(mutex_);
  if (!fresh_) return false;
  std::swap(frame, ready_);
  fresh_ = false;
  return true;
}

void FrameFeed::Loop() {
  auto staging = std::make_unique<FrameCopy>();
  uint64_t seenFrame = 0;
  uint64_t seenGeneration = mailbox_.ModeGeneration();
  while (!stop_.load()) {
    // The timeout only guards against a lost notification.
    mailbox_.WaitFor(seenFrame, seenGeneration, 500);
    bool changed = false;
    if (uint64_t generation = mailbox_.ModeGeneration(); generation != seenGeneration) {
      seenGeneration = generation;
      changed = true;
    }
    // After a swap staging holds an older frame's number, so the newest one seen is put back for
    // TakeNewer to compare.
    staging->number = seenFrame;
    if (mailbox_.TakeNewer(*staging)) {
      seenFrame = staging->number;
      std::lock_guard lock(mutex_);
      std::swap(staging, ready_);
      fresh_ = true;
      changed = true;
    }
    if (changed) waker_.Wake();
  }
}

}  // namespace host::window
