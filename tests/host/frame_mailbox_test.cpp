// The frame mailbox: a presenter takes only what is newer than what it has,
// a mode change empties the frame and the text screen, a frame or a text
// screen wakes the presenter only when it asked, and frames taken across
// threads are whole.
#include "host/frame_mailbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

using host::DisplayState;
using host::FrameMailbox;

// A frame whose every pixel and DAC byte is its number's low byte, so that a
// torn copy shows.
struct NumberedFrame {
  explicit NumberedFrame(uint64_t number) {
    pixels.fill(static_cast<uint8_t>(number));
    dac.fill(static_cast<uint8_t>(number));
    frame = {number, number * 1000, pixels.data(), dac.data()};
  }
  std::array<uint8_t, platform::kScreenBytes> pixels{};
  std::array<uint8_t, 768> dac{};
  platform::Frame frame;
};

void PostFrame(FrameMailbox& mailbox, uint64_t number) { mailbox.FrameFinished(NumberedFrame(number).frame); }

bool Whole(const host::FrameCopy& frame) {
  const auto b = static_cast<uint8_t>(frame.number);
  return std::all_of(frame.pixels.begin(), frame.pixels.end(), [b](uint8_t p) { return p == b; }) &&
         std::all_of(frame.dac.begin(), frame.dac.end(), [b](uint8_t d) { return d == b; });
}

TEST(FrameMailbox, APresenterTakesEachPartOnlyWhenItIsNewerAndSkipsToTheNewestFrame) {
  FrameMailbox mailbox;
  DisplayState have;
  EXPECT_EQ(mailbox.TakeNewer(have), 0u) << "nothing posted yet";

  mailbox.ModeChanged(0x13);
  for (uint64_t n = 1; n <= 5; ++n) PostFrame(mailbox, n);
  EXPECT_EQ(mailbox.TakeNewer(have), host::kModeChanged | host::kFrameChanged);
  EXPECT_EQ(have.mode, 0x13);
  EXPECT_EQ(have.frame.number, 5u) << "a slow presenter skips to the newest";
  EXPECT_EQ(have.frame.timeUs, 5000u);
  EXPECT_TRUE(Whole(have.frame));
  EXPECT_EQ(mailbox.TakeNewer(have), 0u) << "nothing newer";

  PostFrame(mailbox, 6);
  EXPECT_EQ(mailbox.TakeNewer(have), host::kFrameChanged) << "the mode is not taken again";
  EXPECT_EQ(have.frame.number, 6u);

  mailbox.End();
  EXPECT_EQ(mailbox.TakeNewer(have), host::kEnded);
  EXPECT_TRUE(have.ended);
  EXPECT_EQ(have.frame.number, 6u) << "the end leaves the last frame as it was";
}

// What a mode drew is not shown in the next one, however the posts fall
// between two takes.
TEST(FrameMailbox, AModeChangeEmptiesTheFrameTakenBeforeAndAfterIt) {
  FrameMailbox mailbox;
  DisplayState have;
  mailbox.ModeChanged(0x13);
  PostFrame(mailbox, 1);
  mailbox.TakeNewer(have);
  ASSERT_EQ(have.frame.number, 1u);

  mailbox.ModeChanged(0x03);
  EXPECT_EQ(mailbox.TakeNewer(have), host::kModeChanged);
  EXPECT_EQ(have.mode, 0x03);
  EXPECT_EQ(have.frame.number, 0u);

  // 13h again, the same mode twice: a frame only once one is drawn in it.
  PostFrame(mailbox, 2);
  mailbox.ModeChanged(0x13);
  mailbox.ModeChanged(0x13);
  EXPECT_EQ(mailbox.TakeNewer(have), host::kModeChanged);
  EXPECT_EQ(have.frame.number, 0u) << "frame 2 belongs to the mode before";
  PostFrame(mailbox, 3);
  EXPECT_EQ(mailbox.TakeNewer(have), host::kFrameChanged);
  EXPECT_EQ(have.frame.number, 3u);
}

// Frames faster than the presenter shows them must not wake it each; what
// it acts on at once (a mode change, the end) always does.
TEST(FrameMailbox, AFrameWakesOnceForEachArmAModeChangeAndTheEndAlways) {
  FrameMailbox mailbox;
  int wakes = 0;
  mailbox.SetWaker([&] { ++wakes; });
  DisplayState have;

  PostFrame(mailbox, 1);
  EXPECT_EQ(wakes, 0) << "not asked for";
  EXPECT_FALSE(mailbox.Arm(have.sequence)) << "a post is waiting: take it, do not wait";
  mailbox.TakeNewer(have);
  EXPECT_TRUE(mailbox.Arm(have.sequence));
  PostFrame(mailbox, 2);
  PostFrame(mailbox, 3);
  EXPECT_EQ(wakes, 1) << "one wake for one Arm";

  mailbox.ModeChanged(0x03);
  mailbox.ModeChanged(0x13);
  EXPECT_EQ(wakes, 3) << "mode changes, asked for or not";
  mailbox.End();
  EXPECT_EQ(wakes, 4) << "the end";

  mailbox.SetWaker(nullptr);
  mailbox.TakeNewer(have);
  EXPECT_TRUE(mailbox.Arm(have.sequence));
  PostFrame(mailbox, 4);
  EXPECT_EQ(wakes, 4) << "a waker taken away is not called";
}

// A text screen is a third part of the display: taken only when newer, with
// the moment it came on both clocks, emptied by a mode change, and a wake
// only when asked for, as a frame is.
TEST(FrameMailbox, ATextScreenIsTakenWhenNewerEmptiedByAModeChangeAndWakesOnlyWhenAsked) {
  FrameMailbox mailbox;
  int wakes = 0;
  mailbox.SetWaker([&] { ++wakes; });
  DisplayState have;
  platform::TextScreen screen;
  screen.cells[0] = 0x0741;  // 'A' in light grey
  const auto before = std::chrono::steady_clock::now();
  mailbox.TextChanged(screen);
  EXPECT_EQ(wakes, 0) << "not asked for";
  EXPECT_EQ(mailbox.TakeNewer(have), host::kTextChanged);
  ASSERT_TRUE(have.text.valid);
  EXPECT_EQ(have.text.screen.cells[0], 0x0741);
  EXPECT_GE(have.text.at, before);
  EXPECT_EQ(mailbox.TakeNewer(have), 0u);

  EXPECT_TRUE(mailbox.Arm(have.sequence));
  screen.cells[1] = 0x0742;
  mailbox.TextChanged(screen);
  screen.cells[2] = 0x0743;
  mailbox.TextChanged(screen);
  EXPECT_EQ(wakes, 1) << "one wake for one Arm";
  EXPECT_EQ(mailbox.TakeNewer(have), host::kTextChanged);
  EXPECT_EQ(have.text.screen.cells[2], 0x0743) << "the newest";

  mailbox.ModeChanged(0x13);
  EXPECT_EQ(mailbox.TakeNewer(have), host::kModeChanged);
  EXPECT_FALSE(have.text.valid) << "the text of the mode before is not shown in 13h";
  PostFrame(mailbox, 1);
  mailbox.ModeChanged(0x03);
  mailbox.TextChanged(screen);
  EXPECT_EQ(mailbox.TakeNewer(have), host::kModeChanged | host::kTextChanged);
  EXPECT_TRUE(have.text.valid);
  EXPECT_EQ(have.frame.number, 0u);
}

// The program's thread posts as fast as it can while the presenter waits on
// the condition or through the waker, as a window or a terminal does: every
// frame taken is whole, the numbers only grow, and the last one and the end
// are always seen.
TEST(FrameMailbox, FramesTakenWhileThePosterRunsAreWholeAndTheEndIsSeen) {
  constexpr uint64_t kFrames = 2000;
  for (const bool byWaker : {false, true}) {
    FrameMailbox mailbox;
    std::counting_semaphore<> woken(0);
    if (byWaker) mailbox.SetWaker([&] { woken.release(); });
    std::thread poster([&] {
      mailbox.ModeChanged(0x13);
      for (uint64_t n = 1; n <= kFrames; ++n) PostFrame(mailbox, n);
      mailbox.End();
    });
    DisplayState have;
    uint64_t last = 0;
    bool torn = false, backwards = false;
    while (!have.ended) {
      if (byWaker) {
        if (mailbox.Arm(have.sequence)) woken.acquire();
      } else {
        mailbox.WaitNewer(have.sequence);
      }
      if (mailbox.TakeNewer(have) & host::kFrameChanged) {
        torn = torn || !Whole(have.frame);
        backwards = backwards || have.frame.number <= last;
        last = have.frame.number;
      }
    }
    poster.join();
    EXPECT_FALSE(torn) << (byWaker ? "waker" : "condition");
    EXPECT_FALSE(backwards);
    EXPECT_EQ(last, kFrames) << "the newest frame before the end is taken";
  }
}

}  // namespace
