// Shared by the console tests: a text device and an audio sink that record
// what reaches them, a fixture that powers the machine on with both attached,
// and readers of the text screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/exit_report.h"
#include "console/services.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/sinks.h"
#include "platform/speaker.h"
#include "platform/vga.h"
#include "platform/virtual_clock.h"
#include "runtime/console.h"
#include "runtime/system.h"
#include "video/video_bios.h"

namespace console_test {

// Standard output as the host would see it. Text chunks keep the attribute in
// force when they were written; clears show in the transcript as markers.
class RecordingText : public platform::TextSink {
 public:
  struct Chunk {
    std::string text;
    int attribute;  // -1: none set yet
  };

  platform::WriteResult Write(std::string_view bytes) override {
    if (failingWrites > 0) {
      --failingWrites;
      ++failedWrites;
      return {false, failCode};
    }
    chunks.push_back({std::string(bytes), attribute});
    transcript += bytes;
    return {};
  }
  void SetAttribute(uint8_t value) override {
    attribute = value;
    ++attributeChanges;
  }
  void MoveCursor(int, int, int, int) override {}
  void ClearLineEnd() override {
    transcript += "{EOL}";
    ++lineClears;
  }
  void ClearScreen() override { transcript += "{CLS}"; }

  // All text, in the attributes it was written in, joined.
  std::string Text() const {
    std::string all;
    for (const Chunk& chunk : chunks) all += chunk.text;
    return all;
  }

  std::vector<Chunk> chunks;
  std::string transcript;
  int attribute = -1;
  int attributeChanges = 0;
  int lineClears = 0;
  int failingWrites = 0;  // the next this many writes fail
  uint8_t failCode = 0;
  int failedWrites = 0;
};

class RecordingAudio : public platform::AudioSink {
 public:
  struct Event {
    uint64_t timeUs;
    platform::SpeakerState state;
  };
  void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override {
    if (state.Sounding() && !sounding_) ++tonesStarted;
    sounding_ = state.Sounding();
    events.push_back({timeUs, state});
  }
  std::vector<Event> events;
  int tonesStarted = 0;

 private:
  bool sounding_ = false;
};

// A machine just powered on, the runtime reset and its console bound, the
// console services filled, every sink of ours attached.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AttachText(&text);
    platform::AttachAudio(&audio);
    platform::AttachClock(&clock);
    platform::PowerOn(platform::MachineConfig{});
    rt::ResetRuntime();
    rt::InitConsole();
    ResetVideoBios();
    ResetConsoleServices();
    ResetErrorHandling();
    InitConsoleServices();
    text.chunks.clear();
    text.transcript.clear();
    text.attributeChanges = 0;
    text.lineClears = 0;
    audio.events.clear();
    audio.tonesStarted = 0;
  }
  void TearDown() override {
    platform::AttachText(nullptr);
    platform::AttachAudio(nullptr);
    platform::AttachClock(nullptr);
  }

  static void PushKeys(std::initializer_list<uint16_t> words) {
    for (uint16_t word : words) platform::TheKeyboard().Push(word);
  }
  uint64_t ElapsedMs(uint64_t sinceUs) { return (clock.NowUs() - sinceUs) / 1000u; }

  // Page 0 of text memory, 1-based as the console counts, 80 columns.
  static uint8_t AttributeAt(int x, int y) {
    return platform::TextMemory()[2 * ((y - 1) * 80 + (x - 1)) + 1];
  }
  static std::string RowText(int y) {
    std::string row;
    for (int x = 1; x <= 80; ++x)
      row += static_cast<char>(platform::TextMemory()[2 * ((y - 1) * 80 + (x - 1))]);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }

  RecordingText text;
  RecordingAudio audio;
  platform::VirtualClock clock;
};

// BIOS words (scan code high, character low) of the keys the tests press.
constexpr uint16_t KeyWord(uint8_t scan, char c) {
  return static_cast<uint16_t>((scan << 8) | static_cast<uint8_t>(c));
}
constexpr uint16_t kKeyI = KeyWord(0x17, 'i'), kKeyShiftI = KeyWord(0x17, 'I');
constexpr uint16_t kKeyR = KeyWord(0x13, 'r'), kKeyShiftR = KeyWord(0x13, 'R');
constexpr uint16_t kKeyB = KeyWord(0x30, 'b'), kKeyShiftB = KeyWord(0x30, 'B');
constexpr uint16_t kKeyF = KeyWord(0x21, 'f'), kKeyShiftF = KeyWord(0x21, 'F');
constexpr uint16_t kKeyX = KeyWord(0x2D, 'x');
constexpr uint16_t kKeyEnter = KeyWord(0x1C, '\r');
constexpr uint16_t kKeyEscape = KeyWord(0x01, '\x1B');
constexpr uint16_t kKeySpace = KeyWord(0x39, ' ');
constexpr uint16_t kKeyPgUp = 0x4900, kKeyInsert = 0x5200, kKeyF8 = 0x4200;

}  // namespace console_test
