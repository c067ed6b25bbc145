// A text device for the runtime's tests: keeps every byte written and every
// attribute, cursor move and clear in order, and can fail writes on demand.
// Also the fixture that powers the machine on with it attached, and readers
// of the text screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "runtime/system.h"

namespace rt_test {

class FakeText : public platform::TextSink {
 public:
  platform::WriteResult Write(std::string_view bytes) override {
    ++writes;
    if (failWrites) return {false, failCode};
    text.append(bytes);
    events.push_back("write:" + std::string(bytes));
    return {};
  }
  void SetAttribute(uint8_t attribute) override {
    attributes.push_back(attribute);
    events.push_back("attr:" + std::to_string(attribute));
  }
  void MoveCursor(int fromColumn, int fromRow, int toColumn, int toRow) override {
    events.push_back("move:" + std::to_string(fromColumn) + "," + std::to_string(fromRow) + "->" +
                     std::to_string(toColumn) + "," + std::to_string(toRow));
  }
  void ClearLineEnd() override { events.push_back("clreol"); }
  void ClearScreen() override { events.push_back("clrscr"); }

  std::string text;
  std::vector<std::string> events;
  std::vector<uint8_t> attributes;
  int writes = 0;
  bool failWrites = false;
  uint8_t failCode = 0;
};

// The machine powered on with a fake text device and its own virtual clock,
// the runtime at its power-on state.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { PowerOn(platform::MachineConfig{}); }
  void TearDown() override { platform::AttachText(nullptr); }

  void PowerOn(const platform::MachineConfig& config) {
    platform::AttachText(&device);
    platform::AttachClock(nullptr);
    platform::PowerOn(config);
    rt::ResetRuntime();
  }

  // Page 0 of text memory, 1-based as the console counts, 80 columns.
  static uint8_t CharAt(int x, int y) { return platform::TextMemory()[2 * ((y - 1) * 80 + (x - 1))]; }
  static uint8_t AttributeAt(int x, int y) {
    return platform::TextMemory()[2 * ((y - 1) * 80 + (x - 1)) + 1];
  }
  static std::string RowText(int y) {
    std::string text;
    for (int x = 1; x <= 80; ++x) text += static_cast<char>(CharAt(x, y));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // The cursor as the BIOS keeps it, 1-based.
  static std::pair<int, int> BiosCursor() {
    const uint16_t position = platform::BiosDataWord(0x50);
    return {(position & 0xFF) + 1, (position >> 8) + 1};
  }

  FakeText device;
};

}  // namespace rt_test
