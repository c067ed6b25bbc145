// Shared by the machine's tests: a machine just powered on with nothing
// attached, a small INT 10h caller and readers of the text screen. Each test
// attaches what it needs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"
#include "platform/registers.h"

namespace platform_test {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DetachAll();
    platform::PowerOn(platform::MachineConfig{});
  }
  void TearDown() override { DetachAll(); }

  static void DetachAll() {
    platform::AttachDisplay(nullptr);
    platform::AttachKeyboard(nullptr);
    platform::AttachClock(nullptr);
    platform::AttachAudio(nullptr);
    platform::AttachText(nullptr);
  }

  static platform::Registers Call(uint8_t n, uint16_t ax, uint16_t bx = 0) {
    platform::Registers regs;
    regs.ax = ax;
    regs.bx = bx;
    platform::Interrupt(n, regs);
    return regs;
  }
  static platform::Registers Video(uint16_t ax, uint16_t bx = 0) { return Call(0x10, ax, bx); }
  static platform::Registers Video(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    platform::Registers regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    platform::Interrupt(0x10, regs);
    return regs;
  }

  // Page 0 of text memory, 0-based rows and columns of an 80-column screen.
  static uint8_t CharAt(int row, int column, int columns = 80) {
    return platform::TextMemory()[2 * (row * columns + column)];
  }
  static uint8_t AttributeAt(int row, int column, int columns = 80) {
    return platform::TextMemory()[2 * (row * columns + column) + 1];
  }
  // A row's characters without the blanks at its end.
  static std::string RowText(int row, int columns = 80) {
    std::string text;
    for (int c = 0; c < columns; ++c) text += static_cast<char>(CharAt(row, c, columns));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

}  // namespace platform_test
