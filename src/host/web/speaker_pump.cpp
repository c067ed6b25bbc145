// Keeps the page's audio queue a fixed lead ahead of its clock.
#include "host/web/speaker_pump.h"

#include <algorithm>

namespace host::web {

SpeakerPump::SpeakerPump(int sampleRate, uint64_t playedFrames)
    : renderer_(sampleRate, kRendererLatencyUs),
      leadFrames_(static_cast<uint64_t>(renderer_.SampleRate()) * kLeadUs / 1'000'000),
      idleFrames_(static_cast<uint64_t>(renderer_.SampleRate()) * kIdleUs / 1'000'000),
      produced_(playedFrames),
      quietSince_(playedFrames) {}

void SpeakerPump::Change(uint64_t timeUs, const platform::SpeakerState& state) {
  renderer_.Change(timeUs, state);
  quietSince_ = produced_;
}

const std::vector<int16_t>& SpeakerPump::Pump(uint64_t playedFrames) {
  if (produced_ < playedFrames) {
    // The queue ran dry and the clock went on: what it played then was
    // silence. The stream skips as far, so that its position stays the
    // clock's and later changes keep their delay (beyond a couple of seconds
    // the renderer takes up a stale time base itself).
    ++underruns_;
    const uint64_t gap =
        std::min<uint64_t>(playedFrames - produced_, 2 * static_cast<uint64_t>(renderer_.SampleRate()));
    chunk_.resize(static_cast<std::size_t>(gap));
    renderer_.Render(chunk_.data(), chunk_.size());
    produced_ = playedFrames;
  }
  const uint64_t target = playedFrames + leadFrames_;
  chunk_.assign(target > produced_ ? static_cast<std::size_t>(target - produced_) : 0, 0);
  if (!chunk_.empty()) renderer_.Render(chunk_.data(), chunk_.size());
  produced_ = target > produced_ ? target : produced_;
  for (int16_t v : chunk_) {
    if (v != 0) {
      quietSince_ = produced_;
      break;
    }
  }
  return chunk_;
}

void WakingSpeaker::Change(uint64_t timeUs, const platform::SpeakerState& state) {
  // One change before the window stays: the state the window starts in.
  while (changes_.size() >= 2 && changes_[1].timeUs + kWindowUs < timeUs) changes_.erase(changes_.begin());
  changes_.push_back({timeUs, state});
}

void WakingSpeaker::Replay(SpeakerPump& pump, uint64_t nowUs) {
  const uint64_t fromUs = nowUs > kWindowUs ? nowUs - kWindowUs : 0;
  for (std::size_t i = 0; i < changes_.size(); ++i) {
    if (i + 1 < changes_.size() && changes_[i + 1].timeUs <= fromUs) continue;  // overtaken before the window
    pump.Change(std::max(changes_[i].timeUs, fromUs), changes_[i].state);
  }
  changes_.clear();
}

}  // namespace host::web
