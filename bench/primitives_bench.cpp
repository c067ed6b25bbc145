// PutPixel, HLine and VLine wholly inside the surface and across its edges,
// where clipping cuts them. Each iteration draws a small batch of them.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_support.h"
#include "video/frame_buffer.h"

namespace {

constexpr int kBatch = 64;

void Use(bench::Surface& surface) {
  DrawTarget = surface.Pixels();
  DrawColour = 15;
}

// 64 pixels a row apart and a column to the right; across: every other one
// lies off the surface, left, right, above or below.
void BM_PutPixel(benchmark::State& state, bool acrossEdges) {
  bench::Surface surface;
  Use(surface);
  int16_t xs[kBatch], ys[kBatch];
  for (int k = 0; k < kBatch; ++k) {
    xs[k] = static_cast<int16_t>(100 + k);
    ys[k] = static_cast<int16_t>(60 + k);
    if (acrossEdges && k % 2 == 1) {
      const int side = (k / 2) % 4;
      if (side == 0) xs[k] = static_cast<int16_t>(-1 - k);
      if (side == 1) xs[k] = static_cast<int16_t>(320 + k);
      if (side == 2) ys[k] = static_cast<int16_t>(-1 - k);
      if (side == 3) ys[k] = static_cast<int16_t>(200 + k);
    }
  }
  uint8_t colour = 0;
  for (auto _ : state) {
    ++colour;
    for (int k = 0; k < kBatch; ++k) PutPixel(xs[k], ys[k], colour);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}

// Spans of 25 pixels; across: half of them start left of the surface or end
// right of it, each with 5 of its pixels on the surface.
void BM_HLine(benchmark::State& state, bool acrossEdges) {
  bench::Surface surface;
  Use(surface);
  for (auto _ : state) {
    for (int16_t k = 0; k < kBatch; ++k) {
      int16_t x1 = static_cast<int16_t>(100 + k), x2 = static_cast<int16_t>(124 + k);
      if (acrossEdges && k % 2 == 1) {
        x1 = static_cast<int16_t>(k % 4 == 1 ? -20 : 315);
        x2 = static_cast<int16_t>(x1 + 24);
      }
      HLine(x1, x2, static_cast<int16_t>(60 + k));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}

// Columns of 25 pixels; across: half start above the surface or end below it.
void BM_VLine(benchmark::State& state, bool acrossEdges) {
  bench::Surface surface;
  Use(surface);
  for (auto _ : state) {
    for (int16_t k = 0; k < kBatch; ++k) {
      int16_t y1 = static_cast<int16_t>(60 + k), y2 = static_cast<int16_t>(84 + k);
      if (acrossEdges && k % 2 == 1) {
        y1 = static_cast<int16_t>(k % 4 == 1 ? -20 : 195);
        y2 = static_cast<int16_t>(y1 + 24);
      }
      VLine(static_cast<int16_t>(100 + k), y1, y2);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}

BENCHMARK_CAPTURE(BM_PutPixel, Inside, false);
BENCHMARK_CAPTURE(BM_PutPixel, AcrossEdges, true);
BENCHMARK_CAPTURE(BM_HLine, Inside, false);
BENCHMARK_CAPTURE(BM_HLine, AcrossEdges, true);
BENCHMARK_CAPTURE(BM_VLine, Inside, false);
BENCHMARK_CAPTURE(BM_VLine, AcrossEdges, true);

}  // namespace
