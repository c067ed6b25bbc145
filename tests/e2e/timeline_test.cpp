// One timeline for every recording of a run: the WAV from the program's
// start, the GIF and the video from the first frame, on the machine's clock.
// Unpaced headless frames take one period of 70.086 a second each; a break
// ends a paced run when it comes; --bench times the animation alone.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "support/images.h"
#include "support/run_binary.h"

namespace ts = testing_support;

namespace {

constexpr double kTitleSeconds = 3.0;  // the title pause
constexpr double kDefaultFps = 70.086;

double WavSeconds(const std::string& path) {
  ts::Wav wav;
  std::string error;
  EXPECT_TRUE(ts::ReadWav(path, wav, error)) << error;
  return wav.rate > 0 ? static_cast<double>(wav.samples.size()) / wav.rate : -1;
}

double GifSeconds(const std::string& path) {
  std::vector<ts::GifFrame> frames;
  bool loops = false;
  std::string error;
  EXPECT_TRUE(ts::ReadGif(path, frames, loops, error)) << error;
  int cs = 0;
  for (const ts::GifFrame& f : frames) cs += f.delayCs;
  return cs / 100.0;
}

// The video's frames as ffprobe counts them, and its duration.
void ProbeVideo(const std::string& path, int& frames, double& seconds) {
  frames =
      std::atoi(ts::CommandOutput("ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of "
                                  "csv=p=0 " +
                                  path)
                    .c_str());
  seconds = std::atof(
      ts::CommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 " + path).c_str());
}

// ---- Unpaced headless: a frame is a period of the default rate ----------------

class UnpacedTimeline : public ::testing::TestWithParam<int> {};

TEST_P(UnpacedTimeline, TheWavIsTheTitleAndEveryFrameAndTheGifAndVideoAgree) {
  const int frames = GetParam();
  const double animation = frames / kDefaultFps;
  const std::string dir = ts::MakeTempDir();
  const std::string n = std::to_string(frames);
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", n, "--record", "r.gif", "--wav", "w.wav"},
                             .killAfterMs = 60'000,
                             .workDir = dir});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NEAR(WavSeconds(dir + "/w.wav"), kTitleSeconds + animation, 0.001);
  // Whole hundredths, the last frame at least two.
  EXPECT_NEAR(GifSeconds(dir + "/r.gif"), animation, 0.02);
  if (!ts::OnPath("ffmpeg") || !ts::OnPath("ffprobe")) return;
  r = ts::Run(
      {.args = {"--headless", "--frames", n, "--record", "v.mkv"}, .killAfterMs = 60'000, .workDir = dir});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int videoFrames = 0;
  double videoSeconds = 0;
  ProbeVideo(dir + "/v.mkv", videoFrames, videoSeconds);
  EXPECT_EQ(videoFrames, frames);
  EXPECT_NEAR(videoSeconds, animation, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Frames, UnpacedTimeline, ::testing::Values(1, 70, 300));

// ---- A break in a paced headless run ------------------------------------------

struct SlowCase {
  const char* fps;
  double periodSeconds;
};

class PacedBreak : public ::testing::TestWithParam<SlowCase> {};

// Frame 2 is due long after the break (20 s, or 100 s): the recordings end
// with the break, about 2 s after the first frame, never at frame 2's tick.
TEST_P(PacedBreak, EndsEveryRecordingWhenTheBreakCame) {
  const SlowCase c = GetParam();
  const std::string dir = ts::MakeTempDir();
  ts::RunResult r = ts::Run(
      {.args = {"--headless", "--fps", c.fps, "--frames", "100", "--record", "r.gif", "--wav", "w.wav"},
       .signalAfterMs = 2000,
       .signal = SIGTERM,
       .killAfterMs = 30'000,
       .workDir = dir});
  ASSERT_EQ(r.exitCode, 255) << r.err;
  EXPECT_EQ(r.err, "") << "nothing was cut short";
  const double gif = GifSeconds(dir + "/r.gif");
  EXPECT_GT(gif, 0.5);
  EXPECT_LT(gif, 5.0);
  // The title, the 2 s and the break's report, which sleeps on this clock too.
  const double wav = WavSeconds(dir + "/w.wav");
  EXPECT_GT(wav, kTitleSeconds + 0.5);
  EXPECT_LT(wav, kTitleSeconds + 5.0);

  if (!ts::OnPath("ffmpeg") || !ts::OnPath("ffprobe")) return;
  r = ts::Run({.args = {"--headless", "--fps", c.fps, "--frames", "100", "--record", "v.mkv"},
               .signalAfterMs = 2000,
               .signal = SIGTERM,
               .killAfterMs = 30'000,
               .workDir = dir});
  ASSERT_EQ(r.exitCode, 255) << r.err;
  // A video's frames are its rate's: the frame on show when the break came
  // is its one frame.
  int videoFrames = 0;
  double videoSeconds = 0;
  ProbeVideo(dir + "/v.mkv", videoFrames, videoSeconds);
  EXPECT_EQ(videoFrames, 1);
  EXPECT_NEAR(videoSeconds, c.periodSeconds, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Rates, PacedBreak, ::testing::Values(SlowCase{"0.05", 20}, SlowCase{"0.01", 100}),
                         [](const ::testing::TestParamInfo<SlowCase>& p) {
                           return std::to_string(static_cast<int>(p.param.periodSeconds)) + "SecondFrames";
                         });

// ---- --bench ------------------------------------------------------------------

TEST(Bench, ReportsTheAnimationFromTheFirstFrameToTheLast) {
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "100", "--bench"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(
      std::regex_match(r.err, std::regex("tavorin: bench: the animation: 100 frames in [0-9.]+ s from the "
                                         "first to the last, [0-9.]+ frames/s, peak resident memory "
                                         "[0-9.]+ MB \\([0-9]+ kB\\)\n")))
      << r.err;
}

TEST(Bench, APacedRunLeavesTheTitlePauseOutAndSaysItsRate) {
  const auto start = std::chrono::steady_clock::now();
  ts::RunResult r = ts::Run({.args = {"--frontend", "window", "--frames", "70", "--bench"},
                             .killAfterMs = 60'000,
                             .env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}});
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (r.exitCode == 2 && r.err.find("--frontend window") != std::string::npos) GTEST_SKIP() << r.err;
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::smatch m;
  ASSERT_TRUE(
      std::regex_search(r.err, m,
                        std::regex("bench: the animation: 70 frames in ([0-9.]+) s from the first to the "
                                   "last, [0-9.]+ frames/s \\(paced at 70.086\\), peak resident memory")))
      << r.err;
  // The run took the title's 3 s and the animation; the figure is the latter.
  EXPECT_LT(std::atof(m[1].str().c_str()), wall - 2.5) << r.err;
}

}  // namespace
