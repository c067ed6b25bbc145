// The speaker through SDL audio, for the window and the terminal alike: an
// AudioSink that takes the machine's speaker changes on the program's thread
// and plays them on SDL's audio thread. Needs no display.
#pragma once

#include <SDL.h>

#include <memory>
#include <mutex>
#include <string>

#include "host/window/speaker_renderer.h"
#include "platform/sinks.h"

namespace host {

class SdlSpeaker : public platform::AudioSink {
 public:
  // Opens the default output device (mono, 16 bit, about 512 samples a
  // buffer) and starts it. Returns nullptr and sets why when there is no
  // sound to be had; whatever the sound libraries print meanwhile is kept off
  // standard error.
  static std::unique_ptr<SdlSpeaker> Open(std::string& why);
  ~SdlSpeaker() override;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  // Thread-safe; called on the program's thread.
  void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override;
  int SampleRate() const { return sampleRate_; }

 private:
  SdlSpeaker() = default;
  static void Callback(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  int sampleRate_ = 0;
  std::mutex mutex_;  // guards renderer_ between the program and the audio thread
  std::unique_ptr<window::SpeakerRenderer> renderer_;
};

}  // namespace host
