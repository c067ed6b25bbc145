// Tests of the adapter detection: which answers of INT 10h AX=1A00h count as
// a VGA, and what the one BIOS call is asked with.
#include "palette/adapter.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/machine.h"
#include "platform/registers.h"
#include "runtime/system.h"

namespace {

// The answer the stand-in video BIOS gives, and what it was asked.
platform::Registers answer;
platform::Registers asked;
int calls = 0;

void FakeVideoBios(platform::Registers& regs) {
  asked = regs;
  ++calls;
  regs.ax = answer.ax;
  regs.bx = answer.bx;
}

class AdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::PowerOn(platform::MachineConfig{});
    rt::ResetRuntime();
    ResetAdapterDetection();
    calls = 0;
  }
  static void UseFakeBios(uint8_t al, uint8_t bl, uint8_t bh) {
    answer.ax = platform::Word(0x1A, al);  // AH as a caller might leave it
    answer.bx = platform::Word(bh, bl);
    platform::SetVector(0x10, FakeVideoBios);
  }
};

struct DisplayCase {
  const char* what;
  uint8_t al, bl, bh;
  bool vga;
};

TEST_F(AdapterTest, OnlyAVgaAsTheActiveDisplayCounts) {
  const DisplayCase cases[] = {
      {"VGA, colour display", 0x1A, 0x08, 0x00, true},
      {"VGA, monochrome display", 0x1A, 0x07, 0x00, true},
      {"VGA with a second adapter", 0x1A, 0x08, 0x04, true},
      {"EGA, colour", 0x1A, 0x04, 0x00, false},
      {"EGA, monochrome", 0x1A, 0x05, 0x00, false},
      {"MCGA, digital colour", 0x1A, 0x0A, 0x00, false},
      {"MCGA, monochrome", 0x1A, 0x0B, 0x00, false},
      {"MCGA, colour", 0x1A, 0x0C, 0x00, false},
      {"VGA only as the alternate display", 0x1A, 0x02, 0x08, false},
      {"no display", 0x1A, 0x00, 0x00, false},
      {"function unsupported, BL left at 08h", 0x00, 0x08, 0x00, false},
      {"function unsupported, AL 12h", 0x12, 0x08, 0x00, false},
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.what);
    UseFakeBios(c.al, c.bl, c.bh);
    VgaPresent = !c.vga;
    InitAdapterDetection();
    EXPECT_EQ(VgaPresent, c.vga);
  }
}

TEST_F(AdapterTest, AsksOnceWithAx1A00AndEveryOtherRegisterZero) {
  UseFakeBios(0x1A, 0x08, 0x00);
  InitAdapterDetection();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(asked.ax, 0x1A00);
  EXPECT_EQ(asked.bx, 0);
  EXPECT_EQ(asked.cx, 0);
  EXPECT_EQ(asked.dx, 0);
  EXPECT_EQ(asked.bp, 0);
  EXPECT_EQ(asked.si, 0);
  EXPECT_EQ(asked.di, 0);
  EXPECT_EQ(asked.ds, 0);
  EXPECT_EQ(asked.es, 0);
}

TEST_F(AdapterTest, InitialisationStartsFromAClearRecordAfterAnEarlierAnswer) {
  // A first call leaves BX = 0808h in the module's record; initialising
  // again must not send it.
  UseFakeBios(0x1A, 0x08, 0x08);
  InitAdapterDetection();
  InitAdapterDetection();
  EXPECT_EQ(asked.bx, 0);
}

TEST_F(AdapterTest, TheMachinesBiosReportsItsConfiguredAdapter) {
  struct {
    platform::Adapter adapter;
    bool vga;
  } const cases[] = {{platform::Adapter::kVga, true},
                     {platform::Adapter::kEga, false},
                     {platform::Adapter::kMcga, false},
                     {platform::Adapter::kNone, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    platform::MachineConfig config;
    config.adapter = c.adapter;
    platform::PowerOn(config);
    InitAdapterDetection();
    EXPECT_EQ(VgaPresent, c.vga);
  }
}

}  // namespace
