// The speaker as a 16-bit mono 44,100 Hz WAV: a band-limited square wave of
// the timer's frequency while gate and data are set, streamed as the machine's
// clock advances, from the program's start to its end. Not a mixer: the
// speaker is the machine's only sound.
#include "host/recorders/wav_recorder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/message_text.h"
#include "host/polyblep.h"
#include "host/recorders/recorder_guard.h"
#include "host/recorders/safe_file.h"

namespace host {

namespace {

constexpr uint32_t kRateHz = 44100;
constexpr double kAmplitude = 8000.0;
// About 1.5 ms from silence to full level and back: no clicks at the edges.
constexpr double kRampStep = 1.0 / (0.0015 * kRateHz);
constexpr std::size_t kHeaderBytes = 44;
constexpr std::size_t kBlockSamples = 4096;
// What a stream's header says of sizes it cannot know yet.
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;

void PutLe(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

class WavRecorder : public Recorder {
 public:
  WavRecorder(const std::string& path, uint64_t maxSamples) : path_(path), maxSamples_(maxSamples) {}

  bool Open(const BreakCheck& breakPending, std::string& error) {
    if (!file_.Open(path_, error, breakPending)) return false;
    std::array<uint8_t, kHeaderBytes> header{};
    // A stream cannot have its sizes filled in at the end: they say unknown.
    WriteHeader(header.data(), 0, file_.IsStream());
    if (file_.Write(header.data(), header.size())) return true;
    error = file_.Error();
    return false;
  }

  void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override {
    if (finished_) return;
    RenderUntil(SampleAt(timeUs));
    sounding_ = state.Sounding();
    double hz = platform::kPitClockHz / (state.divisor == 0 ? 65536.0 : static_cast<double>(state.divisor));
    // Above half the sample rate the tone cannot be represented; it would only
    // fold back as noise.
    step_ = hz < kRateHz / 2.0 ? hz / kRateHz : 0.0;
  }

  std::string Finish(uint64_t endTimeUs) override {
    if (finished_) return error_;
    RenderUntil(SampleAt(endTimeUs));
    finished_ = true;
    std::array<uint8_t, kHeaderBytes> header{};
    WriteHeader(header.data(), written_, false);
    std::string error;
    if ((!file_.IsStream() && !file_.WriteAt(0, header.data(), header.size())) || !file_.Commit(error)) {
      error_ = file_.Failed() ? file_.Error() : error;
      file_.Abandon();
      return error_;
    }
    if (cut_) {
      const double seconds = static_cast<double>(maxSamples_) / kRateHz;
      char length[32];
      if (seconds >= 3600) {
        std::snprintf(length, sizeof length, "%.1f hours", seconds / 3600);
      } else {
        std::snprintf(length, sizeof length, "%.3f s", seconds);
      }
      error_ = "the sound in " + Quoted(path_) + " stops after " + length +
               ", as much as its WAV header can state; the run went on longer";
    }
    return error_;
  }

 private:
  static uint64_t SampleAt(uint64_t timeUs) { return (timeUs * (kRateHz / 100) + 5000) / 10000; }

  static void WriteHeader(uint8_t* h, uint64_t samples, bool unknown) {
    auto dataBytes = static_cast<uint32_t>(samples * 2);
    std::memcpy(h, "RIFF", 4);
    PutLe(h + 4, unknown ? kUnknownSize : 36 + dataBytes, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutLe(h + 16, 16, 4);
    PutLe(h + 20, 1, 2);  // PCM
    PutLe(h + 22, 1, 2);  // mono
    PutLe(h + 24, kRateHz, 4);
    PutLe(h + 28, kRateHz * 2, 4);
    PutLe(h + 32, 2, 2);
    PutLe(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    PutLe(h + 40, unknown ? kUnknownSize : dataBytes, 4);
  }

  int16_t NextSample() {
    double target = sounding_ ? 1.0 : 0.0;
    if (gain_ < target) gain_ = std::min(target, gain_ + kRampStep);
    if (gain_ > target) gain_ = std::max(target, gain_ - kRampStep);
    if (gain_ == 0.0 || step_ == 0.0) return 0;
    double value = phase_ < 0.5 ? 1.0 : -1.0;
    value += Blep(phase_, step_);
    value -= Blep(std::fmod(phase_ + 0.5, 1.0), step_);
    // The phase runs on across frequency changes, so a new note joins smoothly.
    phase_ += step_;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return static_cast<int16_t>(std::lround(kAmplitude * gain_ * value));
  }

  void RenderUntil(uint64_t sample) {
    if (sample > maxSamples_) {
      cut_ = true;
      sample = maxSamples_;
    }
    std::array<uint8_t, kBlockSamples * 2> block;
    while (written_ < sample && !file_.Failed()) {
      std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(kBlockSamples, sample - written_));
      if (!sounding_ && gain_ == 0.0) {
        std::memset(block.data(), 0, n * 2);
      } else {
        for (std::size_t i = 0; i < n; ++i) {
          auto v = static_cast<uint16_t>(NextSample());
          block[i * 2] = static_cast<uint8_t>(v);
          block[i * 2 + 1] = static_cast<uint8_t>(v >> 8);
        }
      }
      file_.Write(block.data(), n * 2);
      written_ += n;
    }
  }

  std::string path_;
  uint64_t maxSamples_;
  SafeFile file_;
  std::string error_;
  bool finished_ = false, cut_ = false;
  bool sounding_ = false;
  double step_ = 0.0, phase_ = 0.0, gain_ = 0.0;
  uint64_t written_ = 0;
};

}  // namespace

std::unique_ptr<Recorder> MakeWavRecorder(const std::string& path, uint64_t maxSamples, std::string& error,
                                          BreakCheck breakPending) {
  return MakeGuarded(path, error, [&]() -> std::unique_ptr<Recorder> {
    auto recorder = std::make_unique<WavRecorder>(path, std::min(maxSamples, kMaxWavSamples));
    if (!recorder->Open(breakPending, error)) return nullptr;
    return recorder;
  });
}

std::unique_ptr<Recorder> MakeWavRecorder(const std::string& path, std::string& error,
                                          BreakCheck breakPending) {
  return MakeWavRecorder(path, kMaxWavSamples, error, std::move(breakPending));
}

}  // namespace host
