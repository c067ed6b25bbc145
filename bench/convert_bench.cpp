// The window's upload: a frame's 64,000 indices through a 256-entry table of
// 32-bit colours, and building that table from the DAC.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/frame_convert.h"

namespace {

void BM_IndicesToArgb(benchmark::State& state) {
  std::vector<uint8_t> indices(platform::kScreenBytes);
  // 31 is odd, so any 256 indices in a row of 320 hit every table entry once; i / 320 shifts each
  // row by one more. Index 320 gives 9921, stored as 193.
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i * 31 + i / 320);
  std::array<uint8_t, 768> dac{};
  // Masked to 0..63, the range of a 6-bit DAC component; entry 64 starts again at 0.
  for (std::size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i & 0x3F);
  const host::ArgbColours colours = host::ArgbColoursOf(dac.data());
  std::vector<uint32_t> out(platform::kScreenBytes);
  for (auto _ : state) {
    // 1280 is 320 pixels of four bytes, so the rows lie in out without gaps.
    host::IndicesToArgb(indices.data(), colours, reinterpret_cast<uint8_t*>(out.data()), 1280);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * platform::kScreenBytes);
}

void BM_ArgbColoursOf(benchmark::State& state) {
  std::array<uint8_t, 768> dac{};
  for (std::size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i & 0x3F);
  for (auto _ : state) {
    // Makes the compiler assume the table may have changed, so the conversion is done anew in each
    // pass.
    benchmark::DoNotOptimize(dac.data());
    host::ArgbColours colours = host::ArgbColoursOf(dac.data());
    benchmark::DoNotOptimize(colours);
  }
}

BENCHMARK(BM_IndicesToArgb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArgbColoursOf);

}  // namespace
