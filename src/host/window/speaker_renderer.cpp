// The speaker's square wave. Phase runs on across divisor changes (only the
// increment changes), edges are smoothed with PolyBLEP so high notes do not
// alias, and the gate ramps the gain, so there are no clicks and no DC.
#include "host/window/speaker_renderer.h"
#include "host/polyblep.h"

#include <algorithm>
#include <cmath>

namespace host::window {

namespace {

// Beyond this the real speaker is inaudible anyway; above half the sample
// rate the wave cannot be drawn.
constexpr double kHighestHz = 20000.0;
// A change this far ahead of the stream means the time base is stale.
constexpr uint64_t kMaxAheadUs = 250'000;
// Silence this long lets the time base be fixed anew, which takes up any
// drift between the machine clock and the sound card's.
constexpr uint64_t kIdleResyncUs = 1'000'000;

}  // namespace

SpeakerRenderer::SpeakerRenderer(int sampleRate, uint32_t latencyUs)
    : rate_(std::max(sampleRate, 1)),
      latencySamples_(static_cast<uint64_t>(latencyUs) * static_cast<uint64_t>(rate_) / 1'000'000),
      rampStep_(1.0 / std::max(1.0, kRampMs * rate_ / 1000.0)) {}

void SpeakerRenderer::Change(uint64_t timeUs, const platform::SpeakerState& state) {
  arrived_.push_back({timeUs, state});
}

void SpeakerRenderer::ScheduleArrived() {
  const uint64_t rate = static_cast<uint64_t>(rate_);
  for (const Change_& c : arrived_) {
    bool resync = !anchored_ || c.timeUs < anchorUs_;
    uint64_t sample = 0;
    if (!resync) {
      sample = anchorSample_ + (c.timeUs - anchorUs_) * rate / 1'000'000;
      const bool late = sample < position_;  // the stream fell behind (an underrun)
      const bool farAhead = sample > position_ + latencySamples_ + kMaxAheadUs * rate / 1'000'000;
      const bool idle = scheduled_.empty() && gain_ == 0.0 && targetGain_ == 0.0 &&
                        position_ > lastScheduled_ + kIdleResyncUs * rate / 1'000'000;
      resync = late || farAhead || idle;
    }
    if (resync) {
      anchored_ = true;
      anchorUs_ = c.timeUs;
      anchorSample_ = position_ + latencySamples_;
      sample = anchorSample_;
    }
    sample = std::max(sample, lastScheduled_);  // never out of order
    lastScheduled_ = sample;
    scheduled_.push_back({sample, c.state});
  }
  arrived_.clear();
}

void SpeakerRenderer::Apply(const platform::SpeakerState& state) {
  const double divisor = state.divisor == 0 ? 65536.0 : static_cast<double>(state.divisor);
  const double hz = platform::kPitClockHz / divisor;
  const bool audible = hz <= std::min(kHighestHz, rate_ * 0.45);
  if (audible) increment_ = hz / rate_;
  targetGain_ = state.Sounding() && audible ? 1.0 : 0.0;
}

double SpeakerRenderer::NextSample() {
  if (gain_ < targetGain_) {
    gain_ = std::min(targetGain_, gain_ + rampStep_);
  } else if (gain_ > targetGain_) {
    gain_ = std::max(targetGain_, gain_ - rampStep_);
  }
  if (gain_ == 0.0) return 0.0;
  double v = phase_ < 0.5 ? 1.0 : -1.0;
  v += Blep(phase_, increment_);
  v -= Blep(std::fmod(phase_ + 0.5, 1.0), increment_);
  phase_ += increment_;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return v * gain_;
}

void SpeakerRenderer::Render(int16_t* out, std::size_t count) {
  ScheduleArrived();
  for (std::size_t i = 0; i < count; ++i) {
    while (!scheduled_.empty() && scheduled_.front().sample <= position_) {
      Apply(scheduled_.front().state);
      scheduled_.pop_front();
    }
    const double v = std::clamp(NextSample() * kAmplitude, -32767.0, 32767.0);
    out[i] = static_cast<int16_t>(std::lround(v));
    ++position_;
  }
}

}  // namespace host::window
