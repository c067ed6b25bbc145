// One whole animation frame in each style (also with the direct renderer),
// and its lower bound: only the memory traffic the frame must do (the clear,
// the copy to the screen and one byte store for each pixel write the renderer
// makes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench_support.h"
#include "ellipse/replay.h"

namespace {

void BM_Frame(benchmark::State& state, bool styleA) {
  const uint64_t writes = bench::PixelWritesPerFrame(styleA);
  bench::StartScene(styleA);
  for (auto _ : state) bench::AnimateOneFrame(styleA);
  state.counters["pixelWrites"] = static_cast<double>(writes);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The same frames with every ellipse drawn step by step: the renderer the
// replay stands in for.
void BM_FrameDrawnDirectly(benchmark::State& state, bool styleA) {
  bench::StartScene(styleA);
  ellipse::ReplayEllipses = false;
  for (auto _ : state) bench::AnimateOneFrame(styleA);
  ellipse::ReplayEllipses = true;
}

void BM_LowerBound(benchmark::State& state, bool styleA) {
  const uint64_t writes = bench::PixelWritesPerFrame(styleA);
  bench::Surface back, screen;
  uint8_t* target = back.Pixels();
  for (auto _ : state) {
    // One byte store each, in ascending addresses, the cheapest order there
    // is, sixteen to a turn of the loop so that the loop costs next to nothing;
    // volatile keeps the compiler from merging them into wider stores.
    volatile uint8_t* pixel = target;
    uint32_t offset = 0;
    const auto value = static_cast<uint8_t>(state.iterations());
    for (uint64_t n = 0; n < writes; n += 16) {
      for (uint32_t k = 0; k < 16; ++k) pixel[offset + k] = value;
      offset += 16;
      if (offset == 64000) offset = 0;
    }
    std::memcpy(screen.Pixels(), target, 64000);
    benchmark::ClobberMemory();
    std::memset(target, 0, 64000);
    benchmark::ClobberMemory();
  }
  state.counters["pixelWrites"] = static_cast<double>(writes);
}

BENCHMARK_CAPTURE(BM_Frame, StyleA, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LowerBound, StyleA, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, StyleB, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameDrawnDirectly, StyleA, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameDrawnDirectly, StyleB, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LowerBound, StyleB, false)->Unit(benchmark::kMicrosecond);

}  // namespace
