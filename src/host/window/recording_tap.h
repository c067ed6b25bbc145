// Ctrl+F7's recording: a sink registered before the program starts that hands
// every frame and speaker change to whichever recorder is running, if any.
// It starts and stops nothing by itself; the window frontend does.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "host/recorders/recorders.h"
#include "platform/sinks.h"

namespace host::window {

class RecordingTap : public platform::DisplaySink, public platform::AudioSink {
 public:
  // Program's thread.
  void ModeChanged(uint8_t mode) override;
  void FrameFinished(const platform::Frame& frame) override;
  void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override;

  // Any thread. A recorder started mid-run is told the mode and, with the
  // first frame it gets, the speaker's state, so it starts as it was.
  void Start(std::unique_ptr<Recorder> recorder);
  bool Active();
  // Takes the running recorder out (nullptr when none); endTimeUs is the
  // machine time to finish it at. Finishing is the caller's, outside the lock,
  // so the program is not held up while the file is completed.
  std::unique_ptr<Recorder> Stop(uint64_t& endTimeUs);

 private:
  void Note(uint64_t timeUs);

  std::mutex mutex_;
  std::unique_ptr<Recorder> active_;
  bool replaySpeaker_ = false;
  uint8_t mode_ = 0x03;
  platform::SpeakerState speaker_;
  uint64_t lastTimeUs_ = 0;
  std::chrono::steady_clock::time_point lastSeen_ = std::chrono::steady_clock::now();
};

}  // namespace host::window
