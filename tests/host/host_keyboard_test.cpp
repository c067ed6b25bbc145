// The host's key queue as the keyboard BIOS drains it: the ring's room, a
// break, the ending break of a signal, and --frames N's ESC that comes next
// whatever is queued before it.
#include "host/host_keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/keyboard.h"

namespace {

using host::HostKeyboard;
using platform::Keyboard;

constexpr uint16_t kA = 0x1E61, kB = 0x3062, kEsc = 0x011B;

std::vector<uint16_t> Drain(Keyboard& ring) {
  std::vector<uint16_t> words;
  while (!ring.Empty()) words.push_back(ring.Pop());
  return words;
}

TEST(HostKeyboard, KeysWaitForRoomInTheRingInTheirOrder) {
  HostKeyboard keys;
  Keyboard ring;
  for (std::size_t i = 0; i < Keyboard::kRingSize + 5; ++i) keys.PushWord(kA);
  keys.PushWord(kB);
  keys.Poll(ring);
  EXPECT_EQ(ring.Count(), Keyboard::kRingSize);
  Drain(ring);
  keys.Poll(ring);
  EXPECT_EQ(Drain(ring), (std::vector<uint16_t>{kA, kA, kA, kA, kA, kB}));
}

TEST(HostKeyboard, TheNextWordComesBeforeEverythingQueuedAndCountsWhatItDrops) {
  HostKeyboard keys;
  Keyboard ring;
  for (int i = 0; i < 40; ++i) keys.PushWord(kA);
  keys.Poll(ring);  // 15 in the ring, 25 queued
  keys.PushBreak();
  keys.PushWordNext(kEsc);
  keys.PushWord(kB);  // after it: read after it
  keys.Poll(ring);
  EXPECT_TRUE(ring.BreakFlag()) << "a break queued before it still happens";
  EXPECT_EQ(Drain(ring), (std::vector<uint16_t>{0x0000, kEsc, kB}));
  EXPECT_EQ(keys.DroppedKeys(), 40u);
}

TEST(HostKeyboard, AnEndingBreakEndsEveryWaitAfterIt) {
  HostKeyboard keys;
  Keyboard ring;
  EXPECT_FALSE(keys.BreakPending());
  keys.PushEndingBreak();
  EXPECT_TRUE(keys.BreakPending());
  EXPECT_TRUE(keys.WaitForBreak(std::chrono::hours(1)));
  EXPECT_TRUE(keys.Wait(ring)) << "the break itself is read";
  EXPECT_TRUE(ring.BreakFlag());
  EXPECT_FALSE(keys.Wait(ring)) << "a program that asks again is not kept waiting";
  ring.ClearBreakFlag();
  keys.PushEndingBreak();  // a second signal while the program ends
  keys.Poll(ring);
  EXPECT_FALSE(ring.BreakFlag()) << "the exit report is not broken off";
}

TEST(HostKeyboard, ABreakFromAnotherThreadEndsASleepAtOnce) {
  HostKeyboard keys;
  std::thread signal([&keys] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    keys.PushEndingBreak();
  });
  EXPECT_TRUE(keys.WaitForBreak(std::chrono::hours(1)));
  signal.join();
}

}  // namespace
