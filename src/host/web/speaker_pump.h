// The speaker for a page: the window's band-limited renderer, pumped from the
// page's one thread instead of pulled by an audio callback. The audio clock
// says how many frames have played; the pump keeps a fixed lead of samples
// queued ahead of it, and after an underrun starts again from where the
// clock is, so the queue (and the delay) never grows.
#pragma once

#include <cstdint>
#include <vector>

#include "host/window/speaker_renderer.h"
#include "platform/sinks.h"

namespace host::web {

class SpeakerPump {
 public:
  static constexpr uint32_t kLeadUs = 60'000;
  // The renderer's own delay after a change only needs to cover one pump
  // interval (a frame, or a slice of a sleep).
  static constexpr uint32_t kRendererLatencyUs = 25'000;

  SpeakerPump(int sampleRate, uint64_t playedFrames);

  void Change(uint64_t timeUs, const platform::SpeakerState& state) { renderer_.Change(timeUs, state); }
  // The samples to queue now, given the frames the audio clock has played.
  const std::vector<int16_t>& Pump(uint64_t playedFrames);

  uint64_t Produced() const { return produced_; }
  uint64_t Underruns() const { return underruns_; }

 private:
  window::SpeakerRenderer renderer_;
  uint64_t leadFrames_;
  uint64_t produced_;  // on the audio clock's count
  uint64_t underruns_ = 0;
  std::vector<int16_t> chunk_;
};

}  // namespace host::web
