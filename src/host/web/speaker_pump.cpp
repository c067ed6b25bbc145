// Keeps the page's audio queue a fixed lead ahead of its clock.
#include "host/web/speaker_pump.h"

namespace host::web {

SpeakerPump::SpeakerPump(int sampleRate, uint64_t playedFrames)
    : renderer_(sampleRate, kRendererLatencyUs),
      leadFrames_(static_cast<uint64_t>(renderer_.SampleRate()) * kLeadUs / 1'000'000),
      produced_(playedFrames) {}

const std::vector<int16_t>& SpeakerPump::Pump(uint64_t playedFrames) {
  if (produced_ < playedFrames) {
    // The queue ran dry and the clock went on: what it played then was
    // silence, and the stream goes on from here.
    ++underruns_;
    produced_ = playedFrames;
  }
  const uint64_t target = playedFrames + leadFrames_;
  chunk_.assign(target > produced_ ? static_cast<std::size_t>(target - produced_) : 0, 0);
  if (!chunk_.empty()) renderer_.Render(chunk_.data(), chunk_.size());
  produced_ = target > produced_ ? target : produced_;
  return chunk_;
}

}  // namespace host::web
