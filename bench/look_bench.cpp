// The looks at window sizes: a frame of the animation (mode 13h, its DAC
// loaded by the program), a text screen of 720 x 400 and random indices (the
// worst case for crt: no two beam lines alike), sharp and crt, with the tables
// kept and with a new DAC every frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "host/look/look.h"
#include "palette/adapter.h"
#include "palette/palette.h"
#include "platform/machine.h"
#include "platform/vga.h"

namespace {

using host::look::Look;

struct Inputs {
  std::vector<uint8_t> frame;
  std::vector<uint8_t> text;
  std::vector<uint8_t> noise;
  std::array<uint8_t, 768> dac{};
  std::array<uint8_t, 768> otherDac{};
};

const Inputs& TheInputs() {
  static const Inputs inputs = [] {
    Inputs in;
    bench::StartScene(false);
    InitAdapterDetection();
    InitPalette();
    ApplyRampPalette();
    for (int i = 0; i < 300; ++i) bench::AnimateOneFrame(false);
    const uint8_t* screen = platform::TheVga().Memory();
    in.frame.assign(screen, screen + 64000);
    const uint8_t* dac = platform::TheVga().Dac();
    std::copy(dac, dac + 768, in.dac.begin());
    for (std::size_t i = 0; i < 768; ++i) in.otherDac[i] = static_cast<uint8_t>(63 - in.dac[i]);
    // 80 x 25 cells of 9 x 16, light grey on blue, a glyph-like block in most.
    std::mt19937 rng(16);
    in.text.assign(720 * 400, 1);
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        if (rng() % 4 == 0) continue;
        const auto bits = static_cast<uint32_t>(rng());
        for (int y = 3; y < 13; ++y) {
          for (int x = 1; x < 8; ++x) {
            if ((bits >> ((y * 7 + x) % 32) & 1) != 0) in.text[(row * 16 + y) * 720 + col * 9 + x] = 7;
          }
        }
      }
    }
    in.noise.resize(64000);
    for (auto& v : in.noise) v = static_cast<uint8_t>(rng());
    return in;
  }();
  return inputs;
}

enum class Source { kFrame, kText, kNoise };

void BM_Look(benchmark::State& state, Look look, Source source, int w, int h, bool newDacEachFrame) {
  const Inputs& in = TheInputs();
  host::look::Picture picture{320, 200, in.frame.data(), in.dac.data(), true};
  if (source == Source::kText) picture = {720, 400, in.text.data(), in.dac.data(), false};
  if (source == Source::kNoise) picture.indices = in.noise.data();
  std::vector<uint32_t> out(static_cast<std::size_t>(w) * h + 16);
  // Rows on 64 bytes, as a window's are.
  auto* pixels =
      reinterpret_cast<uint32_t*>((reinterpret_cast<std::uintptr_t>(out.data()) + 63) & ~uintptr_t{63});
  const host::look::Target target{pixels, w, w, h, host::look::kArgb8888};
  host::look::LookRenderer renderer;
  int64_t frames = 0;
  for (auto _ : state) {
    if (newDacEachFrame) picture.dac6 = (frames & 1) != 0 ? in.otherDac.data() : in.dac.data();
    renderer.Draw(picture, look, target);
    benchmark::ClobberMemory();
    ++frames;
  }
  state.SetItemsProcessed(frames * w * h);
}

// On a shared machine the other loads only ever add time: with
// --benchmark_repetitions the fastest run is the figure to compare.
void Settle(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->ComputeStatistics("min", [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  });
}

void Register() {
  for (const Look look : {Look::kSharp, Look::kCrt}) {
    for (const auto& [source, sourceName] :
         {std::pair{Source::kFrame, "frame"}, std::pair{Source::kText, "text"},
          std::pair{Source::kNoise, "noise"}}) {
      for (const auto& [w, h] : {std::pair{1280, 960}, std::pair{1600, 1200}}) {
        const std::string name = "BM_Look/" + std::string(host::look::LookName(look)) + "/" + sourceName +
                                 "/" + std::to_string(w) + "x" + std::to_string(h);
        Settle(benchmark::RegisterBenchmark(name.c_str(), BM_Look, look, source, w, h, false));
      }
    }
  }
  // A palette fade: every frame a new DAC, so crt's tables are rebuilt.
  for (const Look look : {Look::kSharp, Look::kCrt}) {
    const std::string name = "BM_Look/" + std::string(host::look::LookName(look)) + "/frame/1280x960/new_dac";
    Settle(benchmark::RegisterBenchmark(name.c_str(), BM_Look, look, Source::kFrame, 1280, 960, true));
  }
}

const int kRegistered = (Register(), 0);

}  // namespace
