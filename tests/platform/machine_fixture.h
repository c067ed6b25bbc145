// Shared by the machine's tests: a machine just powered on with nothing
// attached, and a small INT 10h caller. Each test attaches what it needs.
#pragma once

#include <gtest/gtest.h>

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
};

}  // namespace platform_test
