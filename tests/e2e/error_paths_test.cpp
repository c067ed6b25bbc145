// The error layer end to end: failing standard output and the dialogue's
// answers, run-time error 203, no coprocessor.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "support/images.h"
#include "support/run_binary.h"

namespace ts = testing_support;

namespace {

// Checks how the program ends when standard output fails, the heap is too small or the coprocessor
// is absent. For the failing output, the sound the run records to a WAV file is the evidence:
// Tones cuts it into runs of sound, and the tests derive length and pitch from the sample and
// crossing counts. The other tests need only the exit code and the text printed.
struct Tone {
  std::size_t firstSample, samples;
  int crossings;
};

// Runs of sound separated by at least 10 ms of silence.
std::vector<Tone> Tones(const ts::Wav& wav) {
  std::vector<Tone> tones;
  // A hundredth of a second in samples, for example 441 at a rate of 44100.
  const std::size_t gap = static_cast<std::size_t>(wav.rate / 100);
  std::size_t i = 0;
  while (i < wav.samples.size()) {
    if (wav.samples[i] == 0) {
      ++i;
      continue;
    }
    Tone t{i, 0, 0};
    std::size_t lastLoud = i, silent = 0;
    int sign = wav.samples[i] > 0 ? 1 : -1;
    // A tone ends after gap zero samples in a row or at the end of the file. Shorter silences stay
    // inside it, since a wave also passes through zero while it sounds.
    for (; i < wav.samples.size() && silent < gap; ++i) {
      int16_t s = wav.samples[i];
      if (s == 0) {
        ++silent;
        continue;
      }
      silent = 0;
      lastLoud = i;
      int now = s > 0 ? 1 : -1;
      // Zero samples were skipped above, so a change from plus over zero to minus counts once.
      if (now != sign) ++t.crossings;
      sign = now;
    }
    // Counts up to the last sample that was not zero; the silence that ended the loop is not part
    // of the tone.
    t.samples = lastLoud - t.firstSample + 1;
    tones.push_back(t);
  }
  return tones;
}

TEST(FailingStdout, FailAnswerBeepsOnceAndTheRunStillEndsWithZero) {
  std::string dir = ts::MakeTempDir();
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "5", "--keys", "0:f", "--wav", "beep.wav"},
                             .stdoutPath = "/dev/full",
                             .workDir = dir});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ts::Wav wav;
  std::string error;
  ASSERT_TRUE(ts::ReadWav(dir + "/beep.wav", wav, error)) << error;
  std::vector<Tone> tones = Tones(wav);
  ASSERT_EQ(tones.size(), 1u);
  double seconds = static_cast<double>(tones[0].samples) / wav.rate;
  EXPECT_NEAR(seconds, 0.100, 0.005);
  // A wave crosses zero twice a period: 176 crossings in 0.1 s are 88 periods, or 880 Hz. The
  // tolerance of 15 Hz is about 3 crossings at this length.
  double hz = tones[0].crossings / 2.0 / seconds;
  EXPECT_NEAR(hz, 880.0, 15.0);
}

TEST(FailingStdout, EveryIgnoredWriteAsksAgain) {
  std::string keys;
  for (int i = 0; i < 40; ++i) keys += (i ? "," : "") + std::string("0:i");
  std::string dir = ts::MakeTempDir();
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "5", "--keys", keys, "--wav", "beeps.wav"},
                             .stdoutPath = "/dev/full",
                             .workDir = dir});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ts::Wav wav;
  std::string error;
  ASSERT_TRUE(ts::ReadWav(dir + "/beeps.wav", wav, error)) << error;
  // One dialogue, one 100 ms beep, for every write of the title; the beeps
  // follow each other without a pause, so count the time sounded.
  std::size_t sounded = 0;
  for (const Tone& t : Tones(wav)) sounded += t.samples;
  // One second is ten beeps of 100 ms, so a program that asked only once would fail here.
  EXPECT_GE(static_cast<double>(sounded) / wav.rate, 1.0);
}

TEST(FailingStdout, BreakAnswerEndsWith255) {
  ts::RunResult r =
      ts::Run({.args = {"--headless", "--frames", "5", "--keys", "0:b"}, .stdoutPath = "/dev/full"});
  EXPECT_EQ(r.exitCode, 255) << r.err;
}

TEST(RunTimeError, SmallHeapEndsWith203AndBothLines) {
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "5", "--heap", "32"}});
  EXPECT_EQ(r.exitCode, 203);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      r.out, m, std::regex("Runtime error 203 at ([0-9A-F]{4}):([0-9A-F]{4}), heap overflow \r\n")))
      << r.out;
  // The address differs from build to build, so it is taken from the first line and looked for
  // again in the second.
  std::string place = m[1].str() + ":" + m[2].str();
  EXPECT_NE(r.out.find("Runtime error 203 at " + place + ".\r\n"), std::string::npos) << r.out;
  // The report stands above the runtime's own line.
  EXPECT_LT(r.out.find("heap overflow"), r.out.find(place + "."));
}

TEST(RunTimeError, NoCoprocessorEndsBeforeTheTitle) {
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "5", "--no-fpu"}});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.out, "Numeric co-processor required\r\n");
}

}  // namespace
