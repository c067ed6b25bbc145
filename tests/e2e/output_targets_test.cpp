// Where the recorders' outputs go, end to end: each kind of target (a new
// name, files of several modes, a symlink, a FIFO with a reader, a character
// device, a directory) for each recorder, looked at afterwards; one file
// under two names; an ffmpeg that stops reading; a break while recording;
// the temporaries of a killed run; a shot that never came; memory limits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <tuple>

#include "support/run_binary.h"

namespace ts = testing_support;

namespace {

// A fresh directory, removed at the end unless the test failed (to look at).
struct Scratch {
  // The body runs before path is destroyed, so the name is still valid here. HasFailure covers the
  // whole current test, including a failure recorded before this object was made.
  ~Scratch() {
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path);
  }
  // The directory is made when the object is, so two Scratch variables in one test have two
  // separate directories.
  const std::string path = ts::MakeTempDir();
};

// The recorders' unfinished files are told by the leading dot of their names; a finished output
// has none.
std::set<std::string> Temporaries(const std::string& dir) {
  std::set<std::string> hidden;
  for (const std::string& name : ts::Names(dir)) {
    if (name[0] == '.') hidden.insert(name);
  }
  return hidden;
}

// The check for empty text comes first because size() - 1 would wrap to npos there and equal the
// result of find.
bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

// The temporary stream closes at the end of the statement, so the bytes are written out before the
// caller changes the file's mode or starts a program that uses it.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Puts together four bytes with the lowest first: 2C 01 00 00 gives 0x2C + (0x01 << 8) = 300. The
// cast to uint8_t comes first because a negative char would be sign-extended and set the upper
// bits. The caller makes sure that at + 3 lies within the string.
uint32_t Le32(const std::string& bytes, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return v;
}

// ---- Every kind of target, for every recorder -------------------------------

enum class Kind { kNew, kFile, kReadOnly, kPrivate, kSymlink, kFifo, kCharDevice, kDirectory };
// CellName uses the values of Kind and Output as indexes into its lists of names, so a new value
// needs its name at the same place there.
enum class Output { kShot, kGif, kWav, kVideo };

std::string Extension(Output output) {
  switch (output) {
    case Output::kShot:
      return ".png";
    case Output::kGif:
      return ".gif";
    case Output::kWav:
      return ".wav";
    case Output::kVideo:
      return ".mkv";
  }
  return "";
}

std::vector<std::string> Arguments(Output output, const std::string& name) {
  std::vector<std::string> args = {"--headless", "--frames", "3"};
  switch (output) {
    case Output::kShot:
      // Frame 3 is the last one of the run, so the shot is due just before the end.
      args.insert(args.end(), {"--shot", "3:" + name, "--shot-scaled", "off"});
      break;
    case Output::kGif:
    case Output::kVideo:
      // GIF and video share one option; only the extension of the name tells them apart.
      args.insert(args.end(), {"--record", name});
      break;
    case Output::kWav:
      args.insert(args.end(), {"--wav", name});
      break;
  }
  return args;
}

// Whether bytes are a whole file of the output's format; a stream's WAV says
// its sizes are unknown, a file's states them.
::testing::AssertionResult Holds(Output output, const std::string& bytes, bool stream) {
  // compare looks at no more bytes than there are, so a string shorter than the magic is simply
  // unequal.
  auto starts = [&bytes](const std::string& magic) { return bytes.compare(0, magic.size(), magic) == 0; };
  switch (output) {
    case Output::kShot:
      if (starts("\x89PNG\r\n\x1a\n") && bytes.size() > 1000) return ::testing::AssertionSuccess();
      break;
    case Output::kGif:
      // back() needs a string that is not empty, which the match before it ensures. The semicolon
      // is the trailer byte that ends a GIF.
      if (starts("GIF89a") && bytes.back() == ';') return ::testing::AssertionSuccess();
      break;
    case Output::kWav: {
      // The size is checked before the fields at 4 and 40 are read. It must exceed 44 bytes, the
      // length of the header, so a file without samples does not count as whole.
      if (!starts("RIFF") || bytes.size() <= 44 || bytes.compare(8, 4, "WAVE") != 0) break;
      const uint32_t riff = Le32(bytes, 4), data = Le32(bytes, 40);
      // The header is written before the length of the sound is known, and a stream cannot go back
      // to fill it in.
      if (stream && riff == 0xFFFFFFFFu && data == 0xFFFFFFFFu) return ::testing::AssertionSuccess();
      // The first size leaves out the 8 bytes before its content, the second the whole header: a
      // file of 1044 bytes states 1036 and 1000.
      if (!stream && riff == bytes.size() - 8 && data == bytes.size() - 44)
        return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure()
             << "WAV sizes " << riff << ", " << data << " for " << bytes.size() << " bytes";
    }
    case Output::kVideo:
      if (starts("\x1a\x45\xdf\xa3") && bytes.size() > 1000) return ::testing::AssertionSuccess();
      break;
  }
  return ::testing::AssertionFailure() << bytes.size() << " bytes that are not a whole " << Extension(output);
}

// The mask can only be read by setting another, so it is 0 for a moment and then put back; a mask
// of 022 gives 0644. The mask belongs to the whole process, and the test calls this only after its
// reader thread has been joined.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

class TargetKind : public ::testing::TestWithParam<std::tuple<Kind, Output>> {};

// Goes through three stages: put a target of the given kind in place, run the program on it, then
// look at what stands under the name and at what it holds. A kind that can be written must still
// be of that kind afterwards; one that cannot must be refused before the program starts and left
// as it was.
TEST_P(TargetKind, IsWrittenTheWayItsKindAsksAndNeverReplacedByAnotherKind) {
  const auto [kind, output] = GetParam();
  if (output == Output::kVideo && !ts::OnPath("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  const Scratch scratch;
  const std::string& dir = scratch.path;
  const std::string name = "out" + Extension(output);
  const std::string path = dir + "/" + name;
  const std::string real = dir + "/real/" + name;
  switch (kind) {
    case Kind::kNew:
      break;
    case Kind::kFile:
    case Kind::kReadOnly:
    case Kind::kPrivate:
      WriteFile(path, "old");
      // The mode is set after the file is written: the umask then has no part in it, and a
      // read-only file could not be filled afterwards.
      ASSERT_EQ(chmod(path.c_str(), kind == Kind::kFile ? 0644 : kind == Kind::kReadOnly ? 0444 : 0600), 0);
      break;
    case Kind::kSymlink:
      std::filesystem::create_directory(dir + "/real");
      WriteFile(real, "old");
      // A relative link is resolved from the directory it stands in, so it leads to dir/real/
      // whatever the current directory is.
      std::filesystem::create_symlink("real/" + name, path);
      break;
    case Kind::kFifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case Kind::kCharDevice:
      // The null device's numbers, on a node of our own.
      if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        // Making a device node usually needs root, so an ordinary user's run skips this cell
        // instead of failing it.
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
      }
      break;
    case Kind::kDirectory:
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
      break;
  }

  std::string received;
  // Set by the reader thread when it has seen the end of the FIFO, and looked at by this thread
  // once the run is over.
  std::atomic<bool> read{false};
  std::thread reader;
  if (kind == Kind::kFifo) {
    // Opening a FIFO waits until the other side opens it too, so the reader has to wait in a
    // thread of its own while the program runs.
    reader = std::thread([&] {
      received = ts::ReadFile(path);
      read = true;
    });
  }
  ts::RunResult r = ts::Run({.args = Arguments(output, name), .killAfterMs = 60'000, .workDir = dir});
  if (reader.joinable()) {
    // A run that never opened the FIFO must not leave the reader waiting.
    if (!read) close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
    // received is written by the thread alone and may be looked at only after this join.
    reader.join();
  }
  EXPECT_EQ(r.termSignal, 0);

  struct stat st {};
  // lstat describes the link itself, where stat would follow it and hide that a symlink had been
  // replaced by a file. The test stops here on failure, since st would hold nothing to check.
  ASSERT_EQ(lstat(path.c_str(), &st), 0) << "the target is gone";
  switch (kind) {
    case Kind::kNew:
    case Kind::kFile:
    case Kind::kPrivate: {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(S_ISREG(st.st_mode));
      // A new file gets what the umask allows, while an existing one keeps its own mode. The
      // private file shows that a recording does not become readable to others when it takes the
      // old file's place.
      const mode_t mode = kind == Kind::kNew ? NewFileMode() : kind == Kind::kFile ? 0644 : 0600;
      EXPECT_EQ(st.st_mode & 07777, mode) << "the permissions are not kept";
      EXPECT_TRUE(Holds(output, ts::ReadFile(path), false));
      break;
    }
    case Kind::kReadOnly:
      // Renaming a new file over this one needs rights on the directory only and would succeed, so
      // the refusal has to come from the file's own mode.
      EXPECT_EQ(r.exitCode, 2) << r.err;
      EXPECT_TRUE(OneLine(r.err)) << r.err;
      EXPECT_NE(r.err.find("'" + name + "': is read-only"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "") << "the program started";
      EXPECT_EQ(ts::ReadFile(path), "old");
      EXPECT_EQ(st.st_mode & 07777, 0444u);
      break;
    case Kind::kSymlink:
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the symlink was replaced";
      EXPECT_TRUE(Holds(output, ts::ReadFile(real), false));
      // The temporary file may have been made beside the link or beside the real file. This looks
      // in the second place, and the check after the switch looks in the first.
      EXPECT_EQ(ts::Names(dir + "/real"), std::set<std::string>{name});
      break;
    case Kind::kFifo:
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
      EXPECT_TRUE(Holds(output, received, true));
      break;
    case Kind::kCharDevice:
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node was replaced";
      // The null device gives nothing back to read, so the check is that the node still has the
      // same device numbers.
      EXPECT_EQ(st.st_rdev, makedev(1, 3));
      break;
    case Kind::kDirectory:
      EXPECT_EQ(r.exitCode, 2) << r.err;
      EXPECT_TRUE(OneLine(r.err)) << r.err;
      EXPECT_NE(r.err.find("'" + name + "': is a directory"), std::string::npos) << r.err;
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_TRUE(ts::Names(path).empty());
      break;
  }
  EXPECT_EQ(Temporaries(dir), std::set<std::string>{});
}

// Joins the two names by position: kFifo is 5 and kWav is 2, which gives "FifoWav".
std::string CellName(const ::testing::TestParamInfo<std::tuple<Kind, Output>>& p) {
  static const char* kKinds[] = {"New",     "File", "ReadOnly",   "Private",
                                 "Symlink", "Fifo", "CharDevice", "Directory"};
  static const char* kOutputs[] = {"Shot", "Gif", "Wav", "Video"};
  return std::string(kKinds[static_cast<int>(std::get<0>(p.param))]) +
         kOutputs[static_cast<int>(std::get<1>(p.param))];
}

// Eight kinds times four outputs make 32 tests; those for video are skipped where ffmpeg is not
// installed.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TargetKind,
    ::testing::Combine(::testing::Values(Kind::kNew, Kind::kFile, Kind::kReadOnly, Kind::kPrivate,
                                         Kind::kSymlink, Kind::kFifo, Kind::kCharDevice, Kind::kDirectory),
                       ::testing::Values(Output::kShot, Output::kGif, Output::kWav, Output::kVideo)),
    CellName);

// ---- One file under two names ------------------------------------------------

TEST(OutputTargets, OneFileUnderTwoNamesIsRefusedBeforeTheStart) {
  const Scratch scratch;
  const std::string& dir = scratch.path;
  std::filesystem::create_directory(dir + "/sub");
  // With this link, sub/r.png and link/r.png are one file although the names differ. Neither
  // exists yet, so the program cannot find this out by comparing the files themselves.
  std::filesystem::create_directory_symlink("sub", dir + "/link");
  for (const auto& [first, second] : {std::pair<std::string, std::string>{"r.png", "./r.png"},
                                      std::pair<std::string, std::string>{"sub/r.png", "link/r.png"}}) {
    ts::RunResult r =
        ts::Run({.args = {"--headless", "--frames", "3", "--shot", "1:" + first, "--shot", "2:" + second},
                 .killAfterMs = 30'000,
                 .workDir = dir});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    // The later option is the one refused, and the message quotes both names as they were given.
    EXPECT_EQ(r.err, "tavorin: --shot 2:'" + second + "': '" + second + "' is also written by --shot 1:'" +
                         first + "'\n");
    EXPECT_EQ(r.out, "");
  }
  // Names lists hidden files too, so this also shows that no temporary file was begun.
  EXPECT_EQ(ts::Names(dir), (std::set<std::string>{"link", "sub"}));
  EXPECT_TRUE(ts::Names(dir + "/sub").empty());
}

TEST(OutputTargets, ThePipeOnStandardOutputIsRefusedForItTakesTheText) {
  const Scratch scratch;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "3", "--wav", "/dev/stdout"},
                             .stdoutFd = fds[1],
                             .killAfterMs = 30'000,
                             .workDir = scratch.path});
  // Our own copy of the write end must be closed before the read below: while one is open, an
  // empty pipe makes read wait instead of reporting the end.
  close(fds[1]);
  char byte = 0;
  // A result of 0 is the end of the pipe, so neither the title nor sound data went into it.
  EXPECT_EQ(read(fds[0], &byte, 1), 0) << "something was written";
  close(fds[0]);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("--wav '/dev/stdout': is the pipe on standard output"), std::string::npos) << r.err;
}

// ---- ffmpeg that stops reading, and breaks ---------------------------------------

// An ffmpeg in bin that takes nothing and never ends by itself; it leaves
// its PID beside it.
void StalledFfmpeg(const std::string& bin) {
  // The shell writes down its own process number, and exec then puts sleep in its place under the
  // same number, so the file names the process that keeps running. It never reads its input, so
  // the pipe from the program fills up.
  WriteFile(bin + "/ffmpeg", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 600\n");
  chmod((bin + "/ffmpeg").c_str(), 0755);
}

// The directory goes first so that its ffmpeg is found before an installed one. The rest of the
// path stays, because the script needs sleep from it.
std::string PathWith(const std::string& dir) {
  const char* path = std::getenv("PATH");
  return "PATH=" + dir + ":" + (path ? path : "/usr/bin:/bin");
}

TEST(StalledEncoder, IsEndedAfterTenSecondsAndTheRunFailsWithNoFileLeft) {
  // The script and its .pid file live in a directory of their own, so that the recording's
  // directory can be expected to be empty.
  const Scratch binScratch, scratch;
  const std::string &bin = binScratch.path, &dir = scratch.path;
  StalledFfmpeg(bin);
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "300", "--record", "x.mkv"},
                             .killAfterMs = 60'000,
                             .workDir = dir,
                             .env = {PathWith(bin)}});
  // The harness kills the run after 60 s, which would show here as a signal; the program's own
  // limit of 10 s has to come first.
  EXPECT_EQ(r.termSignal, 0) << "still blocked";
  EXPECT_EQ(r.exitCode, 74) << r.err;
  EXPECT_NE(r.err.find("tavorin: cannot record 'x.mkv': ffmpeg took nothing for 10 s; it was ended and the "
                       "partial file removed\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(ts::Names(dir).empty());
  const pid_t encoder = std::atoi(ts::ReadFile(bin + "/ffmpeg.pid").c_str());
  // If no number could be read, atoi gives 0, and kill would then address our own process group
  // and succeed.
  ASSERT_GT(encoder, 0);
  // Signal 0 is not delivered and only asks whether the process exists. An ended child that nobody
  // has waited for still counts as existing, so ESRCH means that the encoder was ended and also
  // collected.
  EXPECT_TRUE(kill(encoder, 0) != 0 && errno == ESRCH) << "the encoder was left running";
}

TEST(StalledEncoder, ABreakEndsTheRunAtOnceWithNoFileLeft) {
  const Scratch binScratch, scratch;
  const std::string &bin = binScratch.path, &dir = scratch.path;
  StalledFfmpeg(bin);
  const auto start = std::chrono::steady_clock::now();
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "300", "--record", "x.mkv"},
                             .signalAfterMs = 1000,
                             .signal = SIGTERM,
                             .killAfterMs = 60'000,
                             .workDir = dir,
                             .env = {PathWith(bin)}});
  // The time includes the second before the signal. A run that waited for the stall limit would
  // need at least 10 s and fail the check below.
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.termSignal, 0) << "still blocked";
  EXPECT_EQ(r.exitCode, 255) << r.err;
  EXPECT_NE(r.err.find("cannot record 'x.mkv': the run was broken while ffmpeg took nothing"),
            std::string::npos)
      << r.err;
  EXPECT_LT(took, std::chrono::seconds(10)) << "the break waited for the stall limit";
  EXPECT_TRUE(ts::Names(dir).empty());
}

TEST(VideoRecording, ABreakLeavesAWholeVideo) {
  if (!ts::OnPath("ffmpeg") || !ts::OnPath("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  const Scratch scratch;
  const std::string& dir = scratch.path;
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "100000", "--record", "v.mkv"},
                             .signalAfterMs = 1500,
                             .signal = SIGTERM,
                             .killAfterMs = 60'000,
                             .workDir = dir});
  EXPECT_EQ(r.exitCode, 255) << r.err;
  EXPECT_EQ(ts::Names(dir), std::set<std::string>{"v.mkv"});
  // ffprobe decodes the video to count its frames, so a file cut off before its end was written
  // properly is not taken as whole on the strength of its header.
  const std::string frames = ts::CommandOutput(
      "ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 " + dir + "/v.mkv");
  // atoi gives 0 for text without a number, so a video that ffprobe cannot read fails as well.
  EXPECT_GT(std::atoi(frames.c_str()), 10) << frames;
}

TEST(VideoRecording, EveryContainerHoldsThePictureAloneAt4To3) {
  if (!ts::OnPath("ffmpeg") || !ts::OnPath("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  const Scratch scratch;
  const std::string& dir = scratch.path;
  for (const char* name : {"v.mp4", "v.mkv", "v.webm"}) {
    ts::RunResult r = ts::Run(
        {.args = {"--headless", "--frames", "20", "--record", name}, .killAfterMs = 60'000, .workDir = dir});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // ffprobe prints one line for each stream, so a sound track would add a second line and break
    // the equality.
    EXPECT_EQ(ts::CommandOutput(
                  "ffprobe -v error -show_entries stream=codec_type,display_aspect_ratio -of csv=p=0 " + dir +
                  "/" + name),
              "video,4:3\n")
        << name;
  }
}

// ---- Temporaries of killed runs; shots that never came; memory --------------------

TEST(KilledRun, ItsTemporariesAreRemovedByTheNextRunThatWritesThere) {
  const Scratch scratch;
  const std::string& dir = scratch.path;
  // At 70 frames a second the run lasts far longer than 700 ms, so the signal falls in the middle
  // of both recordings. SIGKILL cannot be caught, which leaves the program no chance to remove its
  // files.
  ts::RunResult killed = ts::Run(
      {.args = {"--headless", "--fps", "70", "--frames", "100000", "--wav", "w.wav", "--record", "r.gif"},
       .signalAfterMs = 700,
       .signal = SIGKILL,
       .workDir = dir});
  ASSERT_EQ(killed.termSignal, SIGKILL);
  const std::set<std::string> left = Temporaries(dir);
  // One for the sound and one for the GIF; neither has been given its final name yet.
  ASSERT_EQ(left.size(), 2u) << "the recordings were under way";
  // This run writes under another name, so the old files are found by the directory and not by the
  // name of the output.
  ts::RunResult next = ts::Run({.args = {"--headless", "--frames", "3", "--wav", "n.wav"}, .workDir = dir});
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_NE(next.err.find("tavorin: removed 2 temporary files left in '.' by a run that was killed: "),
            std::string::npos)
      << next.err;
  for (const std::string& name : left) EXPECT_NE(next.err.find("'" + name + "'"), std::string::npos) << name;
  EXPECT_EQ(ts::Names(dir), std::set<std::string>{"n.wav"});
}

TEST(ShotThatNeverCame, FailsARunThatEndedWell) {
  const Scratch scratch;
  const std::string& dir = scratch.path;
  // ESC ends the run at frame 5: the shot of frame 2 is taken by then, the one of frame 100 can no
  // longer come.
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "300", "--keys", "5:esc", "--shot",
                                      "100:x.png", "--shot", "2:y.png", "--shot-scaled", "off"},
                             .workDir = dir});
  EXPECT_EQ(r.exitCode, 74) << r.err;
  EXPECT_EQ(r.err, "tavorin: --shot 100:'x.png': frame 100 never came (the run ended after frame 5)\n");
  // The failure of one shot does not take away the other, which was finished before.
  EXPECT_EQ(ts::Names(dir), std::set<std::string>{"y.png"});
}

// prlimit sets the limit and then starts the program given after it, which inherits the limit. 64
// MB, for example, become --as=67108864.
std::vector<std::string> UnderLimit(uint64_t bytes) { return {"prlimit", "--as=" + std::to_string(bytes)}; }

// The smallest address space the binary loads and starts in (below it the
// dynamic loader cannot map the libraries, exit code 127, before any of our
// code runs), to a quarter of a megabyte.
uint64_t SmallestLoadableLimit() {
  // Halves the range while keeping one rule: low is a limit that fails and high one that loads.
  // Both ends are assumed at the start, not tried. From 508 MB down to a quarter of a megabyte
  // takes 11 runs.
  uint64_t low = 4 << 20, high = 512 << 20;  // fails, loads
  while (high - low > (256 << 10)) {
    const uint64_t middle = (low + high) / 2;
    const ts::RunResult r =
        ts::Run({.args = {"--version"}, .killAfterMs = 30'000, .runAs = UnderLimit(middle)});
    (r.exitCode == 0 ? high : low) = middle;
  }
  // high is returned because it is the end at which the binary loads; low is just too small.
  return high;
}

// Within an address-space limit every run ends by itself: each output whole
// or absent, and a run that ran out says so and fails with 74; never an
// abort, a run-time error of the program, or a temporary left.
TEST(MemoryLimit, ARunEndsCleanlyWithEachOutputWholeOrAbsent) {
  if (ts::kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
  if (!ts::OnPath("prlimit")) GTEST_SKIP() << "prlimit is not installed";
  const uint64_t floor = SmallestLoadableLimit();
  std::printf("the binary loads within %.2f MB of address space\n", static_cast<double>(floor) / (1 << 20));
  // From the floor, where the host itself can hardly start, to where the
  // recorders' workers and buffers fit.
  for (uint64_t extra : {0, 1 << 18, 1 << 19, 1 << 20, 2 << 20, 4 << 20, 8 << 20, 16 << 20, 32 << 20}) {
    // Made anew for each limit, so that a file from one run is not taken for the output of the
    // next.
    const Scratch scratch;
    const std::string& dir = scratch.path;
    const uint64_t limit = floor + extra;
    const std::string what = std::to_string(limit >> 10) + " kB";
    ts::RunResult r =
        ts::Run({.args = {"--headless", "--frames", "300", "--record", "x.gif", "--wav", "x.wav"},
                 .killAfterMs = 60'000,
                 .workDir = dir,
                 .runAs = UnderLimit(limit)});
    EXPECT_EQ(r.termSignal, 0) << what << ": " << r.err;
    // The run may succeed or fail at a given limit, since that depends on the machine; the test
    // fixes only how it may end.
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 74) << what << ": " << r.exitCode << " " << r.err;
    if (r.exitCode == 74) {
      EXPECT_NE(r.err.find("out of memory"), std::string::npos) << what << ": " << r.err;
    }
    // No file has to be there, but one that is must be whole. A name other than x.gif is checked
    // as a WAV, so a stray file fails too.
    for (const std::string& name : ts::Names(dir)) {
      EXPECT_NE(name[0], '.') << what << " left " << name;
      const std::string bytes = ts::ReadFile(dir + "/" + name);
      EXPECT_TRUE(Holds(name == "x.gif" ? Output::kGif : Output::kWav, bytes, false)) << what;
    }
  }
}

}  // namespace
