// Tests of DOS memory through INT 21h: the largest free block a failing
// request names (the configured heap, in whole paragraphs, within
// conventional memory), allocation first fit from the bottom of the free
// area, freeing, and power-on forgetting every block.
#include <gtest/gtest.h>

#include <cstdint>

#include "machine_fixture.h"
#include "platform/machine.h"
#include "platform/registers.h"

namespace {

using platform::Registers;

constexpr uint16_t kCarry = 0x0001;
constexpr uint16_t kTop = 0xA000;  // the first paragraph past conventional memory

class DosMemoryTest : public platform_test::MachineTest {
 protected:
  static void PowerOnWithHeap(uint32_t bytes) {
    platform::MachineConfig config;
    config.heapBytes = bytes;
    platform::PowerOn(config);
  }
  static Registers Allocate(uint16_t paragraphs) { return Call(0x21, 0x4800, paragraphs); }
  static Registers Free(uint16_t segment) {
    Registers regs;
    regs.ax = 0x4900;
    regs.es = segment;
    platform::Interrupt(0x21, regs);
    return regs;
  }
  // What a failing request for all of memory names as free.
  static uint16_t Largest() {
    const Registers regs = Allocate(0xFFFF);
    EXPECT_TRUE(regs.flags & kCarry);
    EXPECT_EQ(regs.ax, 8) << "insufficient memory";
    return regs.bx;
  }
};

TEST_F(DosMemoryTest, LargestFreeBlockIsTheConfiguredHeapInWholeParagraphs) {
  const struct {
    uint32_t heapBytes;
    uint16_t paragraphs;
  } cases[] = {
      {512u * 1024u, 0x8000},
      {65280, 4080},
      {65279, 4079},
      {15, 0},
      {0, 0},
      // Above what lies between the program and video memory: all of that.
      {576u * 1024u, 0x9000},
      {577u * 1024u, 0x9000},
      {1024u * 1024u * 1024u, 0x9000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heapBytes << " bytes");
    PowerOnWithHeap(c.heapBytes);
    EXPECT_EQ(Largest(), c.paragraphs);
  }
}

TEST_F(DosMemoryTest, BlocksComeFirstFitUpToTheTopOfMemory) {
  PowerOnWithHeap(0x300 * 16);
  const Registers a = Allocate(0x100);
  EXPECT_FALSE(a.flags & kCarry);
  EXPECT_EQ(a.ax, kTop - 0x300);
  const Registers b = Allocate(0x180);
  EXPECT_EQ(b.ax, kTop - 0x200);
  EXPECT_EQ(Largest(), 0x80);
  const Registers rest = Allocate(0x80);  // the last paragraph can be had
  EXPECT_FALSE(rest.flags & kCarry);
  EXPECT_EQ(rest.ax, kTop - 0x80);
  EXPECT_EQ(Largest(), 0);
}

TEST_F(DosMemoryTest, ARequestThatDoesNotFitTakesNothing) {
  PowerOnWithHeap(0x100 * 16);
  Registers tooMuch = Allocate(0x101);
  EXPECT_TRUE(tooMuch.flags & kCarry);
  EXPECT_EQ(tooMuch.ax, 8);
  EXPECT_EQ(tooMuch.bx, 0x100);
  EXPECT_EQ(Allocate(0x100).ax, kTop - 0x100);
}

TEST_F(DosMemoryTest, FreedBlocksCanBeHadAgainAndOnlyBlocksCanBeFreed) {
  PowerOnWithHeap(0x300 * 16);
  const uint16_t a = Allocate(0x100).ax;
  const uint16_t b = Allocate(0x100).ax;
  Allocate(0x100);
  EXPECT_FALSE(Free(a).flags & kCarry);
  EXPECT_EQ(Largest(), 0x100);
  const Registers twice = Free(a);
  EXPECT_TRUE(twice.flags & kCarry);
  EXPECT_EQ(twice.ax, 9) << "invalid memory block address";
  EXPECT_TRUE(Free(static_cast<uint16_t>(b + 1)).flags & kCarry);
  EXPECT_FALSE(Free(b).flags & kCarry);
  EXPECT_EQ(Largest(), 0x200) << "neighbouring free runs make one";
  EXPECT_EQ(Allocate(0x180).ax, a);
}

TEST_F(DosMemoryTest, PowerOnForgetsEveryBlock) {
  PowerOnWithHeap(0x100 * 16);
  Allocate(0x100);
  PowerOnWithHeap(0x100 * 16);
  EXPECT_EQ(Largest(), 0x100);
}

TEST_F(DosMemoryTest, OtherFunctionsLeaveTheRegistersAlone) {
  const Registers regs = Call(0x21, 0x3000, 0x1234);
  EXPECT_EQ(regs.ax, 0x3000);
  EXPECT_EQ(regs.bx, 0x1234);
  EXPECT_EQ(regs.flags, 0);
}

}  // namespace
