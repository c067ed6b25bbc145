// SDL audio for the speaker: opening the device quietly, the callback that
// renders the wave, and closing. The wave itself is SpeakerRenderer's.
#include "host/window/sdl_speaker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace host {

namespace {

// ALSA and PulseAudio print to standard error when no device can be had; the
// host has said nothing wrong, so their words are sent to /dev/null while the
// device is opened (before the program's thread starts).
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<SdlSpeaker> SdlSpeaker::Open(std::string& why) {
  // The host handles SIGINT and SIGTERM itself; SDL would take them even for
  // audio alone.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::unique_ptr<SdlSpeaker> speaker(new SdlSpeaker());
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = std::string("no sound: ") + SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want;
  std::memset(&want, 0, sizeof want);
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &SdlSpeaker::Callback;
  want.userdata = speaker.get();
  SDL_AudioSpec have;
  std::memset(&have, 0, sizeof have);
  speaker->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (speaker->device_ == 0) {
    why = std::string("no sound: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  speaker->sampleRate_ = have.freq;
  speaker->renderer_ = std::make_unique<window::SpeakerRenderer>(have.freq);
  // Started once and never paused: pausing per note would click.
  SDL_PauseAudioDevice(speaker->device_, 0);
  return speaker;
}

SdlSpeaker::~SdlSpeaker() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for the callback to finish
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlSpeaker::SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) {
  std::lock_guard lock(mutex_);
  renderer_->Change(timeUs, state);
}

void SdlSpeaker::Callback(void* self, Uint8* stream, int bytes) {
  auto* speaker = static_cast<SdlSpeaker*>(self);
  // S16 mono: the buffer holds whole samples; it must be filled entirely.
  const std::size_t count = static_cast<std::size_t>(bytes) / sizeof(int16_t);
  std::lock_guard lock(speaker->mutex_);
  speaker->renderer_->Render(reinterpret_cast<int16_t*>(stream), count);
}

}  // namespace host
