// Video through ffmpeg, checked with ffprobe: frame count on the machine's
// clock, 320 x 200 with 5:6 pixels, the speaker muxed in. Skipped when
// ffmpeg is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <sstream>

#include "host/recorders/recorders.h"
#include "recorders_test_support.h"

extern char** environ;

namespace {

using recorder_test::DemoLikeFrames;
using recorder_test::TempDir;
using recorder_test::TestFrame;

// Standard output of a program run with these arguments (no shell).
std::string Output(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n = 0;
  while (rc == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  if (rc == 0) waitpid(pid, nullptr, 0);
  return out;
}

// key=value lines of ffprobe for one stream.
std::map<std::string, std::string> Probe(const std::string& path, const std::string& stream) {
  std::string out =
      Output({"ffprobe", "-v", "error", "-select_streams", stream, "-count_frames", "-show_entries",
              "stream=codec_name,width,height,sample_aspect_ratio,nb_read_frames,sample_rate", "-of",
              "default=noprint_wrappers=1", path});
  std::map<std::string, std::string> values;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

class VideoRecorder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!host::FfmpegAvailable()) GTEST_SKIP() << "ffmpeg is not installed";
    // As the host does: a vanished encoder is an error, not a signal.
    signal(SIGPIPE, SIG_IGN);
  }
};

struct FormatCase {
  std::string extension, codec, sampleAspect;
};

class VideoFormat : public VideoRecorder, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(VideoFormat, HoldsEveryFrameAt320x200WithFiveBySixPixels) {
  TempDir dir;
  std::string path = dir / ("demo" + GetParam().extension);
  std::string error;
  auto recorder = host::MakeVideoRecorder(path, 0, false, error);
  ASSERT_TRUE(recorder) << error;
  DemoLikeFrames demo;
  for (uint64_t n = 1; n <= 30; ++n) recorder->FrameFinished(demo.Next().View(n, 3'000'000));
  ASSERT_EQ(recorder->Finish(3'000'000), "");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"demo" + GetParam().extension});
  auto video = Probe(path, "v:0");
  EXPECT_EQ(video["codec_name"], GetParam().codec);
  EXPECT_EQ(video["width"], "320");
  EXPECT_EQ(video["height"], "200");
  EXPECT_EQ(video["sample_aspect_ratio"], GetParam().sampleAspect);
  EXPECT_EQ(video["nb_read_frames"], "30");
  EXPECT_TRUE(Probe(path, "a").empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoFormat,
                         ::testing::Values(FormatCase{".mkv", "ffv1", "5:6"},
                                           FormatCase{".mp4", "h264", "5:6"},
                                           // WebM keeps the display width in whole pixels: 266.67 -> 267.
                                           FormatCase{".webm", "vp9", "267:320"}),
                         [](const ::testing::TestParamInfo<FormatCase>& param) {
                           return param.param.extension.substr(1);
                         });

TEST_F(VideoRecorder, PacedFramesCoverTheTicksTheyWereShownFor) {
  TempDir dir;
  std::string path = dir / "paced.mkv";
  std::string error;
  auto recorder = host::MakeVideoRecorder(path, 10.0, false, error);
  ASSERT_TRUE(recorder) << error;
  DemoLikeFrames demo;
  // Ticks of 100 ms: the second frame stands for three of them, the third
  // and fourth share one (the fourth is what showed).
  const uint64_t times[] = {0, 100'000, 400'000, 420'000, 500'000};
  for (uint64_t n = 1; n <= 5; ++n) recorder->FrameFinished(demo.Next().View(n, 1'000'000 + times[n - 1]));
  ASSERT_EQ(recorder->Finish(1'000'000 + 700'000), "");
  EXPECT_EQ(Probe(path, "v:0")["nb_read_frames"], "7");
}

TEST_F(VideoRecorder, MuxesTheSpeakerInStepWithThePicture) {
  TempDir dir;
  std::string path = dir / "sound.mkv";
  std::string error;
  auto recorder = host::MakeVideoRecorder(path, 70.0, true, error);
  ASSERT_TRUE(recorder) << error;
  DemoLikeFrames demo;
  // The picture starts at 1 s on the machine's clock; the speaker sounds
  // from before it until 1.1 s, and again from 1.3 s to 1.4 s.
  recorder->SpeakerChanged(500'000, {1356, true, true});
  for (uint64_t n = 1; n <= 70; ++n) {
    uint64_t t = 1'000'000 + (n - 1) * 1'000'000 / 70;
    if (n == 8) recorder->SpeakerChanged(1'100'000, {1356, false, false});
    if (n == 22) recorder->SpeakerChanged(1'300'000, {1356, true, true});
    if (n == 29) recorder->SpeakerChanged(1'400'000, {1356, false, false});
    recorder->FrameFinished(demo.Next().View(n, t));
  }
  ASSERT_EQ(recorder->Finish(2'000'000), "");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"sound.mkv"});
  EXPECT_EQ(Probe(path, "v:0")["nb_read_frames"], "70");
  auto audio = Probe(path, "a:0");
  EXPECT_EQ(audio["codec_name"], "flac");
  EXPECT_EQ(audio["sample_rate"], "44100");
  std::string pcm = Output({"ffmpeg", "-v", "error", "-i", path, "-map", "0:a:0", "-f", "s16le", "-"});
  std::vector<int16_t> s(pcm.size() / 2);
  std::memcpy(s.data(), pcm.data(), s.size() * 2);
  EXPECT_NEAR(static_cast<double>(s.size()), 44100.0, 2.0);
  auto loudIn = [&s](double from, double to) {
    int peak = 0;
    for (auto i = static_cast<std::size_t>(from * 44100);
         i < static_cast<std::size_t>(to * 44100) && i < s.size(); ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    }
    return peak;
  };
  EXPECT_GT(loudIn(0.002, 0.098), 7000);
  EXPECT_EQ(loudIn(0.105, 0.299), 0);
  EXPECT_GT(loudIn(0.302, 0.398), 7000);
  EXPECT_EQ(loudIn(0.405, 1.0), 0);
}

TEST_F(VideoRecorder, AnUnfinishedRecordingLeavesNoFile) {
  TempDir dir;
  std::string error;
  {
    auto recorder = host::MakeVideoRecorder(dir / "x.mkv", 0, true, error);
    ASSERT_TRUE(recorder) << error;
    TestFrame frame;
    recorder->FrameFinished(frame.View(1, 0));
  }
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(VideoRecorder, AFailingEncoderIsReportedWithItsReasonAndLeavesNoFile) {
  TempDir dir;
  std::string error, why;
  {
    recorder_test::FileSizeLimit limit(16 * 1024);  // ffmpeg inherits it
    auto recorder = host::MakeVideoRecorder(dir / "x.mkv", 0, false, error);
    ASSERT_TRUE(recorder) << error;
    DemoLikeFrames demo;
    for (uint64_t n = 1; n <= 200; ++n) recorder->FrameFinished(demo.Next().View(n, 0));
    why = recorder->Finish(0);
  }
  EXPECT_EQ(why.rfind("cannot record " + (dir / "x.mkv") + ": ffmpeg: ", 0), 0u) << why;
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
