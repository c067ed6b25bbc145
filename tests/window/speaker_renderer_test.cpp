// The speaker's sample stream: pitch from the divisor, timing from the time
// stamps, no clicks at the gate, no runt pulses at divisor changes, no DC.
#include "host/window/speaker_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace host::window {
namespace {

constexpr int kRate = 48000;
constexpr uint64_t kLatency = SpeakerRenderer::kDefaultLatencyUs * kRate / 1'000'000;  // samples

platform::SpeakerState Tone(uint16_t divisor) { return {divisor, true, true}; }
platform::SpeakerState Off(uint16_t divisor) { return {divisor, false, false}; }

std::vector<int16_t> Render(SpeakerRenderer& r, std::size_t count) {
  std::vector<int16_t> out(count);
  // In buffers of 512, as SDL asks for them.
  for (std::size_t done = 0; done < count; done += 512)
    r.Render(out.data() + done, std::min<std::size_t>(512, count - done));
  return out;
}

void Append(std::vector<int16_t>& to, const std::vector<int16_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Sign changes between non-zero samples.
int ZeroCrossings(const std::vector<int16_t>& s, std::size_t from, std::size_t to) {
  int crossings = 0;
  int last = 0;
  for (std::size_t i = from; i < to; ++i) {
    const int sign = s[i] > 0 ? 1 : (s[i] < 0 ? -1 : 0);
    if (sign != 0 && last != 0 && sign != last) ++crossings;
    if (sign != 0) last = sign;
  }
  return crossings;
}

double Mean(const std::vector<int16_t>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += s[i];
  return sum / static_cast<double>(to - from);
}

int Peak(const std::vector<int16_t>& s, std::size_t from, std::size_t to) {
  int peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak;
}

TEST(SpeakerRenderer, IsSilentUntilTheSpeakerSounds) {
  SpeakerRenderer r(kRate);
  EXPECT_EQ(Peak(Render(r, 4800), 0, 4800), 0);
  // Gate without data, or data without gate, is no sound.
  r.Change(0, {1193, true, false});
  r.Change(1000, {1193, false, true});
  EXPECT_EQ(Peak(Render(r, 9600), 0, 9600), 0);
}

struct PitchCase {
  uint16_t divisor;
  double hz;
};

TEST(SpeakerRenderer, PitchIsTheTimerClockOverTheDivisor) {
  // 0 counts as 65,536: 18.2 Hz.
  for (const PitchCase c :
       {PitchCase{1193, 1000.15}, PitchCase{2711, 440.13}, PitchCase{0, 18.21}, PitchCase{100, 11931.8}}) {
    SCOPED_TRACE(c.divisor);
    SpeakerRenderer r(kRate);
    r.Change(0, Tone(c.divisor));
    const std::vector<int16_t> s = Render(r, kLatency + 480 + 2 * kRate);
    // Two crossings a period over the two seconds after the onset.
    const int crossings = ZeroCrossings(s, kLatency + 480, kLatency + 480 + 2 * kRate);
    EXPECT_NEAR(crossings / 4.0, c.hz, c.hz * 0.002 + 0.75);
  }
}

TEST(SpeakerRenderer, ChangesPlayAtTheirTimeAfterTheLatency) {
  SpeakerRenderer r(kRate);
  std::vector<int16_t> s;
  // As on the machine: each change is made while the stream plays.
  r.Change(7'000, Tone(1193));  // fixes the time base
  Append(s, Render(r, kRate / 10));
  r.Change(107'000, Off(1193));  // 100 ms later
  Append(s, Render(r, kRate / 5));
  r.Change(307'000, Tone(2386));  // 200 ms after that
  Append(s, Render(r, kLatency + kRate / 5));
  const std::size_t ms = kRate / 1000;
  EXPECT_EQ(Peak(s, 0, kLatency), 0);
  EXPECT_GT(Peak(s, kLatency + 5 * ms, kLatency + 95 * ms), 6000);
  EXPECT_EQ(Peak(s, kLatency + 105 * ms, kLatency + 295 * ms), 0);
  EXPECT_GT(Peak(s, kLatency + 305 * ms, kLatency + 400 * ms), 6000);
  // The second tone is an octave lower: 500 Hz.
  EXPECT_NEAR(ZeroCrossings(s, kLatency + 310 * ms, kLatency + 410 * ms) / 2.0 / 0.1, 500.0, 15.0);
}

TEST(SpeakerRenderer, GainRampsAtTheGateInsteadOfClicking) {
  SpeakerRenderer r(kRate);
  r.Change(0, Tone(1193));
  r.Change(100'000, Off(1193));
  const std::vector<int16_t> s = Render(r, kLatency + kRate / 5);
  const std::size_t ms = kRate / 1000;
  const double full = SpeakerRenderer::kAmplitude;
  // Onset: the first half millisecond stays far below full scale, and full
  // scale is reached within 5 ms.
  EXPECT_LT(Peak(s, kLatency, kLatency + ms / 2), full * 0.25);
  EXPECT_GT(Peak(s, kLatency + 5 * ms, kLatency + 10 * ms), full * 0.95);
  // Release: no step from full scale to zero.
  const std::size_t off = kLatency + 100 * ms;
  EXPECT_GT(Peak(s, off, off + ms / 2), full * 0.7);
  EXPECT_EQ(Peak(s, off + 6 * ms, off + 20 * ms), 0);
  int biggestStep = 0;
  for (std::size_t i = off; i < off + 6 * ms; ++i)
    biggestStep = std::max(biggestStep, std::abs(s[i + 1] - s[i]));
  // An edge of the wave itself is 2 x full; the release never adds a jump to 0
  // from full scale on top of it.
  EXPECT_LE(biggestStep, static_cast<int>(full * 2.05));
}

TEST(SpeakerRenderer, DivisorChangesKeepThePhaseSoNoRuntPulses) {
  SpeakerRenderer r(kRate);
  r.Change(0, Tone(1193));  // half period 24 samples
  // Changes every 7.3 ms, which falls at every point of the cycle, in both
  // halves, between 1193 and 1500 (half period 30.2 samples).
  for (uint64_t k = 1; k <= 24; ++k) r.Change(k * 7'300, Tone(k % 2 != 0 ? 1500 : 1193));
  const std::vector<int16_t> s = Render(r, kLatency + kRate / 5);
  // Run lengths between crossings never fall below the shorter half period:
  // a phase reset would leave a short pulse.
  std::vector<std::size_t> runs;
  std::size_t start = 0;
  int last = 0;
  for (std::size_t i = kLatency + 100; i < s.size(); ++i) {
    const int sign = s[i] > 0 ? 1 : (s[i] < 0 ? -1 : 0);
    if (sign != 0 && last != 0 && sign != last) {
      if (start != 0) runs.push_back(i - start);
      start = i;
    }
    if (sign != 0) last = sign;
  }
  ASSERT_GT(runs.size(), 20u);
  for (std::size_t run : runs) EXPECT_GE(run, 23u);
}

TEST(SpeakerRenderer, HasNoDcOffset) {
  for (uint16_t divisor : {uint16_t{1193}, uint16_t{2711}, uint16_t{5000}, uint16_t{300}}) {
    SCOPED_TRACE(divisor);
    SpeakerRenderer r(kRate);
    r.Change(0, Tone(divisor));
    const std::vector<int16_t> s = Render(r, kLatency + kRate);
    EXPECT_LT(std::abs(Mean(s, kLatency + 480, kLatency + kRate)), SpeakerRenderer::kAmplitude * 0.01);
  }
}

TEST(SpeakerRenderer, InaudibleDivisorsAreSilenceNotAliases) {
  SpeakerRenderer r(kRate);
  r.Change(0, Tone(2));  // 596 kHz
  EXPECT_EQ(Peak(Render(r, kLatency + 4800), 0, kLatency + 4800), 0);
}

TEST(SpeakerRenderer, StaysWithinFullScale) {
  SpeakerRenderer r(kRate);
  r.Change(0, Tone(60));  // 19.9 kHz, where the edges are busiest
  const std::vector<int16_t> s = Render(r, kLatency + kRate / 10);
  EXPECT_LE(Peak(s, 0, s.size()), static_cast<int>(SpeakerRenderer::kAmplitude * 1.3));
}

// The stream and the machine clock can part: an underrun leaves the stream
// behind, a stopped process leaves stamps far ahead. A change is then played
// one latency after it is met, not dropped and not put off.
TEST(SpeakerRenderer, ChangesOutsideTheStreamsWindowAreNotLostOrPutOff) {
  const std::size_t ms = kRate / 1000;
  {
    SpeakerRenderer r(kRate);
    r.Change(0, Off(1193));
    Render(r, kRate);               // one second of stream
    r.Change(200'000, Tone(1193));  // stamped 0.8 s in the stream's past
    const std::vector<int16_t> s = Render(r, kLatency + 50 * ms);
    EXPECT_EQ(Peak(s, 0, kLatency), 0);
    EXPECT_GT(Peak(s, kLatency + 5 * ms, kLatency + 50 * ms), 6000);
  }
  {
    SpeakerRenderer r(kRate);
    r.Change(0, Off(1193));
    Render(r, kRate / 10);
    r.Change(60'000'000, Tone(1193));  // a minute ahead
    const std::vector<int16_t> s = Render(r, kLatency + 50 * ms);
    EXPECT_GT(Peak(s, kLatency + 5 * ms, kLatency + 50 * ms), 6000);
  }
}

TEST(SpeakerRenderer, ATimeBaseFixedAfterSilenceTakesUpDrift) {
  const std::size_t ms = kRate / 1000;
  SpeakerRenderer r(kRate);
  r.Change(0, Tone(1193));
  r.Change(100'000, Off(1193));
  // The stream ran 100 ms short of the machine clock over these ten seconds
  // (the sound card's clock is slow): the next tone would come 100 ms late.
  Render(r, 10 * kRate);
  r.Change(10'100'000, Tone(1193));
  const std::vector<int16_t> s = Render(r, kLatency + 50 * ms);
  EXPECT_GT(Peak(s, kLatency + 5 * ms, kLatency + 50 * ms), 6000);
}

}  // namespace
}  // namespace host::window
