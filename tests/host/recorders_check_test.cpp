// Refusals before the run: one line naming the problem, and nothing left in
// the directories it looked at.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/recorders/recorders.h"
#include "recorders_test_support.h"

namespace {

using recorder_test::TempDir;

// PATH set for the scope of a test, then restored.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    const char* old = getenv("PATH");
    had_ = old != nullptr;
    if (old) saved_ = old;
    setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() {
    if (had_) {
      setenv("PATH", saved_.c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }

 private:
  bool had_ = false;
  std::string saved_;
};

struct RefusalCase {
  std::string name;
  void (*setUp)(host::Options& options, const TempDir& dir);
  std::string expected;  // with DIR for the scratch directory
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

std::string WithDir(std::string text, const std::string& dir) {
  for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + dir.size())) {
    text.replace(at, 3, dir);
  }
  return text;
}

TEST_P(Refusal, NamesTheProblemInOneLineAndWritesNothing) {
  TempDir dir;
  recorder_test::WriteBytes(dir / "file", "x");
  std::filesystem::create_directory(dir / "sub");
  host::Options options;
  GetParam().setUp(options, dir);
  std::set<std::string> before = dir.Names();
  EXPECT_EQ(host::CheckRecorderRequests(options), WithDir(GetParam().expected, dir.Path()));
  EXPECT_EQ(dir.Names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    ::testing::Values(
        RefusalCase{"MissingDirectory",
                    [](host::Options& o, const TempDir& d) { o.recordPath = d / "no/x.gif"; },
                    "--record DIR/no/x.gif: directory DIR/no does not exist"},
        RefusalCase{"ParentIsAFile", [](host::Options& o, const TempDir& d) { o.wavPath = d / "file/x.wav"; },
                    "--wav DIR/file/x.wav: DIR/file is not a directory"},
        RefusalCase{"TargetIsADirectory", [](host::Options& o, const TempDir& d) { o.wavPath = d / "sub"; },
                    "--wav DIR/sub: is a directory"},
        RefusalCase{"UnknownExtension",
                    [](host::Options& o, const TempDir& d) { o.recordPath = d / "x.avi"; },
                    "--record DIR/x.avi: unknown format .avi (use .gif, .mp4, .mkv or .webm)"},
        RefusalCase{"NoExtension", [](host::Options& o, const TempDir& d) { o.recordPath = d / "movie"; },
                    "--record DIR/movie: unknown format (no extension) (use .gif, .mp4, .mkv or .webm)"},
        RefusalCase{"ShotAfterTheLastFrame",
                    [](host::Options& o, const TempDir& d) {
                      o.frames = 300;
                      o.shots = {{5, d / "a.png"}, {400, d / "b.png"}};
                    },
                    "--shot 400: frame 400 comes after the last frame (300)"},
        RefusalCase{"ShotInAMissingDirectory",
                    [](host::Options& o, const TempDir& d) {
                      o.shots = {{5, d / "no/a.png"}};
                    },
                    "--shot 5:DIR/no/a.png: directory DIR/no does not exist"},
        RefusalCase{"OneFileForTwoRecorders",
                    [](host::Options& o, const TempDir& d) {
                      o.recordPath = d / "x.gif";
                      o.wavPath = d / "x.gif";
                    },
                    "--wav DIR/x.gif: DIR/x.gif is also written by --record DIR/x.gif"},
        RefusalCase{"AShotOverAnotherShotsScaledCopy",
                    [](host::Options& o, const TempDir& d) {
                      o.shots = {{5, d / "a.png"}, {6, d / "a-scaled.png"}};
                    },
                    "--shot 6:DIR/a-scaled.png: DIR/a-scaled.png is also written by --shot 5:DIR/a.png"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

TEST(CheckRecorderRequests, AcceptsWritableTargetsAndLeavesNoProbeBehind) {
  TempDir dir;
  host::Options options;
  options.frames = 10;
  options.recordPath = dir / "demo.GIF";
  options.shots = {{10, dir / "a.png"}, {1, dir / "b.png"}};
  options.wavPath = dir / "demo.wav";
  EXPECT_EQ(host::CheckRecorderRequests(options), "");
  EXPECT_TRUE(dir.Names().empty());
  EXPECT_EQ(host::CheckRecorderRequests(host::Options{}), "");
}

TEST(CheckRecorderRequests, RefusesAReadOnlyDirectory) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes in any directory";
  TempDir dir;
  std::filesystem::create_directory(dir / "ro");
  chmod((dir / "ro").c_str(), 0555);
  host::Options options;
  options.recordPath = dir / "ro/x.gif";
  EXPECT_EQ(host::CheckRecorderRequests(options),
            "--record " + (dir / "ro/x.gif") + ": cannot write in " + (dir / "ro") + ": Permission denied");
}

TEST(CheckRecorderRequests, RefusesAVideoWithoutFfmpeg) {
  TempDir dir, emptyBin;
  ScopedPath path(emptyBin.Path());
  EXPECT_FALSE(host::FfmpegAvailable());
  host::Options options;
  options.recordPath = dir / "demo.mp4";
  EXPECT_EQ(host::CheckRecorderRequests(options),
            "--record " + (dir / "demo.mp4") + ": needs the ffmpeg program, which is not installed");
  // A GIF needs no tool.
  options.recordPath = dir / "demo.gif";
  EXPECT_EQ(host::CheckRecorderRequests(options), "");
}

TEST(FfmpegAvailable, FindsOnlyAnExecutableFileOnThePath) {
  TempDir bin;
  recorder_test::WriteBytes(bin / "ffmpeg", "#!/bin/sh\n");
  ScopedPath path("/nonexistent:" + bin.Path());
  chmod((bin / "ffmpeg").c_str(), 0644);
  EXPECT_FALSE(host::FfmpegAvailable());
  chmod((bin / "ffmpeg").c_str(), 0755);
  EXPECT_TRUE(host::FfmpegAvailable());
  std::filesystem::remove(bin / "ffmpeg");
  std::filesystem::create_directory(bin / "ffmpeg");
  EXPECT_FALSE(host::FfmpegAvailable());
}

}  // namespace
