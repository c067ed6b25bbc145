// The host's side of the keyboard: a thread-safe queue of BIOS words and
// breaks that frontends, signals and scripts fill, and that the machine's
// keyboard BIOS drains on the program's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/sinks.h"

namespace host {

class HostKeyboard : public platform::KeyboardSource {
 public:
  void PushWord(uint16_t word);
  void PushBreak();  // Ctrl-Break, a closed window
  // A signal, a terminal that hung up: a break, and no key is waited for
  // after it, so a program that asks again (its exit report failing into the
  // dialogue) ends. Only the first is a break. Allocates nothing, so it
  // cannot fail.
  void PushEndingBreak() noexcept;
  // The next key the program reads is word (--frames N's ESC): the keys
  // queued before it and those in the BIOS ring are dropped, and counted.
  void PushWordNext(uint16_t word);
  // Keys PushWordNext dropped unread.
  std::size_t DroppedKeys() const;
  // No key can come any more (headless with its script used up): a waiting
  // program is told, then ended with a break.
  void SetExhausted(bool exhausted);

  void Poll(platform::Keyboard& keyboard) override;
  bool Wait(platform::Keyboard& keyboard) override;
  bool BreakPending() const;
  // An ending break has been pushed: nobody is there to press a key.
  bool Ending() const;
  // Sleeps up to timeout; returns early (true) when a break is pending.
  bool WaitForBreak(std::chrono::microseconds timeout);

 private:
  struct Entry {
    bool isBreak;
    uint16_t word;
  };
  bool BreakQueued() const;  // the caller holds mutex_
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Entry> queue_;
  bool exhausted_ = false;
  bool ending_ = false;
  bool endingBreak_ = false;          // the ending break, not yet in the ring
  std::optional<uint16_t> nextWord_;  // PushWordNext's word, not yet in the ring
  std::size_t queuedBeforeNext_ = 0;  // the queue's entries that came before it
  std::size_t dropped_ = 0;
  bool toldExhausted_ = false;
};

}  // namespace host
