// Refusals before the run: one line naming the problem, and nothing left in
// the directories it looked at.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "host/recorders/recorders.h"
#include "recorders_test_support.h"

namespace {

using recorder_test::TempDir;

using recorder_test::ScopedPath;

struct RefusalCase {
  // Becomes part of the test's name, so it must be unique in the suite and made of letters and
  // digits only.
  std::string name;
  // A plain function pointer, so the lambdas below cannot capture anything and get the scratch
  // directory as an argument.
  void (*setUp)(host::Options& options, const TempDir& dir);
  std::string expected;  // with DIR for the scratch directory
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// Puts the real path in place of each DIR. The search goes on after the inserted path, so a path
// that itself contains "DIR" is not expanded again and the loop ends.
std::string WithDir(std::string text, const std::string& dir) {
  for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + dir.size())) {
    text.replace(at, 3, dir);
  }
  return text;
}

TEST_P(Refusal, NamesTheProblemInOneLineAndWritesNothing) {
  TempDir dir;
  // Each case starts with a regular file "file" and an empty directory "sub", which the set-ups
  // use as targets, parents and link destinations.
  recorder_test::WriteBytes(dir / "file", "x");
  std::filesystem::create_directory(dir / "sub");
  host::Options options;
  GetParam().setUp(options, dir);
  // Taken after the set-up, because some cases create links, a socket or a FIFO themselves.
  // Whatever differs afterwards was left or removed by the check.
  std::set<std::string> before = dir.Names();
  EXPECT_EQ(host::CheckRecorderRequests(options), WithDir(GetParam().expected, dir.Path()));
  EXPECT_EQ(dir.Names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    ::testing::Values(
        RefusalCase{"MissingDirectory",
                    [](host::Options& o, const TempDir& d) { o.recordPath = d / "no/x.gif"; },
                    "--record 'DIR/no/x.gif': directory 'DIR/no' does not exist"},
        RefusalCase{"ParentIsAFile", [](host::Options& o, const TempDir& d) { o.wavPath = d / "file/x.wav"; },
                    "--wav 'DIR/file/x.wav': 'DIR/file' is not a directory"},
        RefusalCase{"TargetIsADirectory", [](host::Options& o, const TempDir& d) { o.wavPath = d / "sub"; },
                    "--wav 'DIR/sub': is a directory"},
        RefusalCase{"UnknownExtension",
                    [](host::Options& o, const TempDir& d) { o.recordPath = d / "x.avi"; },
                    "--record 'DIR/x.avi': unknown format '.avi' (use .gif, "
                    ".mp4, .mkv or .webm)"},
        RefusalCase{"NoExtension", [](host::Options& o, const TempDir& d) { o.recordPath = d / "movie"; },
                    "--record 'DIR/movie': unknown format (no extension) (use "
                    ".gif, .mp4, .mkv or .webm)"},
        RefusalCase{"ShotAfterTheLastFrame",
                    [](host::Options& o, const TempDir& d) {
                      // Frame 5 is within the run and 400 is not, so the message names the second
                      // shot. A shot on the last frame itself is accepted, as a test below shows
                      // with frame 10 of 10.
                      o.frames = 300;
                      o.shots = {{5, d / "a.png"}, {400, d / "b.png"}};
                    },
                    "--shot 400: frame 400 comes after the last frame (300)"},
        RefusalCase{"ShotInAMissingDirectory",
                    [](host::Options& o, const TempDir& d) {
                      o.shots = {{5, d / "no/a.png"}};
                    },
                    "--shot 5:'DIR/no/a.png': directory 'DIR/no' does not exist"},
        RefusalCase{"OneFileForTwoRecorders",
                    [](host::Options& o, const TempDir& d) {
                      // The output named in the refusal is the --wav one, and --record is given as
                      // the one that already has the file.
                      o.recordPath = d / "x.gif";
                      o.wavPath = d / "x.gif";
                    },
                    "--wav 'DIR/x.gif': 'DIR/x.gif' is also written by --record "
                    "'DIR/x.gif'"},
        RefusalCase{"AShotOverAnotherShotsScaledCopy",
                    [](host::Options& o, const TempDir& d) {
                      // Scaled copies are on by default, so the shot to a.png also writes
                      // a-scaled.png beside it, the very file the second shot asks for.
                      o.shots = {{5, d / "a.png"}, {6, d / "a-scaled.png"}};
                    },
                    "--shot 6:'DIR/a-scaled.png': 'DIR/a-scaled.png' is also "
                    "written by --shot 5:'DIR/a.png'"},
        RefusalCase{"AShotOverAnotherShotsCrtCopy",
                    [](host::Options& o, const TempDir& d) {
                      // The look decides the name of the copy: with kCrt, a.png brings a-crt.png
                      // instead of a-scaled.png.
                      o.look = host::Look::kCrt;
                      o.shots = {{0, d / "a.png", host::ShotKind::kTitle}, {6, d / "a-crt.png"}};
                    },
                    "--shot 6:'DIR/a-crt.png': 'DIR/a-crt.png' is also "
                    "written by --shot 0:'DIR/a.png'"},
        RefusalCase{
            "TheTitleAndTheEndIntoOneFile",
            [](host::Options& o, const TempDir& d) {
              // Both shots have frame 0, so it is the kind that tells them apart. The message
              // writes the title as 0 and the end as "end".
              o.frames = 3;
              o.shots = {{0, d / "a.png", host::ShotKind::kTitle}, {0, d / "a.png", host::ShotKind::kEnd}};
            },
            "--shot end:'DIR/a.png': 'DIR/a.png' is also written by "
            "--shot 0:'DIR/a.png'"},
        RefusalCase{
            "TheEndShotTwice",
            [](host::Options& o, const TempDir& d) {
              // Two identical requests get "is written twice", since naming the other writer would
              // only repeat the same text.
              o.shots = {{0, d / "e.png", host::ShotKind::kEnd}, {0, d / "e.png", host::ShotKind::kEnd}};
            },
            "--shot end:'DIR/e.png': 'DIR/e.png' is written twice"},
        RefusalCase{"AnEndShotInAMissingDirectory",
                    [](host::Options& o, const TempDir& d) {
                      o.shots = {{0, d / "no/e.png", host::ShotKind::kEnd}};
                    },
                    "--shot end:'DIR/no/e.png': directory 'DIR/no' does not exist"},
        // One file is one output, whatever the text that names it.
        RefusalCase{"OneFileByAnotherName",
                    [](host::Options& o, const TempDir& d) {
                      // Neither path exists yet, so the two names must be matched by where they
                      // lead and not by comparing existing files.
                      o.recordPath = d / "r.gif";
                      o.wavPath = d / "./r.gif";
                    },
                    "--wav 'DIR/./r.gif': 'DIR/./r.gif' is also written by "
                    "--record 'DIR/r.gif'"},
        RefusalCase{"OneFileThroughALinkedDirectory",
                    [](host::Options& o, const TempDir& d) {
                      // A relative link target is resolved from the directory that holds the link,
                      // so "link" leads to DIR/sub and both outputs would be the same r.gif.
                      std::filesystem::create_directory_symlink("sub", d / "link");
                      o.recordPath = d / "sub/r.gif";
                      o.wavPath = d / "link/r.gif";
                    },
                    "--wav 'DIR/link/r.gif': 'DIR/link/r.gif' is also written by "
                    "--record 'DIR/sub/r.gif'"},
        RefusalCase{"OneFileThroughASymlink",
                    [](host::Options& o, const TempDir& d) {
                      // Here the link itself is the output. Its own name ends in .gif, which
                      // satisfies --record, while what would be written is "file".
                      std::filesystem::create_symlink("file", d / "alias.gif");
                      o.recordPath = d / "alias.gif";
                      o.wavPath = d / "file";
                    },
                    "--wav 'DIR/file': 'DIR/file' is also written by --record "
                    "'DIR/alias.gif'"},
        RefusalCase{"AReadOnlyFile",
                    [](host::Options& o, const TempDir& d) {
                      // The directory stays writable, so the refusal must come from the mode of
                      // the file itself.
                      chmod((d / "file").c_str(), 0444);
                      o.wavPath = d / "file";
                    },
                    "--wav 'DIR/file': is read-only"},
        RefusalCase{"ASymlinkLoop",
                    [](host::Options& o, const TempDir& d) {
                      // The link points to itself, so following it cannot end. The expected text
                      // is the system's own message for that error.
                      std::filesystem::create_symlink("loop.wav", d / "loop.wav");
                      o.wavPath = d / "loop.wav";
                    },
                    "--wav 'DIR/loop.wav': Too many levels of symbolic links"},
        RefusalCase{"ASocket",
                    [](host::Options& o, const TempDir& d) {
                      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                      // The address starts zeroed and the copy stops one byte short of the array,
                      // so the path keeps its terminating null.
                      sockaddr_un address{};
                      address.sun_family = AF_UNIX;
                      std::strncpy(address.sun_path, (d / "s.wav").c_str(), sizeof address.sun_path - 1);
                      // bind creates the socket's entry in the directory, and closing the
                      // descriptor does not remove it, so the check finds it there.
                      bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
                      close(fd);
                      o.wavPath = d / "s.wav";
                    },
                    "--wav 'DIR/s.wav': is a socket; an output goes to a file, a "
                    "FIFO or a character device"},
        RefusalCase{"AShotUnderAnotherExtension",
                    [](host::Options& o, const TempDir& d) {
                      o.shots = {{5, d / "x.jpg"}};
                    },
                    "--shot 5:'DIR/x.jpg': a shot is a PNG, so its name must end "
                    "in .png"},
        RefusalCase{"AScaledCopyBesideAFifo",
                    [](host::Options& o, const TempDir& d) {
                      // The name "pipe" has no .png ending, yet the refusal is about the scaled
                      // copy: a FIFO may have any name, but no second file can be derived from it.
                      mkfifo((d / "pipe").c_str(), 0644);
                      o.shots = {{5, d / "pipe"}};
                    },
                    "--shot 5:'DIR/pipe': a FIFO or a device has no name for a "
                    "scaled copy beside it "
                    "(add --shot-scaled off)"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

TEST(CheckRecorderRequests, AcceptsWritableTargetsAndLeavesNoProbeBehind) {
  TempDir dir;
  host::Options options;
  // The run ends at frame 10 and one shot is on that frame, which is the highest allowed. The
  // shots need not be in frame order, and the extension of demo.GIF is matched in any letter case.
  options.frames = 10;
  options.recordPath = dir / "demo.GIF";
  options.shots = {{10, dir / "a.png"}, {1, dir / "b.png"}};
  options.wavPath = dir / "demo.wav";
  // An empty string means that the request is accepted. The targets do not exist before the check
  // and must not exist after it either.
  EXPECT_EQ(host::CheckRecorderRequests(options), "");
  EXPECT_TRUE(dir.Names().empty());
  EXPECT_EQ(host::CheckRecorderRequests(host::Options{}), "");
}

TEST(CheckRecorderRequests, TheCopyThatCollidesIsTheOneOfTheLookInUse) {
  TempDir dir;
  host::Options options;
  // With the default look the copy of a.png is a-scaled.png, so a-crt.png is free. Once the look
  // is kCrt the same pair collides, and a-scaled.png becomes the free name.
  options.shots = {{1, dir / "a.png"}, {2, dir / "a-crt.png"}};
  EXPECT_EQ(host::CheckRecorderRequests(options), "");
  options.look = host::Look::kCrt;
  EXPECT_NE(host::CheckRecorderRequests(options), "");
  options.shots = {{1, dir / "a.png"}, {2, dir / "a-scaled.png"}};
  EXPECT_EQ(host::CheckRecorderRequests(options), "");
  EXPECT_TRUE(dir.Names().empty());
}

TEST(CheckRecorderRequests, AcceptsAFifoForEveryRecorder) {
  TempDir dir;
  // Nothing reads from these FIFOs. A plain blocking open for writing would wait for a reader, so
  // a check that did that would hang here.
  for (const char* name : {"r.gif", "s.png", "w.wav"}) mkfifo((dir / name).c_str(), 0644);
  host::Options options;
  options.recordPath = dir / "r.gif";
  options.shots = {{1, dir / "s.png"}};
  // Needed because a FIFO cannot have a scaled copy beside it; with the default setting this shot
  // would be refused.
  options.shotScaled = false;
  options.wavPath = dir / "w.wav";
  EXPECT_EQ(host::CheckRecorderRequests(options), "");
  // The FIFOs were there before the check, so they must still be there, with nothing added.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"r.gif", "s.png", "w.wav"}));
}

TEST(CheckRecorderRequests, RefusesAReadOnlyDirectory) {
  // Permission bits do not stop root from writing, so the refusal expected below would not come.
  if (geteuid() == 0) GTEST_SKIP() << "root writes in any directory";
  TempDir dir;
  std::filesystem::create_directory(dir / "ro");
  chmod((dir / "ro").c_str(), 0555);
  host::Options options;
  options.recordPath = dir / "ro/x.gif";
  EXPECT_EQ(host::CheckRecorderRequests(options), "--record '" + (dir / "ro/x.gif") + "': cannot write in '" +
                                                      (dir / "ro") + "': Permission denied");
}

TEST(CheckRecorderRequests, RefusesAVideoWithoutFfmpeg) {
  TempDir dir, emptyBin;
  ScopedPath path(emptyBin.Path());
  // Confirms that the empty directory on the path hides an installed ffmpeg; without that the
  // refusal below would depend on the machine.
  EXPECT_FALSE(host::FfmpegAvailable());
  host::Options options;
  options.recordPath = dir / "demo.mp4";
  EXPECT_EQ(host::CheckRecorderRequests(options),
            "--record '" + (dir / "demo.mp4") + "': needs the ffmpeg program, which is not installed");
  // A GIF needs no tool.
  options.recordPath = dir / "demo.gif";
  EXPECT_EQ(host::CheckRecorderRequests(options), "");
}

TEST(FfmpegAvailable, FindsOnlyAnExecutableFileOnThePath) {
  TempDir bin;
  recorder_test::WriteBytes(bin / "ffmpeg", "#!/bin/sh\n");
  // The first directory does not exist, so the search has to go on to the next entry of the path
  // and not give up there.
  ScopedPath path("/nonexistent:" + bin.Path());
  chmod((bin / "ffmpeg").c_str(), 0644);
  EXPECT_FALSE(host::FfmpegAvailable());
  chmod((bin / "ffmpeg").c_str(), 0755);
  EXPECT_TRUE(host::FfmpegAvailable());
  std::filesystem::remove(bin / "ffmpeg");
  // A directory usually has its execute bits set, so testing for those alone would take this one
  // for the program. It has to be a regular file as well.
  std::filesystem::create_directory(bin / "ffmpeg");
  EXPECT_FALSE(host::FfmpegAvailable());
}

}  // namespace
