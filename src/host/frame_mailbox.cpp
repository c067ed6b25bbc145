// The newest-display-state mailbox between the program's thread and a
// presenter: one lock, one sequence, one condition, one waker.
#include "host/frame_mailbox.h"

#include <cstring>
#include <utility>

#include "platform/machine.h"

namespace host {

// The mode, frame and text sequences all take this one new number, so a presenter that skipped
// posts still finds both emptied parts.
void FrameMailbox::ModeChanged(uint8_t mode) {
  std::unique_lock lock(mutex_);
  newest_.mode = mode;
  newest_.modeSequence = ++newest_.sequence;
  // Number 0 alone marks the frame as empty; the old pixels stay in place unread.
  newest_.frame.number = 0;
  newest_.frameSequence = newest_.sequence;
  newest_.text.valid = false;
  newest_.textSequence = newest_.sequence;
  Posted(lock, true);
}

void FrameMailbox::TextChanged(const platform::TextScreen& screen) {
  // Read before the lock: the machine's clock is the program thread's own.
  const uint64_t timeUs = platform::NowUs();
  // Taken next to the machine clock, so that waiting for the lock cannot pull the two times apart.
  const auto at = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  newest_.text.valid = true;
  newest_.text.screen = screen;
  newest_.text.timeUs = timeUs;
  newest_.text.at = at;
  newest_.textSequence = ++newest_.sequence;
  Posted(lock, false);
}

void FrameMailbox::FrameFinished(const platform::Frame& frame) {
  std::unique_lock lock(mutex_);
  newest_.frame.number = frame.number;
  newest_.frame.timeUs = frame.timeUs;
  std::memcpy(newest_.frame.pixels.data(), frame.pixels, newest_.frame.pixels.size());
  std::memcpy(newest_.frame.dac.data(), frame.dac, newest_.frame.dac.size());
  newest_.frameSequence = ++newest_.sequence;
  Posted(lock, false);
}

void FrameMailbox::End() {
  std::unique_lock lock(mutex_);
  newest_.ended = true;
  ++newest_.sequence;
  Posted(lock, true);
}

// Takes over the caller's held lock and releases it, so the state must be complete before this
// call.
void FrameMailbox::Posted(std::unique_lock<std::mutex>& lock, bool wakeAnyway) {
  // The exchange stands first because || would skip it when wakeAnyway is true, leaving the arm
  // set for one wake too many.
  const bool wake = std::exchange(armed_, false) || wakeAnyway;
  lock.unlock();
  posted_.notify_all();
  // The waker may take locks of its own (SDL's event queue): never under ours.
  if (wake && waker_) waker_();
}

void FrameMailbox::SetWaker(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  waker_ = std::move(wake);
  armed_ = false;
}

bool FrameMailbox::Arm(uint64_t seen) {
  std::lock_guard lock(mutex_);
  // Compared and armed under one lock, so no post slips in between: with seen 7 and a post already
  // at 8, this returns false.
  if (newest_.sequence != seen) return false;
  armed_ = true;
  return true;
}

void FrameMailbox::WaitNewer(uint64_t seen) {
  std::unique_lock lock(mutex_);
  posted_.wait(lock, [&] { return newest_.sequence != seen; });
}

// With have at 4, a mode post 5 and a frame post 6, one call returns kModeChanged | kFrameChanged,
// and the text, emptied at 5, turns invalid without a bit.
unsigned FrameMailbox::TakeNewer(DisplayState& have) {
  std::lock_guard lock(mutex_);
  unsigned changes = 0;
  if (newest_.sequence == have.sequence) return changes;
  have.sequence = newest_.sequence;
  if (newest_.modeSequence != have.modeSequence) {
    have.mode = newest_.mode;
    have.modeSequence = newest_.modeSequence;
    changes |= kModeChanged;
  }
  if (newest_.frameSequence != have.frameSequence) {
    have.frameSequence = newest_.frameSequence;
    if (newest_.frame.number != 0) {
      have.frame = newest_.frame;
      changes |= kFrameChanged;
    } else {
      have.frame.number = 0;
    }
  }
  if (newest_.textSequence != have.textSequence) {
    have.textSequence = newest_.textSequence;
    if (newest_.text.valid) {
      have.text = newest_.text;
      changes |= kTextChanged;
    } else {
      have.text.valid = false;
    }
  }
  // The end has no sequence of its own; have.ended keeps it from being reported twice.
  if (newest_.ended && !have.ended) {
    have.ended = true;
    changes |= kEnded;
  }
  return changes;
}

}  // namespace host
