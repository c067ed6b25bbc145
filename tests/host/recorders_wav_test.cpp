// The speaker's WAV: header and length from the machine's clock, tones of
// the timer's frequency where the gate was open, silence elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "host/recorders/recorders.h"
#include "host/recorders/wav_recorder.h"
#include "recorders_test_support.h"

namespace {

using recorder_test::TempDir;

// Assembles a little-endian number of up to 4 bytes: 44 AC 00 00 gives 0x44 + (0xAC << 8) = 44100.
// The inner cast to uint8_t keeps a char of 0x80 or more from being sign-extended over the higher
// bytes. The caller makes sure that at + bytes lies within b.
uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return v;
}

struct Wav {
  std::string bytes;
  std::vector<int16_t> samples;
};

Wav ReadWav(const std::string& path) {
  Wav wav;
  wav.bytes = recorder_test::ReadBytes(path);
  // Samples follow the 44 header bytes, two bytes each. A shorter file gives no samples, and an
  // odd last byte is dropped.
  for (std::size_t i = 44; i + 1 < wav.bytes.size(); i += 2) {
    wav.samples.push_back(static_cast<int16_t>(Le(wav.bytes, i, 2)));
  }
  return wav;
}

platform::SpeakerState Tone(uint16_t divisor) { return {divisor, true, true}; }
platform::SpeakerState Off(uint16_t divisor) { return {divisor, false, false}; }

struct Event {
  uint64_t timeUs;
  platform::SpeakerState state;
};

// Plays the events into a new recorder, ends it at endUs and reads the file back. Times are
// microseconds from the start of the run, and the tests list them in ascending order.
Wav Record(const TempDir& dir, const std::vector<Event>& events, uint64_t endUs) {
  std::string error;
  auto recorder = host::MakeWavRecorder(dir / "s.wav", error);
  EXPECT_TRUE(recorder) << error;
  // An ASSERT cannot be used in a function that returns a value, so a missing recorder has to be
  // caught by hand before it is used.
  if (!recorder) return {};
  for (const Event& e : events) recorder->SpeakerChanged(e.timeUs, e.state);
  EXPECT_EQ(recorder->Finish(endUs), "");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"s.wav"});
  return ReadWav(dir / "s.wav");
}

// Sign changes among the non-zero samples in [from, to).
int Crossings(const std::vector<int16_t>& s, std::size_t from, std::size_t to) {
  int count = 0, sign = 0;
  for (std::size_t i = from; i < to; ++i) {
    // Zeros are skipped, so a wave passing from plus through zero to minus counts once. The first
    // non-zero sample only sets the sign.
    if (s[i] == 0) continue;
    int now = s[i] > 0 ? 1 : -1;
    if (sign != 0 && now != sign) ++count;
    sign = now;
  }
  return count;
}

// The range is cut at the end of the samples, and an empty one counts as silent, so a recording
// that is too short passes unless its length is checked as well.
bool SilentBetween(const std::vector<int16_t>& s, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < s.size(); ++i) {
    if (s[i] != 0) return false;
  }
  return true;
}

TEST(WavRecorder, HeaderIsSixteenBitMonoAt44100) {
  TempDir dir;
  Wav wav = Record(dir, {}, 1'000'000);
  ASSERT_GE(wav.bytes.size(), 44u);
  const std::string& b = wav.bytes;
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes; the data size below leaves out
  // the whole 44-byte header.
  EXPECT_EQ(Le(b, 4, 4), b.size() - 8);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(b, 16, 4), 16u);
  EXPECT_EQ(Le(b, 20, 2), 1u);  // PCM
  EXPECT_EQ(Le(b, 22, 2), 1u);  // mono
  EXPECT_EQ(Le(b, 24, 4), 44100u);
  // Bytes a second: 44100 samples of 2 bytes.
  EXPECT_EQ(Le(b, 28, 4), 88200u);
  EXPECT_EQ(Le(b, 32, 2), 2u);
  EXPECT_EQ(Le(b, 34, 2), 16u);
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(Le(b, 40, 4), b.size() - 44);
}

TEST(WavRecorder, LengthIsTheRunsTimeOnTheMachinesClock) {
  struct Case {
    uint64_t endUs;
    std::size_t samples;
  };
  // The length is rounded to the nearest sample: 11 us is 0.485 of a sample and gives none, 12 us
  // is 0.529 and gives one.
  for (const Case& c :
       {Case{0, 0}, Case{11, 0}, Case{12, 1}, Case{1'000'000, 44100}, Case{3'500'000, 154350}}) {
    TempDir dir;
    Wav wav = Record(dir, {{0, Tone(1356)}}, c.endUs);
    EXPECT_EQ(wav.samples.size(), c.samples) << c.endUs << " us";
  }
}

TEST(WavRecorder, ATenthOfASecondAt880HzSoundsWhereItWasPlayed) {
  TempDir dir;
  uint16_t divisor = static_cast<uint16_t>(std::lround(platform::kPitClockHz / 880.0));
  Wav wav = Record(dir, {{1'000'000, Tone(divisor)}, {1'100'000, Off(divisor)}}, 2'000'000);
  ASSERT_EQ(wav.samples.size(), 88200u);
  const std::vector<int16_t>& s = wav.samples;
  EXPECT_TRUE(SilentBetween(s, 0, 44100));
  EXPECT_NE(s[44101], 0);
  // The ramp after the tone ends lasts well under 5 ms.
  EXPECT_TRUE(SilentBetween(s, 48510 + 220, s.size()));
  // 880 Hz for 0.1 s is 88 cycles with two sign changes each, 176; one more or less depends on
  // where the edges fall.
  EXPECT_NEAR(Crossings(s, 44100, 48510), 176, 1);
  // Symmetric around zero, at full level inside.
  double sum = 0;
  int peak = 0;
  for (std::size_t i = 44100; i < 48510; ++i) {
    sum += s[i];
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  }
  EXPECT_LT(std::abs(sum / 4410.0), 100.0);
  EXPECT_GT(peak, 7000);
}

TEST(WavRecorder, EdgesAreRampedSoTheToneNeitherStartsNorStopsWithAClick) {
  TempDir dir;
  Wav wav = Record(dir, {{100'000, Tone(2712)}, {200'000, Off(2712)}}, 300'000);
  const std::vector<int16_t>& s = wav.samples;
  // 100 ms and 200 ms at 44100 samples a second.
  std::size_t start = 4410, stop = 8820;
  auto peak = [&s](std::size_t from, std::size_t to) {
    int p = 0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
  };
  EXPECT_LT(peak(start, start + 2), 300);
  EXPECT_LT(peak(start, start + 20), 3000);
  // Half a cycle at 440 Hz is about 50 samples, so this window of 40 holds a full-level stretch
  // wherever the wave steps.
  EXPECT_GT(peak(start + 80, start + 120), 7000);  // full level after the ramp
  // After the gate closes the wave fades out; it does not drop at once.
  EXPECT_GT(peak(stop - 20, stop), 7000);
  EXPECT_GT(peak(stop, stop + 15), 4000);
  EXPECT_LT(peak(stop + 60, stop + 80), 2000);
  EXPECT_TRUE(SilentBetween(s, stop + 100, s.size()));
}

TEST(WavRecorder, ChangingTheDivisorKeepsThePhase) {
  TempDir dir;
  // 440 Hz, then an octave up a fifth of the way into a cycle.
  Wav wav = Record(dir, {{0, Tone(2712)}, {55'000, Tone(1356)}, {100'000, Off(1356)}}, 150'000);
  const std::vector<int16_t>& s = wav.samples;
  // 55 ms is 2425.5 samples, so the new divisor is first heard at sample 2426.
  const std::size_t change = 2426;
  const double low = platform::kPitClockHz / 2712 / 44100, high = platform::kPitClockHz / 1356 / 44100;
  double phase = std::fmod(static_cast<double>(change) * low, 1.0);
  // The change must fall in the positive half of the cycle, for the search below to find a step
  // down, and far enough from its start for a restarted phase to show.
  ASSERT_GT(phase, 0.1);
  ASSERT_LT(phase, 0.4);
  EXPECT_NEAR(Crossings(s, 100, change), 2 * 440 * (change - 100) / 44100.0, 2);
  EXPECT_NEAR(Crossings(s, change, 4410), 2 * 880 * (4410 - change) / 44100.0, 2);
  // The high tone goes on from the low tone's phase: its first step down
  // comes when that phase reaches one half, not half a new cycle later.
  std::size_t down = change;
  while (down < s.size() && s[down] >= 0) ++down;
  // With a phase near 0.20 the step is due about 15 samples after the change; a wave begun anew
  // would take about 25.
  EXPECT_NEAR(static_cast<double>(down - change), (0.5 - phase) / high, 1.5);
}

TEST(WavRecorder, ATimerFasterThanTheSampleRateCanShowIsSilent) {
  TempDir dir;
  Wav wav = Record(dir, {{0, Tone(2)}}, 100'000);
  EXPECT_TRUE(SilentBetween(wav.samples, 0, wav.samples.size()));
  // Silence still takes its full time, and this check keeps an empty file from passing as silent.
  EXPECT_EQ(wav.samples.size(), 4410u);
}

TEST(WavRecorder, DivisorZeroCountsAs65536) {
  TempDir dir;
  Wav wav = Record(dir, {{0, Tone(0)}}, 1'000'000);
  // 18.2 Hz: about 36 sign changes a second.
  EXPECT_NEAR(Crossings(wav.samples, 0, wav.samples.size()), 36, 1);
}

TEST(WavRecorder, StopsAtWhatItsHeaderCanStateAndSaysSoOnce) {
  TempDir dir;
  std::string error;
  // The limit of 4410 samples is 0.1 s, so both the gate's closing at 0.5 s and the end at 2 s lie
  // beyond it.
  auto recorder = host::MakeWavRecorder(dir / "s.wav", 4410, error);
  ASSERT_TRUE(recorder) << error;
  recorder->SpeakerChanged(0, Tone(1356));
  recorder->SpeakerChanged(500'000, Off(1356));
  EXPECT_EQ(recorder->Finish(2'000'000),
            "the sound in '" + (dir / "s.wav") +
                "' stops after 0.100 s, as much as its WAV header can state; the "
                "run went on longer");
  // The file stays, whole and valid, up to the limit.
  Wav wav = ReadWav(dir / "s.wav");
  EXPECT_EQ(wav.samples.size(), 4410u);
  EXPECT_EQ(Le(wav.bytes, 4, 4), wav.bytes.size() - 8);
  EXPECT_EQ(Le(wav.bytes, 40, 4), wav.bytes.size() - 44);
  // The RIFF size is the data plus 36 header bytes. One more 2-byte sample would bring it to
  // 0x100000000, which no longer fits in 32 bits.
  EXPECT_EQ(host::kMaxWavSamples * 2 + 36, 0xFFFFFFFFull - 1) << "the largest even data size that fits";
}

TEST(WavRecorder, IntoAFifoTheSizesSayUnknown) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "s.wav").c_str(), 0644), 0);
  std::string received;
  // Opening a FIFO for writing normally blocks until someone opens it for reading, so the reader
  // needs a thread of its own.
  std::thread reader([&] { received = recorder_test::ReadBytes(dir / "s.wav"); });
  std::string error;
  auto recorder = host::MakeWavRecorder(dir / "s.wav", error);
  ASSERT_TRUE(recorder) << error;
  recorder->SpeakerChanged(0, Tone(1356));
  EXPECT_EQ(recorder->Finish(1'000'000), "");
  // The reader thread fills received, so it may be looked at only after the join.
  reader.join();
  ASSERT_EQ(received.size(), 44u + 88200u);
  EXPECT_EQ(received.substr(0, 4), "RIFF");
  // A FIFO cannot be rewound to fill in the sizes at the end, so both fields hold the largest
  // value instead.
  EXPECT_EQ(Le(received, 4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(received.substr(36, 4), "data");
  EXPECT_EQ(Le(received, 40, 4), 0xFFFFFFFFu);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"s.wav"});
}

TEST(WavRecorder, AFailingWriteReportsTheReasonAndLeavesNoFile) {
  TempDir dir;
  std::string error;
  auto recorder = host::MakeWavRecorder(dir / "s.wav", error);
  ASSERT_TRUE(recorder) << error;
  std::string why;
  {
    recorder_test::FileSizeLimit limit(64 * 1024);
    recorder->SpeakerChanged(0, Tone(1356));
    // Ten seconds are 882000 bytes of samples, far over the 64 KiB limit.
    why = recorder->Finish(10'000'000);
  }
  EXPECT_EQ(why, "cannot write '" + (dir / "s.wav") + "': File too large");
  // The recorder still exists here, so the partial file is gone by the time Finish returns, not
  // only once the recorder is destroyed.
  EXPECT_TRUE(dir.Names().empty());
}

TEST(WavRecorder, AnUnwritableTargetIsRefusedAtOnce) {
  TempDir dir;
  std::string error;
  // A missing directory is reported when the recorder is made, by a null result and the reason in
  // error, before any sound is lost.
  EXPECT_FALSE(host::MakeWavRecorder(dir / "no/s.wav", error));
  EXPECT_EQ(error,
            "cannot write '" + (dir / "no/s.wav") + "': directory '" + (dir / "no") + "' does not exist");
}

}  // namespace
