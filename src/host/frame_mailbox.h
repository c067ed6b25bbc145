// The newest finished frame, handed from the program's thread to a presenter
// on another thread. Only the newest is kept, so nothing tears and a slow
// presenter simply skips frames.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/sinks.h"

namespace host {

struct FrameCopy {
  uint64_t number = 0;
  uint64_t timeUs = 0;
  std::array<uint8_t, platform::kScreenBytes> pixels{};
  std::array<uint8_t, 768> dac{};  // 6-bit
};

class FrameMailbox {
 public:
  void Post(const platform::Frame& frame);
  void PostMode(uint8_t mode);
  // Copies the newest frame into out when it is newer than out.number.
  bool TakeNewer(FrameCopy& out);
  uint8_t Mode();
  uint64_t ModeGeneration();  // counts mode changes
  // Wakes waiters (a frame, a mode change, or Wake()).
  bool WaitFor(uint64_t afterFrame, uint64_t afterModeGeneration, int timeoutMs);
  void Wake();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  FrameCopy newest_;
  uint8_t mode_ = 0x03;
  uint64_t modeGeneration_ = 0;
  bool woken_ = false;
};

}  // namespace host
