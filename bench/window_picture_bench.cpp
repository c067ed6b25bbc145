// The window's picture from one present to the next at 1280 x 960: two
// frames of the animation in turn, drawn whole by the sharp look and updated
// in parts by the window's updater, and a text screen whose cursor blinks.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "host/look/look.h"
#include "host/window/picture.h"
#include "palette/adapter.h"
#include "palette/palette.h"
#include "platform/machine.h"
#include "platform/vga.h"

namespace {

struct Frames {
  std::array<std::vector<uint8_t>, 2> frame;
  std::array<uint8_t, 768> dac{};
};

const Frames& TheFrames() {
  static const Frames frames = [] {
    Frames f;
    bench::StartScene(false);
    InitAdapterDetection();
    InitPalette();
    ApplyRampPalette();
    for (int i = 0; i < 300; ++i) bench::AnimateOneFrame(false);
    for (auto& frame : f.frame) {
      bench::AnimateOneFrame(false);
      const uint8_t* screen = platform::TheVga().Memory();
      frame.assign(screen, screen + 64000);
    }
    const uint8_t* dac = platform::TheVga().Dac();
    std::copy(dac, dac + 768, f.dac.begin());
    return f;
  }();
  return frames;
}

// Rows on 64 bytes, as a window's are.
struct Output {
  Output(int width, int height)
      : w(width), h(height), storage(static_cast<std::size_t>(width) * height + 16) {
    pixels =
        reinterpret_cast<uint32_t*>((reinterpret_cast<std::uintptr_t>(storage.data()) + 63) & ~uintptr_t{63});
  }
  host::look::Target Target() const { return {pixels, w, w, h, host::look::kArgb8888}; }
  int w, h;
  std::vector<uint32_t> storage;
  uint32_t* pixels;
};

void BM_WindowFrames(benchmark::State& state, bool updater) {
  const Frames& f = TheFrames();
  Output out(1280, 960);
  host::look::LookRenderer renderer;
  host::window::PictureUpdater parts;
  int64_t n = 0;
  for (auto _ : state) {
    const host::look::Picture picture{320, 200, f.frame[n & 1].data(), f.dac.data(), true};
    if (updater) {
      parts.Draw(picture, host::look::Look::kSharp, out.Target());
    } else {
      renderer.Draw(picture, host::look::Look::kSharp, out.Target());
    }
    benchmark::ClobberMemory();
    ++n;
  }
}

BENCHMARK_CAPTURE(BM_WindowFrames, whole, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFrames, changes, true)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The window draws once a refresh, and between two presents the display
// server and everything else on the machine pass through the caches: each
// present starts cold. Another process's worth of memory is touched between
// two draws (not timed), for the look's figure as the window sees it.
void BM_WindowLookCold(benchmark::State& state, host::look::Look look) {
  const Frames& f = TheFrames();
  Output out(1280, 960);
  host::look::LookRenderer renderer;
  std::vector<uint64_t> other(64u << 20 >> 3);
  int64_t n = 0;
  for (auto _ : state) {
    const host::look::Picture picture{320, 200, f.frame[n & 1].data(), f.dac.data(), true};
    renderer.Draw(picture, look, out.Target());
    benchmark::ClobberMemory();
    state.PauseTiming();
    for (std::size_t i = 0; i < other.size(); i += 8) other[i] += static_cast<uint64_t>(n);
    benchmark::ClobberMemory();
    state.ResumeTiming();
    ++n;
  }
}

BENCHMARK_CAPTURE(BM_WindowLookCold, sharp, host::look::Look::kSharp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowLookCold, crt, host::look::Look::kCrt)->Unit(benchmark::kMillisecond);

}  // namespace
