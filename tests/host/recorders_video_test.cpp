// Video through ffmpeg, checked with ffprobe: frame count on the machine's
// clock, the 4:3 picture in every container, no sound track; an ffmpeg that
// stops reading is ended. Skipped when ffmpeg is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "host/look/look.h"
#include "host/recorders/recorders.h"
#include "host/recorders/safe_file.h"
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
              "stream=codec_name,width,height,sample_aspect_ratio,display_aspect_ratio,nb_read_frames", "-of",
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
  std::string extension;
  host::Look look;
  std::string codec, width, height, sampleAspect;
};

class VideoFormat : public VideoRecorder, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(VideoFormat, HoldsEveryFrameAsThe4To3PictureAndNoSoundTrack) {
  TempDir dir;
  std::string path = dir / ("demo" + GetParam().extension);
  std::string error;
  auto recorder = host::MakeVideoRecorder(path, 0, GetParam().look, error);
  ASSERT_TRUE(recorder) << error;
  DemoLikeFrames demo;
  // The speaker sounds only in the text screens: nothing of it reaches a video.
  recorder->SpeakerChanged(0, {1356, true, true});
  for (uint64_t n = 1; n <= 30; ++n) recorder->FrameFinished(demo.Next().View(n, 3'000'000));
  ASSERT_EQ(recorder->Finish(3'000'000), "");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"demo" + GetParam().extension});
  auto video = Probe(path, "v:0");
  EXPECT_EQ(video["codec_name"], GetParam().codec);
  EXPECT_EQ(video["width"], GetParam().width);
  EXPECT_EQ(video["height"], GetParam().height);
  EXPECT_EQ(video["sample_aspect_ratio"], GetParam().sampleAspect);
  EXPECT_EQ(video["display_aspect_ratio"], "4:3");
  EXPECT_EQ(video["nb_read_frames"], "30");
  EXPECT_TRUE(Probe(path, "a").empty()) << "a sound track";
}

using host::Look;
INSTANTIATE_TEST_SUITE_P(Formats, VideoFormat,
                         ::testing::Values(FormatCase{".mkv", Look::kSharp, "ffv1", "320", "200", "5:6"},
                                           FormatCase{".mp4", Look::kSharp, "h264", "320", "200", "5:6"},
                                           // WebM states whole display pixels: rows tripled, 5:2 pixels.
                                           FormatCase{".webm", Look::kSharp, "vp9", "320", "600", "5:2"},
                                           // A look is drawn at a 4:3 size of square pixels.
                                           FormatCase{".mkv", Look::kCrt, "h264", "1280", "960", "1:1"},
                                           FormatCase{".mp4", Look::kCrt, "h264", "1280", "960", "1:1"},
                                           FormatCase{".webm", Look::kCrt, "vp9", "1280", "960", "1:1"}),
                         [](const ::testing::TestParamInfo<FormatCase>& param) {
                           return param.param.extension.substr(1) +
                                  std::string(host::look::LookName(param.param.look));
                         });

// The first frame of a video as rgb24, decoded by ffmpeg.
std::vector<uint8_t> FirstFrame(const std::string& path) {
  std::string out = Output({"ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo",
                            "-pix_fmt", "rgb24", "pipe:1"});
  return std::vector<uint8_t>(out.begin(), out.end());
}

// Mean difference per channel between an rgb24 picture and R, G, B, A pixels.
double MeanDifference(const std::vector<uint8_t>& rgb, const std::vector<uint32_t>& rgba) {
  double sum = 0;
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    uint8_t want[4];
    std::memcpy(want, &rgba[i], 4);
    for (int c = 0; c < 3; ++c) sum += std::abs(int{rgb[3 * i + c]} - int{want[c]});
  }
  return sum / (3.0 * static_cast<double>(rgba.size()));
}

TEST_F(VideoRecorder, ACrtVideoShowsWhatTheLookDraws) {
  TempDir dir;
  std::string path = dir / "crt.mkv";
  std::string error;
  auto recorder = host::MakeVideoRecorder(path, 0, Look::kCrt, error);
  ASSERT_TRUE(recorder) << error;
  DemoLikeFrames demo;
  const TestFrame& frame = demo.Next();
  recorder->FrameFinished(frame.View(1, 0));
  ASSERT_EQ(recorder->Finish(14'000), "");
  const int w = host::kCrtVideoWidth, h = host::kCrtVideoHeight;
  std::vector<uint8_t> decoded = FirstFrame(path);
  ASSERT_EQ(decoded.size(), std::size_t{3} * w * h);
  auto drawn = [&](Look look) {
    std::vector<uint32_t> pixels(std::size_t{1} * w * h);
    host::look::DrawLook({320, 200, frame.pixels.data(), frame.dac.data(), true}, look,
                         {pixels.data(), w, w, h, host::look::kRgbaBytes});
    return pixels;
  };
  // Near lossless: far closer to the crt picture than to the sharp one.
  const double crt = MeanDifference(decoded, drawn(Look::kCrt));
  const double sharp = MeanDifference(decoded, drawn(Look::kSharp));
  EXPECT_LT(crt, 4.0) << "sharp " << sharp;
  EXPECT_GT(sharp, 4 * crt);
}

TEST_F(VideoRecorder, PacedFramesCoverTheTicksTheyWereShownFor) {
  TempDir dir;
  std::string path = dir / "paced.mkv";
  std::string error;
  auto recorder = host::MakeVideoRecorder(path, 10.0, host::Look::kSharp, error);
  ASSERT_TRUE(recorder) << error;
  DemoLikeFrames demo;
  // Ticks of 100 ms: the second frame stands for three of them, the third
  // and fourth share one (the fourth is what showed).
  const uint64_t times[] = {0, 100'000, 400'000, 420'000, 500'000};
  for (uint64_t n = 1; n <= 5; ++n) recorder->FrameFinished(demo.Next().View(n, 1'000'000 + times[n - 1]));
  ASSERT_EQ(recorder->Finish(1'000'000 + 700'000), "");
  EXPECT_EQ(Probe(path, "v:0")["nb_read_frames"], "7");
}

TEST_F(VideoRecorder, RecordingsStartedBeforeTheLastOneFinishedGetNamesOfTheirOwn) {
  TempDir dir;
  recorder_test::InDirectory here(dir.Path());
  DemoLikeFrames demo;
  std::string first, second, error;
  auto a = host::MakeNumberedVideoRecorder(0, host::Look::kSharp, first, error);
  ASSERT_TRUE(a) << error;
  for (uint64_t n = 1; n <= 20; ++n) a->FrameFinished(demo.Next().View(n, 0));
  // The next one is chosen while the first is still being finished.
  auto b = host::MakeNumberedVideoRecorder(0, host::Look::kSharp, second, error);
  ASSERT_TRUE(b) << error;
  b->FrameFinished(demo.Next().View(21, 0));
  EXPECT_EQ(b->Finish(0), "");
  EXPECT_EQ(a->Finish(0), "");
  const std::string here_ = std::filesystem::current_path().string();
  EXPECT_EQ(first, here_ + "/tavorin-0001.mkv");
  EXPECT_EQ(second, here_ + "/tavorin-0002.mkv");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"tavorin-0001.mkv", "tavorin-0002.mkv"}));
  EXPECT_EQ(Probe(first, "v:0")["nb_read_frames"], "20");
  EXPECT_EQ(Probe(second, "v:0")["nb_read_frames"], "1");
}

// An ffmpeg that never reads: with a break pending the write gives up after
// the grace, the encoder is ended and nothing is left.
TEST_F(VideoRecorder, ABreakEndsAWriteThatAStalledEncoderNeverTakes) {
  TempDir dir, bin;
  recorder_test::WriteBytes(bin / "ffmpeg", "#!/bin/sh\nexec sleep 600\n");
  chmod((bin / "ffmpeg").c_str(), 0755);
  recorder_test::ScopedPath path(bin.Path() + ":" + getenv("PATH"));
  std::string error;
  auto recorder = host::MakeVideoRecorder(dir / "x.mkv", 0, host::Look::kSharp, error, [] { return true; });
  ASSERT_TRUE(recorder) << error;
  DemoLikeFrames demo;
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t n = 1; n <= 20; ++n) recorder->FrameFinished(demo.Next().View(n, 0));
  std::string why = recorder->Finish(0);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(why,
            "cannot record '" + (dir / "x.mkv") +
                "': the run was broken while ffmpeg took nothing; it was ended and the partial file removed");
  EXPECT_LT(took, host::kStallLimit) << "the break was not seen";
  EXPECT_TRUE(dir.Names().empty());
}

// One that takes every frame and then never ends: waiting for it ends too.
TEST_F(VideoRecorder, ABreakEndsTheWaitForAnEncoderThatNeverFinishes) {
  TempDir dir, bin;
  recorder_test::WriteBytes(bin / "ffmpeg", "#!/bin/sh\ncat >/dev/null\nexec sleep 600\n");
  chmod((bin / "ffmpeg").c_str(), 0755);
  recorder_test::ScopedPath path(bin.Path() + ":" + getenv("PATH"));
  std::string error;
  auto recorder = host::MakeVideoRecorder(dir / "x.mkv", 0, host::Look::kSharp, error, [] { return true; });
  ASSERT_TRUE(recorder) << error;
  DemoLikeFrames demo;
  for (uint64_t n = 1; n <= 20; ++n) recorder->FrameFinished(demo.Next().View(n, 0));
  EXPECT_EQ(recorder->Finish(0),
            "cannot record '" + (dir / "x.mkv") +
                "': the run was broken while ffmpeg, doing nothing, finished the file; it "
                "was ended and the partial file removed");
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(VideoRecorder, AnUnfinishedRecordingLeavesNoFile) {
  TempDir dir;
  std::string error;
  {
    auto recorder = host::MakeVideoRecorder(dir / "x.mkv", 0, host::Look::kSharp, error);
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
    auto recorder = host::MakeVideoRecorder(dir / "x.mkv", 0, host::Look::kSharp, error);
    ASSERT_TRUE(recorder) << error;
    DemoLikeFrames demo;
    for (uint64_t n = 1; n <= 200; ++n) recorder->FrameFinished(demo.Next().View(n, 0));
    why = recorder->Finish(0);
  }
  EXPECT_EQ(why.rfind("cannot record '" + (dir / "x.mkv") + "': ffmpeg: ", 0), 0u) << why;
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
