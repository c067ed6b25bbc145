// The PC speaker as a sample stream: time-stamped speaker changes in, a
// band-limited square wave of 1,193,182 Hz / divisor out, with gain ramps at
// the gate. Pure and single-threaded; SdlSpeaker feeds it from SDL's audio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/sinks.h"

namespace host::window {

class SpeakerRenderer {
 public:
  static constexpr uint32_t kDefaultLatencyUs = 50'000;
  static constexpr double kRampMs = 3.0;
  static constexpr double kAmplitude = 8000.0;  // a square wave is loud; leave headroom

  explicit SpeakerRenderer(int sampleRate, uint32_t latencyUs = kDefaultLatencyUs);

  // A change at machine time timeUs. Changes come in time order; the first
  // one, and any that would fall outside the stream's window, fix the time
  // base anew so that it plays latencyUs after the position where it is met.
  void Change(uint64_t timeUs, const platform::SpeakerState& state);
  // The next count samples of the stream.
  void Render(int16_t* out, std::size_t count);

  int SampleRate() const { return rate_; }
  uint64_t Position() const { return position_; }

 private:
  struct Change_ {
    uint64_t timeUs;
    platform::SpeakerState state;
  };
  struct Scheduled {
    uint64_t sample;
    platform::SpeakerState state;
  };
  void ScheduleArrived();
  void Apply(const platform::SpeakerState& state);
  double NextSample();

  int rate_;
  uint64_t latencySamples_;
  double rampStep_;
  std::deque<Change_> arrived_;
  std::deque<Scheduled> scheduled_;
  bool anchored_ = false;
  uint64_t anchorUs_ = 0;
  uint64_t anchorSample_ = 0;
  uint64_t lastScheduled_ = 0;
  uint64_t position_ = 0;
  double phase_ = 0.0;      // in periods, [0, 1)
  double increment_ = 0.0;  // periods per sample
  double gain_ = 0.0;
  double targetGain_ = 0.0;
};

}  // namespace host::window
