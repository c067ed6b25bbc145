// GIF recording: the recorder fed demo frames one after another (with its
// compressing threads, as --record runs it, and with none), and one full
// frame compressed on its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "host/recorders/gif_encoder.h"
#include "host/recorders/recorders.h"
#include "platform/machine.h"
#include "platform/vga.h"

namespace {

constexpr int kDemoFrames = 256;

struct DemoFrames {
  std::vector<std::array<uint8_t, platform::kScreenBytes>> pixels;
  std::array<uint8_t, 768> dac{};
};

// Frames of the animation in both styles, with a palette of ramps.
const DemoFrames& Frames() {
  static const DemoFrames frames = [] {
    DemoFrames f;
    for (bool styleA : {true, false}) {
      bench::StartScene(styleA);
      for (int k = 0; k < kDemoFrames / 2; ++k) {
        bench::AnimateOneFrame(styleA);
        f.pixels.emplace_back();
        std::copy(platform::VideoMemory(), platform::VideoMemory() + platform::kScreenBytes,
                  f.pixels.back().begin());
      }
    }
    for (std::size_t i = 0; i < f.dac.size(); ++i) f.dac[i] = static_cast<uint8_t>((i * 7 + i / 48) & 0x3F);
    return f;
  }();
  return frames;
}

std::string TempGif() { return "/tmp/tavorin-bench-" + std::to_string(::getpid()) + ".gif"; }

// Arguments: compressing threads (-1: as --record chooses), frames per second (0: unpaced).
void BM_GifRecorder(benchmark::State& state) {
  const DemoFrames& frames = Frames();
  const std::string path = TempGif();
  std::string error;
  const double fps = static_cast<double>(state.range(1));
  std::unique_ptr<host::Recorder> recorder =
      state.range(0) < 0 ? host::MakeGifRecorder(path, fps, error)
                         : host::MakeGifRecorder(path, fps, static_cast<int>(state.range(0)), error);
  if (!recorder) {
    state.SkipWithError(error.c_str());
    return;
  }
  recorder->ModeChanged(0x13);
  platform::Frame frame;
  frame.dac = frames.dac.data();
  uint64_t n = 0;
  for (auto _ : state) {
    frame.number = ++n;
    frame.timeUs = n * 14269;  // 70.086 frames a second
    frame.pixels = frames.pixels[n % frames.pixels.size()].data();
    recorder->FrameFinished(frame);
  }
  // After the timed loop: the images still in flight are not counted.
  error = recorder->Finish(n * 14269 + 14269);
  recorder.reset();
  std::remove(path.c_str());
  if (!error.empty()) state.SkipWithError(error.c_str());
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GifEncodeFullFrame(benchmark::State& state) {
  const DemoFrames& frames = Frames();
  host::GifImageJob job;
  job.w = platform::kScreenWidth;
  job.h = platform::kScreenHeight;
  job.delayCs = 3;
  std::size_t n = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto& pixels = frames.pixels[n++ % frames.pixels.size()];
    job.pixels.assign(pixels.begin(), pixels.end());
    state.ResumeTiming();
    bytes = host::EncodeGifImage(job).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_GifRecorder)
    ->ArgNames({"threads", "fps"})
    ->Args({-1, 0})
    ->Args({0, 0})
    ->Args({-1, 70})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GifEncodeFullFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
