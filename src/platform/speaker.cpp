// Timer channel 2 and port 61h as far as the speaker needs them: the count
// loaded through ports 43h/42h and the gate and data bits. No counting is
// emulated; the host's audio sink turns the state into sound.
#include "platform/speaker.h"

#include "platform/registers.h"

namespace platform {

namespace {

constexpr uint16_t kTimerCounter2 = 0x42;
constexpr uint16_t kTimerControl = 0x43;
constexpr uint16_t kSystemPort = 0x61;

constexpr uint8_t kGateBit = 0x01;
constexpr uint8_t kDataBit = 0x02;

// Control word: bits 7-6 the counter, 5-4 the access (00 latch, 01 low byte,
// 10 high byte, 11 low then high), 3-1 the mode, 0 BCD.
constexpr uint8_t kCounterMask = 0xC0;
constexpr uint8_t kCounter2 = 0x80;
constexpr uint8_t kAccessLow = 1, kAccessHigh = 2, kAccessBoth = 3;
uint8_t Access(uint8_t control) { return static_cast<uint8_t>((control >> 4) & 3u); }

}  // namespace

void Speaker::Reset() {
  state_ = SpeakerState{};
  port61_ = 0;
  control_ = 0xB6;  // what the BIOS leaves for the beep of the self test
  lowByteNext_ = true;
  latchedLow_ = 0;
  readLowNext_ = true;
}

uint8_t Speaker::PortIn(uint16_t port) {
  switch (port) {
    case kSystemPort:
      return port61_;
    case kTimerCounter2: {
      // No counting: the count reads back as loaded.
      const bool low = Access(control_) == kAccessLow || (Access(control_) != kAccessHigh && readLowNext_);
      if (Access(control_) == kAccessBoth) readLowNext_ = !readLowNext_;
      return low ? Lo(state_.divisor) : Hi(state_.divisor);
    }
    default:
      return 0xFF;  // the control port cannot be read
  }
}

void Speaker::PortOut(uint16_t port, uint8_t value, uint64_t nowUs, AudioSink* sink) {
  const SpeakerState before = state_;
  switch (port) {
    case kTimerControl:
      // Other counters, latch and read-back commands leave the speaker alone.
      if ((value & kCounterMask) == kCounter2 && Access(value) != 0) {
        control_ = value;
        lowByteNext_ = true;
        readLowNext_ = true;
      }
      break;
    case kTimerCounter2:
      switch (Access(control_)) {
        case kAccessLow:
          state_.divisor = value;
          break;
        case kAccessHigh:
          state_.divisor = Word(value, 0);
          break;
        default:  // low byte, then the high byte completes the count
          if (lowByteNext_) {
            latchedLow_ = value;
          } else {
            state_.divisor = Word(value, latchedLow_);
          }
          lowByteNext_ = !lowByteNext_;
          break;
      }
      break;
    case kSystemPort:
      port61_ = value;  // all 8 bits kept; only the two low ones matter here
      state_.gate = (value & kGateBit) != 0;
      state_.data = (value & kDataBit) != 0;
      break;
    default:
      return;
  }
  const bool changed =
      state_.divisor != before.divisor || state_.gate != before.gate || state_.data != before.data;
  if (changed && sink != nullptr) sink->SpeakerChanged(nowUs, state_);
}

}  // namespace platform
