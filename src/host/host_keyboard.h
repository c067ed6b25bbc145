// The host's side of the keyboard: a thread-safe queue of BIOS words and
// breaks that frontends, signals and scripts fill, and that the machine's
// keyboard BIOS drains on the program's thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/sinks.h"

namespace host {

class HostKeyboard : public platform::KeyboardSource {
 public:
  void PushWord(uint16_t word);
  void PushBreak();  // Ctrl-Break, a closed window
  // SIGINT/SIGTERM/SIGHUP: a break, and no key is waited for after it, so a
  // program that asks again (its exit report failing into the dialogue) ends.
  void PushEndingBreak();
  // No key can come any more (headless with its script used up): a waiting
  // program is told, then ended with a break.
  void SetExhausted(bool exhausted);
  // A break raised from a signal handler: async-signal-safe.
  static void RaiseBreakFromSignal();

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
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Entry> queue_;
  bool exhausted_ = false;
  bool ending_ = false;
};

}  // namespace host
