// The host's key queue. Frontends and the signal watcher push; the keyboard
// BIOS drains it on the program's thread.
#include "host/host_keyboard.h"

#include <cstdio>
#include <utility>

#include "platform/keyboard.h"

namespace host {

void HostKeyboard::PushWord(uint16_t word) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({false, word});
  }
  arrived_.notify_all();
}

void HostKeyboard::PushBreak() {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({true, 0});
  }
  arrived_.notify_all();
}

void HostKeyboard::PushEndingBreak() noexcept {
  {
    std::lock_guard lock(mutex_);
    // A break always ends the program: more signals while it ends would
    // only break its exit report off.
    if (!ending_) endingBreak_ = true;
    ending_ = true;
  }
  arrived_.notify_all();
}

void HostKeyboard::PushWordNext(uint16_t word) {
  {
    std::lock_guard lock(mutex_);
    nextWord_ = word;
    queuedBeforeNext_ = queue_.size();
  }
  arrived_.notify_all();
}

std::size_t HostKeyboard::DroppedKeys() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void HostKeyboard::SetExhausted(bool exhausted) {
  {
    std::lock_guard lock(mutex_);
    exhausted_ = exhausted;
  }
  arrived_.notify_all();
}

bool HostKeyboard::BreakQueued() const {
  if (endingBreak_) return true;
  for (const Entry& e : queue_) {
    if (e.isBreak) return true;
  }
  return false;
}

bool HostKeyboard::Ending() const {
  std::lock_guard lock(mutex_);
  return ending_;
}

bool HostKeyboard::BreakPending() const {
  std::lock_guard lock(mutex_);
  return BreakQueued();
}

void HostKeyboard::Poll(platform::Keyboard& keyboard) {
  std::lock_guard lock(mutex_);
  if (std::exchange(endingBreak_, false)) keyboard.PressBreak();
  if (nextWord_) {
    // Nothing typed or scripted before it is read: the ring's keys and the
    // queue's are dropped (a break still happens: its flag stays).
    while (!keyboard.Empty()) {
      if (keyboard.Pop() != 0x0000) ++dropped_;
    }
    for (; queuedBeforeNext_ > 0 && !queue_.empty(); --queuedBeforeNext_) {
      if (queue_.front().isBreak) {
        keyboard.PressBreak();
      } else {
        ++dropped_;
      }
      queue_.pop_front();
    }
    keyboard.Push(*nextWord_);
    nextWord_.reset();
  }
  while (!queue_.empty()) {
    Entry e = queue_.front();
    if (!e.isBreak && keyboard.Count() >= platform::Keyboard::kRingSize) break;  // wait for room
    queue_.pop_front();
    if (e.isBreak) {
      keyboard.PressBreak();
    } else {
      keyboard.Push(e.word);
    }
  }
}

bool HostKeyboard::Wait(platform::Keyboard& keyboard) {
  {
    std::unique_lock lock(mutex_);
    auto something = [this] { return !queue_.empty() || endingBreak_ || nextWord_.has_value(); };
    arrived_.wait(lock, [&] { return something() || exhausted_ || ending_; });
    if (!something() && ending_) return false;
    if (!something() && exhausted_) {
      if (!std::exchange(toldExhausted_, true)) {
        std::fputs(
            "tavorin: the program waits for a key, and none can come (give it with --keys); "
            "ending it with a break\n",
            stderr);
      }
      return false;
    }
  }
  Poll(keyboard);
  return true;
}

bool HostKeyboard::WaitForBreak(std::chrono::microseconds timeout) {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, timeout, [this] { return BreakQueued(); });
}

}  // namespace host
