// Tests of what the BIOS reports of the machine: the equipment word (INT 11h),
// the memory size (INT 12h) and the text screen's size in the data area, each
// as the configuration powered on with, and read back from the data area.
#include <gtest/gtest.h>

#include <cstdint>

#include "machine_fixture.h"
#include "platform/machine.h"

namespace {

using platform_test::MachineTest;

class BiosEquipmentTest : public MachineTest {};

TEST_F(BiosEquipmentTest, EquipmentWordHasTheCoprocessorBitAsConfigured) {
  for (const bool fpu : {true, false}) {
    SCOPED_TRACE(fpu ? "with a coprocessor" : "without");
    platform::MachineConfig config;
    config.hasFpu = fpu;
    platform::PowerOn(config);
    const uint16_t word = Call(0x11, 0xFFFF).ax;
    EXPECT_EQ((word & 0x0002) != 0, fpu);
    EXPECT_EQ(word & 0x0030, 0x0020) << "starts in 80-column colour text";
    EXPECT_EQ(platform::BiosDataWord(0x10), word);
  }
}

TEST_F(BiosEquipmentTest, MemorySizeIsConventionalMemoryInKib) {
  EXPECT_EQ(Call(0x12, 0).ax, 640);
  EXPECT_EQ(platform::BiosDataWord(0x13), 640);
}

TEST_F(BiosEquipmentTest, ReportsAreReadFromTheDataAreaAsItStands) {
  platform::SetBiosDataByte(0x10, 0x20);  // a program that clears the coprocessor bit
  platform::SetBiosDataByte(0x13, 0x00);  // and takes the top 128 KiB for itself
  platform::SetBiosDataByte(0x14, 0x02);
  EXPECT_EQ(Call(0x11, 0).ax, 0x0020);
  EXPECT_EQ(Call(0x12, 0).ax, 512);
}

}  // namespace
