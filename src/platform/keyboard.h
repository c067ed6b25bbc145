// The keyboard BIOS's ring of (character, scan code) words and its break flag.
// The host fills it through a KeyboardSource; INT 16h reads it.
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

class Keyboard {
 public:
  static constexpr std::size_t kRingSize = 15;  // the BIOS ring holds 15 keys

  void Reset();
  // A key typed: the word goes into the ring unless it is full (the BIOS beeps
  // and drops it). Returns false when dropped.
  bool Push(uint16_t word);
  // Ctrl-Break: 0000h in the ring and the break flag raised.
  void PressBreak();
  bool BreakFlag() const { return breakFlag_; }
  void ClearBreakFlag() { breakFlag_ = false; }
  void Flush() { ring_.clear(); }

  bool Empty() const { return ring_.empty(); }
  uint16_t Peek() const { return ring_.front(); }
  uint16_t Pop();
  std::size_t Count() const { return ring_.size(); }

 private:
  std::deque<uint16_t> ring_;
  bool breakFlag_ = false;
};

}  // namespace platform
