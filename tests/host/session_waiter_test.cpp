// The session's seam for a host with one thread: a waiter set on a session
// takes every wait of the pacing and is told of every unpaced frame; a
// session with neither outputs nor a waiter still runs to its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "demo/program.h"
#include "host/options.h"
#include "host/session.h"
#include "platform/keyboard.h"
#include "runtime/system.h"

namespace {

class Silent : public platform::TextSink {
 public:
  platform::WriteResult Write(std::string_view) override { return {}; }
  void SetAttribute(uint8_t) override {}
  void MoveCursor(int, int, int, int) override {}
  void ClearLineEnd() override {}
  void ClearScreen() override {}
};

// Never waits: each sleep ends at once, no key comes.
class CountingWaiter : public host::Session::Waiter {
 public:
  bool Sleep(uint64_t us) override {
    sleeps.push_back(us);
    return false;
  }
  bool WaitForKey(platform::Keyboard&) override {
    ++keyWaits;
    return false;
  }
  void Unpaced() override { ++unpaced; }

  std::vector<uint64_t> sleeps;
  int keyWaits = 0;
  int unpaced = 0;
};

struct Outcome {
  int code = -1;
  uint64_t frames = 0;
};

class FrameCount : public platform::DisplaySink {
 public:
  void ModeChanged(uint8_t) override {}
  void FrameFinished(const platform::Frame& frame) override { last = frame.number; }
  uint64_t last = 0;
};

// A page's kind of session, on the virtual clock: no outputs, the text to
// nowhere, the waits to waiter when there is one.
Outcome RunFrames(double fps, uint64_t frames, host::Session::Waiter* waiter) {
  rt::ResetRuntime();
  ResetProgram();
  host::Options options;
  options.frontend = host::FrontendKind::kWeb;
  options.frames = frames;
  options.fps = fps;
  options.noSound = true;
  host::Session session(options, nullptr);
  Silent text;
  FrameCount count;
  session.SetText(&text);
  session.AddDisplaySink(&count);
  if (waiter != nullptr) session.SetWaiter(waiter);
  Outcome run;
  run.code = session.RunProgram();
  run.frames = count.last;
  return run;
}

TEST(SessionWaiter, TakesEachPacedWaitAndHearsOfEachUnpacedFrame) {
  constexpr uint64_t kFrames = 6;
  {
    // One frame a second: a frame drawn on the slowest machine (a sanitizer
    // build) is still well before its tick, so each one waits.
    CountingWaiter waiter;
    const Outcome run = RunFrames(1.0, kFrames, &waiter);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.frames, kFrames);
    // Frame 1 starts the schedule; each later one is held until its tick,
    // at most the whole schedule ahead, since no sleep took any time.
    ASSERT_EQ(waiter.sleeps.size(), kFrames - 1);
    for (uint64_t us : waiter.sleeps) {
      EXPECT_GT(us, 0u);
      EXPECT_LE(us, kFrames * 1'000'000);
    }
    EXPECT_EQ(waiter.unpaced, 0);
    EXPECT_EQ(waiter.keyWaits, 0);
  }
  {
    CountingWaiter waiter;
    const Outcome run = RunFrames(0, kFrames, &waiter);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.frames, kFrames);
    EXPECT_TRUE(waiter.sleeps.empty());
    EXPECT_EQ(waiter.unpaced, static_cast<int>(kFrames));
  }
}

TEST(SessionWaiter, WithoutOneNothingWaitsAndTheRunEnds) {
  const Outcome run = RunFrames(70.086, 4, nullptr);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.frames, 4u);
}

}  // namespace
