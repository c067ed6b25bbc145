// The clock of headless runs: time moves only when the program sleeps, at
// once, so that a run is instant and the same every time.
#pragma once

#include "platform/sinks.h"

namespace platform {

class VirtualClock : public Clock {
 public:
  uint64_t NowUs() override { return nowUs_; }
  void SleepUs(uint64_t us) override { nowUs_ += us; }
  void Advance(uint64_t us) { nowUs_ += us; }
  void Reset() { nowUs_ = 0; }

 private:
  uint64_t nowUs_ = 0;
};

}  // namespace platform
