// The host's key queue. Frontends and the signal watcher push; the keyboard
// BIOS drains it on the program's thread.
#include "host/host_keyboard.h"

#include <cstdio>

#include "platform/keyboard.h"

namespace host {

namespace {
// Set from a signal handler; taken by the next Poll or Wait.
std::atomic<bool> signalBreak{false};
}  // namespace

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

void HostKeyboard::PushEndingBreak() {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({true, 0});
    ending_ = true;
  }
  arrived_.notify_all();
}

void HostKeyboard::SetExhausted(bool exhausted) {
  {
    std::lock_guard lock(mutex_);
    exhausted_ = exhausted;
  }
  arrived_.notify_all();
}

void HostKeyboard::RaiseBreakFromSignal() { signalBreak.store(true); }

bool HostKeyboard::BreakPending() const {
  if (signalBreak.load()) return true;
  std::lock_guard lock(mutex_);
  for (const Entry& e : queue_) {
    if (e.isBreak) return true;
  }
  return false;
}

bool HostKeyboard::Ending() const {
  std::lock_guard lock(mutex_);
  return ending_;
}

void HostKeyboard::Poll(platform::Keyboard& keyboard) {
  if (signalBreak.exchange(false)) keyboard.PressBreak();
  std::lock_guard lock(mutex_);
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
    while (queue_.empty() && !exhausted_ && !ending_ && !signalBreak.load()) {
      arrived_.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (queue_.empty() && !signalBreak.load() && ending_) return false;
    if (queue_.empty() && !signalBreak.load() && exhausted_) {
      static bool told = false;
      if (!told) {
        told = true;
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
  auto deadline = std::chrono::steady_clock::now() + timeout;
  auto pending = [this] {
    if (signalBreak.load()) return true;
    for (const Entry& e : queue_) {
      if (e.isBreak) return true;
    }
    return false;
  };
  while (!pending()) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Signals cannot notify; look again at least every 20 ms.
    arrived_.wait_for(
        lock, std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(20)));
  }
  return true;
}

}  // namespace host
