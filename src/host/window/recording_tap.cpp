// The recording tap: forwards under one mutex; remembers the mode, the speaker
// and the latest machine time so a recorder can start and end mid-run.
#include "host/window/recording_tap.h"

namespace host::window {

void RecordingTap::Note(uint64_t timeUs) {
  if (timeUs >= lastTimeUs_) lastTimeUs_ = timeUs;
  lastSeen_ = std::chrono::steady_clock::now();
}

void RecordingTap::ModeChanged(uint8_t mode) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
  if (active_) active_->ModeChanged(mode);
}

void RecordingTap::FrameFinished(const platform::Frame& frame) {
  std::lock_guard lock(mutex_);
  Note(frame.timeUs);
  if (!active_) return;
  if (replaySpeaker_) {
    replaySpeaker_ = false;
    active_->SpeakerChanged(frame.timeUs, speaker_);
  }
  active_->FrameFinished(frame);
}

void RecordingTap::SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) {
  std::lock_guard lock(mutex_);
  Note(timeUs);
  speaker_ = state;
  if (active_ && !replaySpeaker_) active_->SpeakerChanged(timeUs, state);
}

void RecordingTap::Start(std::unique_ptr<Recorder> recorder) {
  std::lock_guard lock(mutex_);
  active_ = std::move(recorder);
  if (!active_) return;
  active_->ModeChanged(mode_);
  replaySpeaker_ = true;
}

bool RecordingTap::Active() {
  std::lock_guard lock(mutex_);
  return active_ != nullptr;
}

std::unique_ptr<Recorder> RecordingTap::Stop(uint64_t& endTimeUs) {
  std::lock_guard lock(mutex_);
  // The machine clock runs in real time here: the time since the last thing
  // seen is added to its stamp.
  const auto since = std::chrono::steady_clock::now() - lastSeen_;
  endTimeUs = lastTimeUs_ +
              static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
  return std::move(active_);
}

}  // namespace host::window
