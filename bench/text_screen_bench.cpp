// The text screen's costs: its picture drawn (720 x 400), the look the machine
// takes after every BIOS call when nothing changed, one that is handed to the
// display, and a write statement of the console onto the screen and stream.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/sinks.h"
#include "platform/text_screen.h"
#include "runtime/console.h"
#include "runtime/system.h"

namespace {

class NullDisplay : public platform::DisplaySink {
 public:
  void ModeChanged(uint8_t) override {}
  void FrameFinished(const platform::Frame&) override {}
  void TextChanged(const platform::TextScreen&) override { ++changes; }
  int64_t changes = 0;
};

class NullText : public platform::TextSink {
 public:
  platform::WriteResult Write(std::string_view) override { return {}; }
  void SetAttribute(uint8_t) override {}
  void MoveCursor(int, int, int, int) override {}
  void ClearLineEnd() override {}
  void ClearScreen() override {}
};

// A full screen of text in many attributes, some blinking.
void FillScreen() {
  uint8_t* text = platform::TextMemory();
  for (int i = 0; i < 80 * 25; ++i) {
    text[2 * i] = static_cast<uint8_t>(0x20 + i % 95);
    text[2 * i + 1] = static_cast<uint8_t>(i * 7);
  }
}

void BM_RenderTextScreen(benchmark::State& state) {
  platform::PowerOn(platform::MachineConfig{});
  FillScreen();
  platform::TextScreen screen;
  platform::CaptureTextScreen(screen);
  std::vector<uint8_t> picture(static_cast<std::size_t>(screen.width) * screen.height);
  uint64_t frame = 0;
  for (auto _ : state) {
    platform::RenderTextScreen(screen, frame++, picture.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(picture.size()));
}

// INT 10h AH=03h: the call itself and the look at a screen that did not change.
void BM_BiosCallOnAnUnchangedScreen(benchmark::State& state) {
  NullDisplay display;
  platform::AttachDisplay(&display);
  platform::PowerOn(platform::MachineConfig{});
  FillScreen();
  platform::Registers regs;
  for (auto _ : state) {
    regs.ax = 0x0300;
    regs.bx = 0;
    platform::Interrupt(0x10, regs);
    benchmark::DoNotOptimize(regs);
  }
  platform::AttachDisplay(nullptr);
  state.counters["changes"] = static_cast<double>(display.changes);
}

// INT 10h AH=02h to a new place each time: a snapshot handed to the display.
void BM_BiosCallThatChangesTheScreen(benchmark::State& state) {
  NullDisplay display;
  platform::AttachDisplay(&display);
  platform::PowerOn(platform::MachineConfig{});
  FillScreen();
  platform::Registers regs;
  uint8_t column = 0;
  for (auto _ : state) {
    regs.ax = 0x0200;
    regs.bx = 0;
    regs.dx = column++ % 80;
    platform::Interrupt(0x10, regs);
  }
  platform::AttachDisplay(nullptr);
  state.counters["changes/call"] =
      benchmark::Counter(static_cast<double>(display.changes), benchmark::Counter::kAvgIterations);
}

// One write statement of a title line: the stream, text memory, the cursor
// through the BIOS, the break check, the display told once.
void BM_ConsoleWriteLine(benchmark::State& state) {
  NullDisplay display;
  NullText text;
  platform::AttachDisplay(&display);
  platform::AttachText(&text);
  platform::PowerOn(platform::MachineConfig{});
  rt::ResetRuntime();
  for (auto _ : state) {
    rt::GotoXY(1, 5);
    rt::Write("Shaded ellipses in 256 colours, drawn in real time.");
  }
  platform::AttachDisplay(nullptr);
  platform::AttachText(nullptr);
}

BENCHMARK(BM_RenderTextScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BiosCallOnAnUnchangedScreen);
BENCHMARK(BM_BiosCallThatChangesTheScreen);
BENCHMARK(BM_ConsoleWriteLine)->Unit(benchmark::kMicrosecond);

}  // namespace
