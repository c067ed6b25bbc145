// The newest-frame mailbox between the program's thread and a presenter.
#include "host/frame_mailbox.h"

#include <chrono>
#include <cstring>

namespace host {

void FrameMailbox::Post(const platform::Frame& frame) {
  {
    std::lock_guard lock(mutex_);
    newest_.number = frame.number;
    newest_.timeUs = frame.timeUs;
    std::memcpy(newest_.pixels.data(), frame.pixels, newest_.pixels.size());
    std::memcpy(newest_.dac.data(), frame.dac, newest_.dac.size());
  }
  changed_.notify_all();
}

void FrameMailbox::PostMode(uint8_t mode) {
  {
    std::lock_guard lock(mutex_);
    mode_ = mode;
    ++modeGeneration_;
  }
  changed_.notify_all();
}

bool FrameMailbox::TakeNewer(FrameCopy& out) {
  std::lock_guard lock(mutex_);
  if (newest_.number == 0 || newest_.number == out.number) return false;
  out = newest_;
  return true;
}

uint8_t FrameMailbox::Mode() {
  std::lock_guard lock(mutex_);
  return mode_;
}

uint64_t FrameMailbox::ModeGeneration() {
  std::lock_guard lock(mutex_);
  return modeGeneration_;
}

bool FrameMailbox::WaitFor(uint64_t afterFrame, uint64_t afterModeGeneration, int timeoutMs) {
  std::unique_lock lock(mutex_);
  bool ready = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return woken_ || newest_.number != afterFrame || modeGeneration_ != afterModeGeneration;
  });
  woken_ = false;
  return ready;
}

void FrameMailbox::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

}  // namespace host
