// Shared by the demo tests: a display that records every finished frame and
// presses keys at given frames, a text device that keeps what is written, and
// a fixture with the machine on and the graphics mode and back buffer ready.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "demo/animation.h"
#include "demo/program.h"
#include "demo/scene.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/sinks.h"
#include "platform/virtual_clock.h"
#include "runtime/console.h"
#include "runtime/system.h"
#include "video/frame_buffer.h"
#include "video/video_bios.h"

namespace demo_test {

constexpr uint16_t kEscWord = 0x011B;
constexpr uint16_t kSpaceWord = 0x3920;
constexpr uint16_t kAWord = 0x1E61;
constexpr uint16_t kBWord = 0x3062;
constexpr uint16_t kPgUpWord = 0x4900;  // extended: reads as 0, then 49h
// An extended key whose scan code reads as ESC's character.
constexpr uint16_t kExtendedScan27Word = 0x1B00;

// Keys typed when frame k has been presented are in the ring for frame k's
// key test; k counts the frames this display has seen, from 1. Frames past
// the safety limit press ESC, so a broken loop ends.
class RecordingDisplay : public platform::DisplaySink {
 public:
  void ModeChanged(uint8_t mode) override {
    modes.push_back(mode);
    modeTimesUs.push_back(platform::NowUs());
  }
  void FrameFinished(const platform::Frame& frame) override {
    ++frames;
    if (onFrame) onFrame(frame);
    if (auto it = keysAtFrame.find(frames); it != keysAtFrame.end()) {
      for (uint16_t word : it->second) platform::TheKeyboard().Push(word);
    }
    if (frames >= safetyLimit) platform::TheKeyboard().Push(kEscWord);
  }

  std::map<int, std::vector<uint16_t>> keysAtFrame;
  std::function<void(const platform::Frame&)> onFrame;
  std::vector<uint8_t> modes;
  std::vector<uint64_t> modeTimesUs;  // the machine's clock at each mode set
  int frames = 0;
  int safetyLimit = 200;
};

class RecordingText : public platform::TextSink {
 public:
  platform::WriteResult Write(std::string_view bytes) override {
    writes.emplace_back(bytes);
    writeTimesUs.push_back(platform::NowUs());
    text += bytes;
    return {};
  }
  void SetAttribute(uint8_t) override {}
  void MoveCursor(int, int, int, int) override {}
  void ClearLineEnd() override { text += "{EOL}"; }
  void ClearScreen() override { text += "{CLS}"; }

  std::vector<std::string> writes;  // one a DOS write
  std::vector<uint64_t> writeTimesUs;
  std::string text;
};

// The machine on, the runtime and its console fresh, the program's state as
// at load time; the sinks attached.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AttachDisplay(&display);
    platform::AttachText(&text);
    platform::AttachClock(&clock);
    platform::PowerOn(platform::MachineConfig{});
    rt::ResetRuntime();
    rt::InitConsole();
    ResetProgram();
  }
  void TearDown() override {
    platform::AttachDisplay(nullptr);
    platform::AttachText(nullptr);
    platform::AttachClock(nullptr);
  }

  RecordingDisplay display;
  RecordingText text;
  platform::VirtualClock clock;
};

// Ready for the loop as the main sequence leaves it: graphics mode, drawing
// into a cleared back buffer.
class LoopTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    InitVideoBios();
    InitFrameBuffer();
    EnterGraphics();
    SelectBackBuffer(true);
    ClearTarget();
  }
};

}  // namespace demo_test
