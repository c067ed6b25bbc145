// The speaker for a page: the window's band-limited renderer, pumped from the
// page's one thread instead of pulled by an audio callback. The audio clock
// says how many frames have played; the pump keeps a fixed lead of samples
// queued ahead of it, and after an underrun starts again from where the
// clock is, so the queue (and the delay) never grows. It says when it has
// been idle long enough for the page to stop its audio.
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

  // Silent this long with no change since, the page may stop its sound
  // until the speaker sounds again.
  static constexpr uint32_t kIdleUs = 1'000'000;

  void Change(uint64_t timeUs, const platform::SpeakerState& state);
  // The samples to queue now, given the frames the audio clock has played.
  const std::vector<int16_t>& Pump(uint64_t playedFrames);

  bool Idle() const { return produced_ - quietSince_ >= idleFrames_; }
  uint64_t Produced() const { return produced_; }
  uint64_t Underruns() const { return underruns_; }

 private:
  window::SpeakerRenderer renderer_;
  uint64_t leadFrames_;
  uint64_t idleFrames_;
  uint64_t produced_;    // on the audio clock's count
  uint64_t quietSince_;  // no sound and no change from here on
  uint64_t underruns_ = 0;
  std::vector<int16_t> chunk_;
};

// The speaker's changes while the page's sound wakes (a resume takes a
// tenth of a second or more): kept, so that a short beep is played late
// rather than lost. Only the last kWindowUs count, with the state in force
// before them; older ones are past hearing.
class WakingSpeaker {
 public:
  // Within the renderer's window for changes ahead of its stream.
  static constexpr uint64_t kWindowUs = 200'000;

  void Change(uint64_t timeUs, const platform::SpeakerState& state);
  bool Empty() const { return changes_.empty(); }
  // Into a pump that has just made its first samples, as of nowUs (before
  // them, the changes would be timed from the clock's position, not from
  // the stream's, which runs the lead ahead); then empty.
  void Replay(SpeakerPump& pump, uint64_t nowUs);

 private:
  struct Timed {
    uint64_t timeUs;
    platform::SpeakerState state;
  };
  std::vector<Timed> changes_;
};

}  // namespace host::web
