// The keyboard BIOS's ring of (character, scan code) words and its break flag.
// The host fills it through a KeyboardSource; INT 16h reads it.
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

class Keyboard {
 public:
  static constexpr std::size_t kRingSize = 15;  // the BIOS ring holds 15 keys
  static constexpr uint8_t kBreakBit = 0x80;    // bit 7 of the flag byte

  Keyboard() = default;
  Keyboard(const Keyboard&) = delete;  // may point into the BIOS data area
  Keyboard& operator=(const Keyboard&) = delete;

  // Empties the ring and lowers the break flag.
  void Reset();
  // A key typed: the word goes into the ring unless it is full (the BIOS beeps
  // and drops it). Returns false when dropped.
  bool Push(uint16_t word);
  // Ctrl-Break: 0000h in the ring and the break flag raised.
  void PressBreak();
  bool BreakFlag() const { return (*flagByte_ & kBreakBit) != 0; }
  void ClearBreakFlag() { *flagByte_ = static_cast<uint8_t>(*flagByte_ & ~kBreakBit); }
  void Flush() { ring_.clear(); }

  bool Empty() const { return ring_.empty(); }
  uint16_t Peek() const { return ring_.front(); }
  uint16_t Pop();
  std::size_t Count() const { return ring_.size(); }

  // The flag is bit 7 of a byte: the keyboard's own, or on the machine the
  // BIOS data area's 0071h, so the runtime reads and clears the same flag.
  // nullptr goes back to the keyboard's own byte.
  void BindBreakFlag(uint8_t* byte) { flagByte_ = byte != nullptr ? byte : &ownFlagByte_; }

 private:
  std::deque<uint16_t> ring_;
  uint8_t ownFlagByte_ = 0;
  uint8_t* flagByte_ = &ownFlagByte_;
};

}  // namespace platform
