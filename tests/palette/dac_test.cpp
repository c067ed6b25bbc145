// Tests of the DAC routines against the machine's VGA: the 6-bit values the
// registers receive, the single index write before a run, and reading back.
#include "palette/dac.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/machine.h"
#include "platform/vga.h"

namespace {

constexpr uint16_t kWriteIndex = 0x3C8;
constexpr uint16_t kData = 0x3C9;

class DacTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::PowerOn(platform::MachineConfig{});
    // A known pattern in every register, so that untouched entries show.
    platform::PortOut(kWriteIndex, 0);
    for (int i = 0; i < 768; ++i) platform::PortOut(kData, static_cast<uint8_t>(i % 61 + 1));
  }
  static const uint8_t* Dac() { return platform::TheVga().Dac(); }
  static uint8_t Register(int entry, int component) { return Dac()[entry * 3 + component]; }
  // Where the DAC's write cursor stands: the next data write lands there.
  static void ProbeNextWrite() {
    for (int k = 0; k < 3; ++k) platform::PortOut(kData, 0x2A);
  }
};

TEST_F(DacTest, WriteAllSendsEveryComponentShiftedRightByTwo) {
  PaletteTable table;
  for (int i = 0; i < 256; ++i) {
    table[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i ^ 0x5A)};
  }
  DacWriteAll(table);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Register(i, 0), i >> 2);
    EXPECT_EQ(Register(i, 1), (255 - i) >> 2);
    EXPECT_EQ(Register(i, 2), (i ^ 0x5A) >> 2);
  }
}

TEST_F(DacTest, WriteAllOfFullWhiteFillsEveryRegisterWith63AndEndsAfterEntry255) {
  PaletteTable white;
  for (RgbColour& c : white) c = {255, 255, 255};
  DacWriteAll(white);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(Dac()[i], 63) << "register byte " << i;
  // Exactly 768 data writes after the index: the cursor wrapped to entry 0.
  ProbeNextWrite();
  EXPECT_EQ(Register(0, 0), 0x2A);
  EXPECT_EQ(Register(1, 0), 63);
}

TEST_F(DacTest, SetEntryTouchesOneEntryOnly) {
  DacSetEntry(255, 255, 0, 127);
  EXPECT_EQ(Register(255, 0), 63);
  EXPECT_EQ(Register(255, 1), 0);
  EXPECT_EQ(Register(255, 2), 31);
  for (int i = 0; i < 255 * 3; ++i) ASSERT_EQ(Dac()[i], i % 61 + 1) << "register byte " << i;
  // Three data writes and no more: the cursor stands after entry 255.
  ProbeNextWrite();
  EXPECT_EQ(Register(0, 0), 0x2A);
}

TEST_F(DacTest, SetEntryWritesMidTable) {
  DacSetEntry(17, 3, 4, 252);
  EXPECT_EQ(Register(17, 0), 0);
  EXPECT_EQ(Register(17, 1), 1);
  EXPECT_EQ(Register(17, 2), 63);
  EXPECT_EQ(Register(16, 2), (16 * 3 + 2) % 61 + 1);
  EXPECT_EQ(Register(18, 0), (18 * 3) % 61 + 1);
}

TEST_F(DacTest, ReadAllReturnsRegistersTimesFour) {
  PaletteTable table;
  for (RgbColour& c : table) c = {1, 1, 1};
  DacReadAll(table);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].red, Register(i, 0) * 4);
    EXPECT_EQ(table[i].green, Register(i, 1) * 4);
    EXPECT_EQ(table[i].blue, Register(i, 2) * 4);
  }
}

TEST_F(DacTest, WriteThenReadRoundsEveryComponentDownToAMultipleOfFour) {
  PaletteTable written;
  for (int i = 0; i < 256; ++i) {
    written[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
  }
  DacWriteAll(written);
  PaletteTable read;
  DacReadAll(read);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].red, written[i].red & 0xFC);
    EXPECT_EQ(read[i].green, written[i].green & 0xFC);
    EXPECT_EQ(read[i].blue, written[i].blue & 0xFC);
  }
  EXPECT_EQ(read[255].red, 252);
}

}  // namespace
