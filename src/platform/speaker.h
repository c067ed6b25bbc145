// Timer channel 2 (ports 42h, 43h) and port 61h, the speaker's gate and data
// bits. Every change reaches the audio sink with the machine's time.
#pragma once

#include <cstdint>

#include "platform/sinks.h"

namespace platform {

class Speaker {
 public:
  void Reset();
  uint8_t PortIn(uint16_t port);
  // Tells the sink (when there is one) of every change of the state.
  void PortOut(uint16_t port, uint8_t value, uint64_t nowUs, AudioSink* sink);
  const SpeakerState& State() const { return state_; }
  uint8_t Port61() const { return port61_; }

 private:
  SpeakerState state_;
  uint8_t port61_ = 0;
  uint8_t control_ = 0;      // last control word of channel 2
  bool lowByteNext_ = true;  // lobyte/hibyte access
  uint8_t latchedLow_ = 0;
  bool readLowNext_ = true;  // reads of the count take turns the same way
};

}  // namespace platform
