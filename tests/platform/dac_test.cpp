// Tests of the DAC's three ports: index cycling, wrap-around, the 6-bit
// registers and the read index that runs apart from the write index.
#include <gtest/gtest.h>

#include <cstdint>

#include "machine_fixture.h"
#include "platform/machine.h"
#include "platform/sinks.h"
#include "platform/vga.h"

namespace {

using platform::PortIn;
using platform::PortOut;
using platform::Vga;

class DacTest : public platform_test::MachineTest {
 protected:
  static const uint8_t* Dac() { return platform::TheVga().Dac(); }
};

TEST_F(DacTest, DataPortCyclesRedGreenBlueAndWrapsFrom255To0) {
  PortOut(Vga::kDacWriteIndex, 254);
  for (uint8_t v = 1; v <= 9; ++v) PortOut(Vga::kDacData, v);
  EXPECT_EQ(Dac()[254 * 3 + 0], 1);
  EXPECT_EQ(Dac()[254 * 3 + 2], 3);
  EXPECT_EQ(Dac()[255 * 3 + 0], 4);
  EXPECT_EQ(Dac()[255 * 3 + 2], 6);
  EXPECT_EQ(Dac()[0], 7);
  EXPECT_EQ(Dac()[1], 8);
  EXPECT_EQ(Dac()[2], 9);
  EXPECT_EQ(PortIn(Vga::kDacWriteIndex), 1);
}

TEST_F(DacTest, WritingTheIndexRestartsAtRed) {
  const uint8_t green20 = Dac()[20 * 3 + 1];
  PortOut(Vga::kDacWriteIndex, 10);
  PortOut(Vga::kDacData, 5);  // red of 10 only
  PortOut(Vga::kDacWriteIndex, 20);
  PortOut(Vga::kDacData, 6);
  EXPECT_EQ(Dac()[10 * 3], 5);
  EXPECT_EQ(Dac()[20 * 3], 6);
  EXPECT_EQ(Dac()[20 * 3 + 1], green20);
}

TEST_F(DacTest, KeepsTheLowSixBitsOfEveryValue) {
  for (int v = 0; v < 256; ++v) {
    PortOut(Vga::kDacWriteIndex, 7);
    PortOut(Vga::kDacData, static_cast<uint8_t>(v));
    PortOut(Vga::kDacReadIndex, 7);
    EXPECT_EQ(PortIn(Vga::kDacData), v & 63) << v;
  }
}

TEST_F(DacTest, ShowsEverySixBitValueAsEightBitsFullScale) {
  for (uint8_t v = 0; v < 64; ++v) {
    const uint8_t shown = platform::DacTo8(v);
    EXPECT_EQ(shown >> 2, v);
    EXPECT_EQ(shown & 3, v >> 4);  // the low bits repeat the top ones: 63 is 255
  }
}

TEST_F(DacTest, ReadIndexRunsApartFromTheWriteIndex) {
  PortOut(Vga::kDacWriteIndex, 255);
  for (uint8_t v : {uint8_t{11}, uint8_t{12}, uint8_t{13}, uint8_t{21}, uint8_t{22}, uint8_t{23}})
    PortOut(Vga::kDacData, v);
  PortOut(Vga::kDacReadIndex, 255);
  EXPECT_EQ(PortIn(Vga::kDacData), 11);
  PortOut(Vga::kDacWriteIndex, 100);  // a new write index leaves the read position alone
  EXPECT_EQ(PortIn(Vga::kDacData), 12);
  EXPECT_EQ(PortIn(Vga::kDacData), 13);
  EXPECT_EQ(PortIn(Vga::kDacData), 21);  // entry 0, after the wrap
  EXPECT_EQ(PortIn(Vga::kDacData), 22);
  EXPECT_EQ(PortIn(Vga::kDacData), 23);
}

TEST_F(DacTest, StatePortTellsWhichIndexWasSetLast) {
  PortOut(Vga::kDacReadIndex, 3);
  EXPECT_EQ(PortIn(Vga::kDacReadIndex), 0x03);
  PortOut(Vga::kDacWriteIndex, 3);
  EXPECT_EQ(PortIn(Vga::kDacReadIndex), 0x00);
}

}  // namespace
