// Tests of the keyboard ring and INT 16h: reads and status, the host's source
// polled and waited on, the break word and flag, and the old services' view
// of the enhanced keyboard's keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "machine_fixture.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/sinks.h"

namespace {

using platform::Keyboard;
using platform::TheKeyboard;

// In the CPU's flags register the zero flag is bit 6. INT 16h status answers through it: set when
// no key waits, clear when AX holds one.
constexpr uint16_t kZeroFlag = 0x0040;

// Keys the host has: Poll hands over what is "typed now", Wait the rest one
// by one, and reports false when nothing is left.
class ScriptedSource : public platform::KeyboardSource {
 public:
  // Clearing the list after the pushes makes each word arrive once, so later polls add nothing
  // until a test fills it again. The result of Push is ignored: words that find the ring full are
  // lost.
  void Poll(Keyboard& keyboard) override {
    ++polls;
    for (uint16_t word : typedNow) keyboard.Push(word);
    typedNow.clear();
  }
  // One call delivers one key, so the number of waits tells how many reads the ring could not meet
  // by itself. A false return means no key will ever come, which the keyboard has to turn into a
  // break instead of blocking.
  bool Wait(Keyboard& keyboard) override {
    ++waits;
    if (later.empty()) return false;
    keyboard.Push(later.front());
    later.pop_front();
    return true;
  }
  std::vector<uint16_t> typedNow;
  std::deque<uint16_t> later;
  int polls = 0, waits = 0;
};

class KeyboardTest : public platform_test::MachineTest {
 protected:
  // The base SetUp detaches every sink, so the source has to be attached after it. In the other
  // order the tests would run without a source.
  void SetUp() override {
    MachineTest::SetUp();
    platform::AttachKeyboard(&source);
  }
  // The service number travels in AH: 0x10 becomes AX = 1000h. The key comes back in AX, scan code
  // in the high byte and character in the low one.
  static uint16_t Read(uint8_t ah = 0x00) { return Call(0x16, static_cast<uint16_t>(ah << 8)).ax; }
  static platform::Registers Status(uint8_t ah = 0x01) { return Call(0x16, static_cast<uint16_t>(ah << 8)); }
  // Bit 7 of data area byte 71h is the break flag. Reading it here rather than through Keyboard
  // checks what a program looking at the data area would see.
  static bool BdaBreakFlag() { return (platform::BiosDataByte(0x71) & 0x80) != 0; }

  ScriptedSource source;
};

TEST_F(KeyboardTest, RingHoldsFifteenKeysAndDropsTheNext) {
  Keyboard& keyboard = TheKeyboard();
  for (uint16_t i = 0; i < Keyboard::kRingSize; ++i)
    EXPECT_TRUE(keyboard.Push(static_cast<uint16_t>(0x1E61 + i)));
  // The push that finds the ring full is refused and overwrites nothing: the reads below still
  // give the earlier words, oldest first.
  EXPECT_FALSE(keyboard.Push(0x011B));
  EXPECT_EQ(keyboard.Count(), Keyboard::kRingSize);
  for (uint16_t i = 0; i < Keyboard::kRingSize; ++i) EXPECT_EQ(Read(), 0x1E61 + i);
}

TEST_F(KeyboardTest, ReadTakesPolledKeysInOrderBeforeWaiting) {
  source.typedNow = {0x1E61, 0x011B};
  source.later = {0x1C0D};
  EXPECT_EQ(Read(), 0x1E61);
  EXPECT_EQ(Read(), 0x011B);
  EXPECT_EQ(source.waits, 0);
  EXPECT_EQ(Read(), 0x1C0D);
  EXPECT_EQ(source.waits, 1);
  // Every read polls once, even the second, which already had a key in the ring. Only the third
  // finds the ring empty after its poll and goes on to Wait.
  EXPECT_EQ(source.polls, 3);
}

TEST_F(KeyboardTest, StatusShowsTheNextKeyWithoutTakingIt) {
  platform::Registers empty = Status();
  EXPECT_NE(empty.flags & kZeroFlag, 0);
  EXPECT_EQ(source.waits, 0);  // a status never waits

  source.typedNow = {0x3920};
  platform::Registers regs;
  regs.ax = 0x0100;
  // The registers are filled by hand because Call gives no way to preset the flags. Zero and carry
  // both start set; finding a key must clear bit 6 alone, so 0041h becomes 0001h.
  regs.flags = kZeroFlag | 0x0001;
  platform::Interrupt(0x16, regs);
  EXPECT_EQ(regs.flags, 0x0001);  // only the zero flag changes
  EXPECT_EQ(regs.ax, 0x3920);
  EXPECT_EQ(TheKeyboard().Count(), 1u);
  EXPECT_EQ(Read(), 0x3920);
}

TEST_F(KeyboardTest, NoKeyEverComingReadsAsABreak) {
  // Wait returns false here, so the read gives the break word 0000h and raises the flag.
  EXPECT_EQ(Read(), 0x0000);
  EXPECT_TRUE(BdaBreakFlag());
  EXPECT_TRUE(TheKeyboard().BreakFlag());
  EXPECT_EQ(source.waits, 1);
}

TEST_F(KeyboardTest, WithoutASourceAnEmptyRingReadsAsABreak) {
  platform::AttachKeyboard(nullptr);
  EXPECT_EQ(Read(), 0x0000);
  EXPECT_TRUE(BdaBreakFlag());
}

TEST_F(KeyboardTest, BreakPutsZeroInTheRingAndRaisesTheDataAreaFlag) {
  // Bit 0 is set beforehand to show that a break changes bit 7 alone: 01h becomes 81h.
  platform::SetBiosDataByte(0x71, 0x01);
  TheKeyboard().Push(0x1E61);
  TheKeyboard().PressBreak();
  EXPECT_EQ(platform::BiosDataByte(0x71), 0x81);
  // The break word queues behind keys typed earlier; it neither overtakes nor discards them.
  EXPECT_EQ(Read(), 0x1E61);
  EXPECT_EQ(Read(), 0x0000);

  // The runtime clears the flag through the data area; the keyboard sees it.
  platform::SetBiosDataByte(0x71, 0x01);
  EXPECT_FALSE(TheKeyboard().BreakFlag());
  TheKeyboard().PressBreak();
  // Clearing lowers bit 7 and keeps the rest, 81h back to 01h.
  TheKeyboard().ClearBreakFlag();
  EXPECT_EQ(platform::BiosDataByte(0x71), 0x01);
}

TEST_F(KeyboardTest, BreakOnAFullRingStillRaisesTheFlag) {
  for (uint16_t i = 0; i < Keyboard::kRingSize; ++i) TheKeyboard().Push(0x1E61);
  TheKeyboard().PressBreak();
  EXPECT_TRUE(BdaBreakFlag());
  // The zero word found no room, so the flag is the only trace of this break.
  EXPECT_EQ(TheKeyboard().Count(), Keyboard::kRingSize);
}

TEST_F(KeyboardTest, PowerOnEmptiesTheRingAndLowersTheFlag) {
  TheKeyboard().Push(0x1E61);
  TheKeyboard().PressBreak();
  platform::PowerOn(platform::MachineConfig{});
  EXPECT_TRUE(TheKeyboard().Empty());
  EXPECT_FALSE(TheKeyboard().BreakFlag());
  EXPECT_FALSE(BdaBreakFlag());
}

TEST_F(KeyboardTest, OldServicesSeeTheEnhancedKeysAsThe84KeyBoardHadThem) {
  struct Case {
    uint16_t typed, oldWord, newWord;
  };
  const Case cases[] = {
      {0x48E0, 0x4800, 0x48E0},  // grey Up
      {0x49E0, 0x4900, 0x49E0},  // grey PgUp
      {0x84E0, 0x8400, 0x84E0},  // Ctrl-grey PgUp
      {0xE00D, 0x1C0D, 0xE00D},  // keypad Enter
      {0xE02F, 0x352F, 0xE02F},  // keypad /
      {0x4800, 0x4800, 0x4800},  // keypad Up
      {0x3B00, 0x3B00, 0x3B00},  // F1
      {0x0000, 0x0000, 0x0000},  // the break word
  };
  // Status leaves the word in the ring, so three calls share one push, and the enhanced status in
  // the middle proves the old one translated only its answer, not the stored word. The old read
  // then takes the key, hence the second push.
  for (const Case& c : cases) {
    TheKeyboard().Push(c.typed);
    EXPECT_EQ(Status(0x01).ax, c.oldWord) << std::hex << c.typed;
    EXPECT_EQ(Status(0x11).ax, c.newWord) << std::hex << c.typed;
    EXPECT_EQ(Read(0x00), c.oldWord) << std::hex << c.typed;
    TheKeyboard().Push(c.typed);
    EXPECT_EQ(Read(0x10), c.newWord) << std::hex << c.typed;
  }
}

TEST_F(KeyboardTest, OldServicesSkipKeysOnlyTheEnhancedKeyboardHas) {
  for (int word : {0x8500, 0x8600, 0x8DE0, 0x1E61})
    TheKeyboard().Push(static_cast<uint16_t>(word));  // F11, F12, Ctrl-Up, a
  // Even a status call of the old services removes the words it cannot report, which is why one
  // key remains. A low byte of E0h is not enough to be translated: 8DE0h is dropped, while 84E0h
  // above became 8400h.
  EXPECT_EQ(Status(0x01).ax, 0x1E61);
  EXPECT_EQ(TheKeyboard().Count(), 1u);

  TheKeyboard().Push(0x8600);
  EXPECT_EQ(Read(0x10), 0x1E61);
  EXPECT_EQ(Read(0x10), 0x8600);
  TheKeyboard().Push(0x8500);
  source.later = {0x011B};
  EXPECT_EQ(Read(0x00), 0x011B);  // F11 skipped, then the wait
}

TEST_F(KeyboardTest, StoreKeyPutsAWordInTheRingUntilItIsFull) {
  platform::Registers regs;
  regs.ax = 0x0500;
  regs.cx = 0x2C7A;
  platform::Interrupt(0x16, regs);
  EXPECT_EQ(platform::Lo(regs.ax), 0);
  // The count starts at 1 because the interrupt has already stored one word.
  for (size_t i = 1; i < Keyboard::kRingSize; ++i) TheKeyboard().Push(0x1E61);
  // AX is loaded again since the service returned its result in AL: 0 for stored, 1 for a full
  // ring. CX still holds the word.
  regs.ax = 0x0500;
  platform::Interrupt(0x16, regs);
  EXPECT_EQ(platform::Lo(regs.ax), 1);
  EXPECT_EQ(Read(), 0x2C7A);
}

}  // namespace
