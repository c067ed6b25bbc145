// One ellipse of each style at radii 5, 12 and 20 (both radii equal), wholly
// inside the surface and clipped at a corner (centre (3, 197)); the direct
// renderer beside them, drawing every ellipse step by step.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_support.h"
#include "ellipse/ellipse.h"
#include "ellipse/walk.h"
#include "video/frame_buffer.h"

namespace {

using DrawFunction = void (*)(int16_t, int16_t, int16_t, int16_t, uint8_t);

void BM_Ellipse(benchmark::State& state, DrawFunction draw, bool clipped) {
  bench::Surface surface;
  DrawTarget = surface.Pixels();
  const auto r = static_cast<int16_t>(state.range(0));
  const int16_t x = clipped ? 3 : 160, y = clipped ? 197 : 100;
  uint8_t colour = 0;
  for (auto _ : state) {
    colour = static_cast<uint8_t>(colour % 15 + 1);
    draw(x, y, r, r, colour);
    benchmark::ClobberMemory();
  }
}

void Radii(benchmark::internal::Benchmark* b) {
  b->ArgName("r");
  for (int r : {5, 12, 20}) b->Arg(r);
}

BENCHMARK_CAPTURE(BM_Ellipse, DrawEllipseA_Inside, DrawEllipseA, false)->Apply(Radii);
BENCHMARK_CAPTURE(BM_Ellipse, DrawEllipseA_Clipped, DrawEllipseA, true)->Apply(Radii);
BENCHMARK_CAPTURE(BM_Ellipse, DrawEllipseB_Inside, DrawEllipseB, false)->Apply(Radii);
BENCHMARK_CAPTURE(BM_Ellipse, DrawEllipseB_Clipped, DrawEllipseB, true)->Apply(Radii);
BENCHMARK_CAPTURE(BM_Ellipse, DrawDirectA_Inside, ellipse::DrawDirectA, false)->Apply(Radii);
BENCHMARK_CAPTURE(BM_Ellipse, DrawDirectA_Clipped, ellipse::DrawDirectA, true)->Apply(Radii);
BENCHMARK_CAPTURE(BM_Ellipse, DrawDirectB_Inside, ellipse::DrawDirectB, false)->Apply(Radii);
BENCHMARK_CAPTURE(BM_Ellipse, DrawDirectB_Clipped, ellipse::DrawDirectB, true)->Apply(Radii);

}  // namespace
