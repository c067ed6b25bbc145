// The block fill and move against the C library's memset and memcpy of the
// same sizes and alignment. Arguments: bytes, destination offset from a
// four-byte boundary.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench_support.h"
#include "video/block.h"

namespace {

// Each pair reaches the benchmark as state.range(0), the bytes, and state.range(1), the offset.
// FillBytes and memset share the pairs, so their rows compare one to one.
void FillArgs(benchmark::internal::Benchmark* b) {
  for (int bytes : {7, 40, 320, 64000}) b->Args({bytes, 0});
  for (int bytes : {7, 40, 320}) b->Args({bytes, 1});
  b->ArgNames({"bytes", "offset"});
}

// Sizes here must be multiples of four, since BM_MoveDwords divides them by four: 7 would move one
// dword, 4 bytes, while SetBytes counted 7.
void MoveArgs(benchmark::internal::Benchmark* b) {
  for (int bytes : {8, 40, 320, 64000}) b->Args({bytes, 0});
  b->ArgNames({"bytes", "offset"});
}

// Called after the timed loop, when the iteration count is final: 1000 passes over 320 bytes
// report 320,000.
void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_FillBytes(benchmark::State& state) {
  bench::Surface surface;
  uint8_t* destination = surface.Pixels() + state.range(1);
  // The largest size, 64000, fits the 16-bit count; above 65535 it would wrap and fill less than
  // SetBytes reports.
  const auto count = static_cast<uint16_t>(state.range(0));
  uint8_t value = 0;
  for (auto _ : state) {
    FillBytes(destination, count, ++value);
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_Memset(benchmark::State& state) {
  bench::Surface surface;
  uint8_t* destination = surface.Pixels() + state.range(1);
  const auto count = static_cast<std::size_t>(state.range(0));
  // Lets the pointer escape, so that ClobberMemory covers the buffer and the compiler cannot drop
  // the memset as a store nobody reads.
  benchmark::DoNotOptimize(destination);
  uint8_t value = 0;
  for (auto _ : state) {
    std::memset(destination, ++value, count);
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_MoveDwords(benchmark::State& state) {
  bench::Surface source(7), destination;
  const auto count = static_cast<uint16_t>(state.range(0) / 4);
  for (auto _ : state) {
    MoveDwords(source.Pixels(), destination.Pixels() + state.range(1), count);
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_Memcpy(benchmark::State& state) {
  bench::Surface source(7), destination;
  const auto bytes = static_cast<std::size_t>(state.range(0));
  uint8_t* to = destination.Pixels() + state.range(1);
  benchmark::DoNotOptimize(to);
  for (auto _ : state) {
    std::memcpy(to, source.Pixels(), bytes);
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

BENCHMARK(BM_FillBytes)->Apply(FillArgs);
BENCHMARK(BM_Memset)->Apply(FillArgs);
BENCHMARK(BM_MoveDwords)->Apply(MoveArgs);
BENCHMARK(BM_Memcpy)->Apply(MoveArgs);

}  // namespace
