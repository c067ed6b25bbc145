// The page's sound pump: a fixed lead over the audio clock, the window's
// stream unchanged when nothing runs dry, and no growing delay after an
// underrun.
#include "host/web/speaker_pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace host::web {
namespace {

constexpr int kRate = 48000;
constexpr uint64_t kLead = uint64_t{kRate} * SpeakerPump::kLeadUs / 1'000'000;
constexpr platform::SpeakerState kTone{1193, true, true};  // about 1 kHz
constexpr platform::SpeakerState kOff{1193, false, false};

TEST(SpeakerPump, KeepsItsLeadWithoutGapsAndTheBeepItsLength) {
  SpeakerPump pump(kRate, 0);
  std::vector<int16_t> pumped;
  uint64_t played = 0;
  uint64_t onAt = 0, offAt = 0;
  for (int step = 0; step < 400; ++step) {
    // A beep, its changes stamped on a machine clock that keeps the audio
    // clock's time, arriving between pumps.
    const uint64_t nowUs = played * 1'000'000 / kRate;
    if (step == 20) pump.Change(onAt = nowUs, kTone);
    if (step == 200) pump.Change(offAt = nowUs, kOff);
    const std::vector<int16_t>& chunk = pump.Pump(played);
    pumped.insert(pumped.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(pump.Produced(), played + kLead);
    played += 128 * (1 + step % 7);  // the clock moves in render quanta, unevenly
  }
  EXPECT_EQ(pump.Underruns(), 0u);
  EXPECT_EQ(pumped.size(), played - 128 * (1 + 399 % 7) + kLead);  // every sample once
  std::size_t first = pumped.size(), last = 0;
  for (std::size_t i = 0; i < pumped.size(); ++i) {
    if (pumped[i] != 0) {
      first = std::min(first, i);
      last = i;
    }
  }
  ASSERT_LT(first, last);
  // As long as the machine had it on; ramps and the wave's own zeros aside.
  EXPECT_NEAR(static_cast<double>(last - first), static_cast<double>(offAt - onAt) * kRate / 1e6,
              0.005 * kRate);
}

TEST(SpeakerPump, AfterAnUnderrunTheDelayIsTheLeadAgain) {
  SpeakerPump pump(kRate, 1'000);
  EXPECT_EQ(pump.Pump(1'000).size(), kLead);
  // The page was busy for a second: the clock ran past everything queued.
  const std::vector<int16_t>& chunk = pump.Pump(1'000 + kRate);
  EXPECT_EQ(pump.Underruns(), 1u);
  EXPECT_EQ(chunk.size(), kLead);
  EXPECT_EQ(pump.Produced(), 1'000 + kRate + kLead);
  // A clock that has not moved gets nothing more.
  EXPECT_TRUE(pump.Pump(1'000 + kRate).empty());
}

TEST(SpeakerPump, AChangeAfterAnUnderrunKeepsItsDelay) {
  // A beep whose end comes after the page stalled: its length stays.
  SpeakerPump pump(kRate, 0);
  std::size_t sounding = 0;
  uint64_t played = 0;
  auto run = [&](uint64_t until) {
    for (; played < until; played += 512) {
      for (int16_t v : pump.Pump(played)) sounding += v != 0;
    }
  };
  run(kRate / 10);
  pump.Change(100'000, kTone);
  run(kRate / 5);
  played += kRate / 5;  // 200 ms without a pump
  run(kRate * 6 / 10);
  pump.Change(600'000, kOff);
  run(kRate);
  EXPECT_EQ(pump.Underruns(), 1u);
  // On for 500 ms of machine time; the stall's 200 ms less the 60 ms queued
  // went unheard, and the end came on time (not 140 ms late).
  EXPECT_NEAR(static_cast<double>(sounding), 0.36 * kRate, 0.02 * kRate);
}

}  // namespace
}  // namespace host::web

namespace host::web {
namespace {

TEST(SpeakerPump, IsIdleOnlyAfterASecondOfSilenceWithNoChange) {
  SpeakerPump pump(kRate, 0);
  uint64_t played = 0;
  auto runFor = [&](uint64_t us) {
    for (uint64_t end = played + us * kRate / 1'000'000; played < end; played += 512) pump.Pump(played);
  };
  runFor(900'000);
  EXPECT_FALSE(pump.Idle());
  runFor(200'000);
  EXPECT_TRUE(pump.Idle());  // nothing ever sounded

  pump.Change(played * 1'000'000 / kRate, kTone);
  EXPECT_FALSE(pump.Idle());
  runFor(3'000'000);
  EXPECT_FALSE(pump.Idle());  // a tone that goes on is no silence
  pump.Change(played * 1'000'000 / kRate, kOff);
  runFor(900'000);
  EXPECT_FALSE(pump.Idle());
  runFor(300'000);
  EXPECT_TRUE(pump.Idle());
}

}  // namespace
}  // namespace host::web

namespace host::web {
namespace {

// The samples that sound in the first second of a pump started at nowUs
// with what waking kept.
// liveOff: a change to silence that comes that long after nowUs, as the page
// runs (0: none).
std::size_t SoundingAfterWaking(WakingSpeaker& waking, uint64_t nowUs, uint64_t liveOffUs = 0) {
  SpeakerPump pump(kRate, 0);
  std::size_t sounding = 0;
  auto count = [&](const std::vector<int16_t>& chunk) {
    for (int16_t v : chunk) sounding += v != 0;
  };
  count(pump.Pump(0));
  waking.Replay(pump, nowUs);
  EXPECT_TRUE(waking.Empty());
  bool offGiven = liveOffUs == 0;
  for (uint64_t played = 0; played < kRate; played += 512) {
    const uint64_t sinceUs = played * 1'000'000 / kRate;
    if (!offGiven && sinceUs >= liveOffUs) {
      pump.Change(nowUs + sinceUs, kOff);
      offGiven = true;
    }
    count(pump.Pump(played));
  }
  return sounding;
}

TEST(WakingSpeaker, ABeepWhileTheSoundWakesIsPlayedLateButWhole) {
  WakingSpeaker waking;
  waking.Change(1'000'000, kTone);
  waking.Change(1'100'000, kOff);  // 100 ms, as the dialogue beeps
  const double sounding = static_cast<double>(SoundingAfterWaking(waking, 1'150'000));
  EXPECT_NEAR(sounding, 0.1 * kRate, 0.01 * kRate);
}

TEST(WakingSpeaker, ABeepThatEndsAfterTheSoundWokeKeepsItsLength) {
  // The page's sound ran 4 ms after the beep began; its end came as usual.
  WakingSpeaker waking;
  waking.Change(1'000'000, kTone);
  const double sounding = static_cast<double>(SoundingAfterWaking(waking, 1'004'000, 96'000));
  EXPECT_NEAR(sounding, 0.1 * kRate, 0.01 * kRate);
}

TEST(WakingSpeaker, OnlyTheLastMomentsAreKeptWithTheStateBeforeThem) {
  WakingSpeaker past;
  past.Change(0, kTone);
  past.Change(100'000, kOff);
  EXPECT_EQ(SoundingAfterWaking(past, 1'000'000), 0u);  // long over

  WakingSpeaker longTone;
  longTone.Change(0, kTone);
  for (uint64_t t = 100'000; t < 2'000'000; t += 100'000) longTone.Change(t, kTone);  // a new count, still on
  const double sounding = static_cast<double>(SoundingAfterWaking(longTone, 2'000'000));
  EXPECT_GT(sounding, 0.9 * kRate);  // on from the start, and on

  WakingSpeaker beeps;
  for (uint64_t t = 0; t < 5'000'000; t += 200'000) {
    beeps.Change(t, kTone);
    beeps.Change(t + 100'000, kOff);
  }
  // Of 25 beeps, the one in the window (4.8 s to 4.9 s) plays.
  EXPECT_NEAR(static_cast<double>(SoundingAfterWaking(beeps, 5'000'000)), 0.1 * kRate, 0.01 * kRate);
}

}  // namespace
}  // namespace host::web
