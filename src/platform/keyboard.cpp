// The keyboard's ring and break flag; the INT 16h services that read them are
// in bios_keyboard.cpp, the host's keys arrive through a KeyboardSource.
#include "platform/keyboard.h"

namespace platform {

void Keyboard::Reset() {
  ring_.clear();
  ClearBreakFlag();
}

bool Keyboard::Push(uint16_t word) {
  if (ring_.size() >= kRingSize) return false;
  ring_.push_back(word);
  return true;
}

void Keyboard::PressBreak() {
  // A full ring loses the 0000h, never the flag: the break still happens.
  Push(0x0000);
  *flagByte_ = static_cast<uint8_t>(*flagByte_ | kBreakBit);
}

uint16_t Keyboard::Pop() {
  if (ring_.empty()) return 0;
  const uint16_t word = ring_.front();
  ring_.pop_front();
  return word;
}

}  // namespace platform
