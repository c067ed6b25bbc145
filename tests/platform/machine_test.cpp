// Tests of the machine as a whole: power-on, attached sinks, the frame
// handed to the display, the clock, the data area and unanswered ports.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine_fixture.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/sinks.h"
#include "platform/vga.h"
#include "platform/virtual_clock.h"

namespace {

// Copies a few values out of each frame as it arrives, so that later writes to video memory or the
// palette cannot change what a test compares.
class RecordingDisplay : public platform::DisplaySink {
 public:
  struct Seen {
    uint64_t number, timeUs;
    uint8_t firstPixel, lastPixel, dacRedOf255;
  };
  void ModeChanged(uint8_t mode) override { modes.push_back(mode); }
  void FrameFinished(const platform::Frame& f) override {
    // The palette holds three bytes a colour with red first, so the red of colour 255 is at 255 *
    // 3 = 765.
    frames.push_back({f.number, f.timeUs, f.pixels[0], f.pixels[platform::kScreenBytes - 1], f.dac[255 * 3]});
  }
  std::vector<uint8_t> modes;
  std::vector<Seen> frames;
};

using MachineTest = platform_test::MachineTest;

TEST_F(MachineTest, FramesAreNumberedFrom1WithTheirTimePixelsAndColours) {
  RecordingDisplay display;
  platform::VirtualClock clock;
  platform::AttachDisplay(&display);
  platform::AttachClock(&clock);
  // Presented before anything is written or the clock moves, which gives frame 1 at time 0 to
  // compare with.
  platform::PresentFrame();
  clock.Advance(14268);
  platform::VideoMemory()[0] = 7;
  platform::VideoMemory()[platform::kScreenBytes - 1] = 9;
  // The index port chooses the colour and the data port then takes red, green and blue in turn.
  // One data write therefore sets only the red of colour 255; 63 is the largest value of a 6-bit
  // DAC component.
  platform::PortOut(platform::Vga::kDacWriteIndex, 255);
  platform::PortOut(platform::Vga::kDacData, 63);
  platform::PresentFrame();
  // An ASSERT, since the lines below index the vector.
  ASSERT_EQ(display.frames.size(), 2u);
  EXPECT_EQ(display.frames[0].number, 1u);
  EXPECT_EQ(display.frames[0].timeUs, 0u);
  EXPECT_EQ(display.frames[1].number, 2u);
  EXPECT_EQ(display.frames[1].timeUs, 14268u);
  EXPECT_EQ(display.frames[1].firstPixel, 7);
  EXPECT_EQ(display.frames[1].lastPixel, 9);
  EXPECT_EQ(display.frames[1].dacRedOf255, 63);
}

TEST_F(MachineTest, PowerOnRestartsTheFrameCountAndKeepsTheSinks) {
  RecordingDisplay display;
  platform::AttachDisplay(&display);
  platform::PresentFrame();
  platform::PresentFrame();
  platform::PowerOn(platform::MachineConfig{});
  platform::PresentFrame();
  ASSERT_EQ(display.frames.size(), 3u);
  // The third frame reaches the same display but is number 1 again: power-on resets the count and
  // leaves the sink attached.
  EXPECT_EQ(display.frames[2].number, 1u);
  platform::Registers regs;
  regs.ax = 0x0013;
  platform::Interrupt(0x10, regs);
  // Exactly one entry means that the power-on with the display attached reported no mode change of
  // its own; only the mode set through INT 10h did.
  EXPECT_EQ(display.modes, std::vector<uint8_t>{0x13});
}

TEST_F(MachineTest, FramesCountWithoutADisplay) {
  platform::PresentFrame();
  RecordingDisplay display;
  platform::AttachDisplay(&display);
  platform::PresentFrame();
  ASSERT_EQ(display.frames.size(), 1u);
  // The count belongs to the machine, not to the display, so the unseen first frame still used up
  // number 1.
  EXPECT_EQ(display.frames[0].number, 2u);
}

TEST_F(MachineTest, BuiltInClockMovesOnlyWhenSleptOnAndRestartsAtPowerOn) {
  EXPECT_EQ(platform::NowUs(), 0u);
  // The sleep returns after moving the built-in time forward by 3000 * 1000 microseconds, and
  // nothing else moves it.
  platform::SleepMs(3000);
  EXPECT_EQ(platform::NowMs(), 3000u);
  EXPECT_EQ(platform::NowUs(), 3000000u);
  platform::PowerOn(platform::MachineConfig{});
  EXPECT_EQ(platform::NowUs(), 0u);
}

TEST_F(MachineTest, AttachedClockIsTheMachinesTime) {
  platform::VirtualClock clock;
  clock.Advance(2500);
  platform::AttachClock(&clock);
  EXPECT_EQ(platform::NowUs(), 2500u);
  // Milliseconds are rounded down: 2500 us is 2 ms.
  EXPECT_EQ(platform::NowMs(), 2u);
  platform::SleepMs(100);
  // A sleep advances the attached clock itself: 2500 + 100 * 1000 = 102500.
  EXPECT_EQ(clock.NowUs(), 102500u);
  platform::PowerOn(platform::MachineConfig{});
  EXPECT_EQ(platform::NowUs(), 102500u);  // the host's clock is not the machine's to reset
}

TEST_F(MachineTest, ConfigIsTheOnePoweredOnWith) {
  platform::MachineConfig config;
  config.heapBytes = 4096;
  config.hasFpu = false;
  config.adapter = platform::Adapter::kEga;
  // The fixture has already powered on with a default configuration, so this second power-on has
  // to replace it.
  platform::PowerOn(config);
  EXPECT_EQ(platform::Config().heapBytes, 4096u);
  EXPECT_FALSE(platform::Config().hasFpu);
  EXPECT_EQ(platform::Config().adapter, platform::Adapter::kEga);
}

TEST_F(MachineTest, PowerOnClearsVideoMemoryAndTheDataArea) {
  // The last byte of the 64 KB, so a clear that stops at the visible screen would fail.
  platform::VideoMemory()[65535] = 1;
  platform::SetBiosDataByte(0x17, 0x40);
  platform::PowerOn(platform::MachineConfig{});
  EXPECT_EQ(platform::VideoMemory()[65535], 0);
  EXPECT_EQ(platform::BiosDataByte(0x17), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(platform::VideoMemory()) % 16, 0u);
}

TEST_F(MachineTest, DataAreaWordsAreLittleEndianAndOutsideOffsetsAreInert) {
  platform::SetBiosDataByte(0x4A, 0x50);
  platform::SetBiosDataByte(0x4B, 0x01);
  // The low byte comes from the given offset and the high byte from the next: 50h and 01h make
  // 0150h.
  EXPECT_EQ(platform::BiosDataWord(0x4A), 0x0150);
  // The area covers offsets 00h to FFh. A write beyond it is dropped and a read there gives 0.
  platform::SetBiosDataByte(0x100, 0xAA);
  EXPECT_EQ(platform::BiosDataByte(0x100), 0);
  EXPECT_EQ(platform::BiosDataWord(0xFFFF), 0);
  platform::SetBiosDataByte(0xFF, 0x12);
  // The word straddles the end: its low byte is the last one inside, its high byte lies outside
  // and counts as 0.
  EXPECT_EQ(platform::BiosDataWord(0xFF), 0x0012);
}

TEST_F(MachineTest, PortsNobodyAnswersReadAsOpenBus) {
  // 3B4h-3BAh: the monochrome CRT controller, which a colour mode does not answer at.
  for (uint16_t port : {uint16_t{0x60}, uint16_t{0x3B4}, uint16_t{0x3B5}, uint16_t{0x3BA}, uint16_t{0x43},
                        uint16_t{0xFFFF}}) {
    // Writing first shows that the value is not kept: the read gives FFh, not 12h.
    platform::PortOut(port, 0x12);
    EXPECT_EQ(platform::PortIn(port), 0xFF) << std::hex << port;
  }
}

}  // namespace
