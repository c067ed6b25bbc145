// The ways a run can end or be cut short, end to end: broken standard output,
// a signal while the critical-error dialogue waits, Ctrl-Break, other display
// adapters, no display or terminal, no audio device, and recorders that
// cannot write, run out of room or are killed mid-file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "support/images.h"
#include "support/run_binary.h"

namespace ts = testing_support;

namespace {

// True when the first newline is also the last character: "a\n" gives 1 == 1, while "a\nb\n" gives
// 1 against 3. The empty text is ruled out first because find would return npos and size() - 1
// would wrap to the same value, so no message at all would count as one line.
bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

// The window frontend can still take keys when standard output fails; it is
// skipped where this build has none.
bool NoWindow(const ts::RunResult& r) {
  // Exit code 2 alone does not tell the cases apart, since other refusals end with it too, such as
  // a recorder's path that cannot be written. The option's name in the message is needed as well,
  // or a test would be skipped for an unrelated refusal.
  return r.exitCode == 2 && r.err.find("--frontend window") != std::string::npos;
}

// ---- Standard output that cannot be written --------------------------------

enum class Broken { kFullDevice, kReaderGone };

// Two failures that reach the program differently: /dev/full fails a write with an error, while a
// pipe without a reader also raises SIGPIPE, which kills a process that leaves it at its default.
class BrokenStdout : public ::testing::TestWithParam<Broken> {};

// A headless run without --keys has no source of keys, so the dialogue must give up by itself.
// Were it to wait, the 60 s kill would end the run and the exit code would not be 255.
TEST_P(BrokenStdout, EntersTheDialogueAndWithNoKeyToComeEndsWithABreak) {
  ts::RunRequest request{.args = {"--headless", "--frames", "5"}};
  // -1 marks that no pipe was made, so the close after the run leaves the full-device case alone.
  int fds[2] = {-1, -1};
  if (GetParam() == Broken::kFullDevice) {
    request.stdoutPath = "/dev/full";
  } else {
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);  // the reader has gone before the first write
    request.stdoutFd = fds[1];
  }
  request.killAfterMs = 60'000;
  ts::RunResult r = ts::Run(request);
  if (fds[1] >= 0) close(fds[1]);
  EXPECT_EQ(r.termSignal, 0) << "no SIGPIPE death";
  EXPECT_EQ(r.exitCode, 255) << r.err;
  EXPECT_NE(r.err.find("none can come"), std::string::npos) << r.err;
}

// The counterpart of the test above: with answers at hand the same failing writes end in exit code
// 0 instead of 255.
TEST_P(BrokenStdout, AnIgnoreAnswerForEveryWriteRunsToTheEnd) {
  std::string keys;
  // Builds "0:i,0:i,..." with 40 entries, each a frame and a key; the first has no comma before
  // it. Each failing write that asks uses up an answer, so a program that writes more often may
  // need a higher count here.
  for (int i = 0; i < 40; ++i) keys += (i ? "," : "") + std::string("0:i");
  ts::RunRequest request{.args = {"--headless", "--frames", "5", "--keys", keys}, .killAfterMs = 60'000};
  int fds[2] = {-1, -1};
  if (GetParam() == Broken::kFullDevice) {
    request.stdoutPath = "/dev/full";
  } else {
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    request.stdoutFd = fds[1];
  }
  ts::RunResult r = ts::Run(request);
  if (fds[1] >= 0) close(fds[1]);
  EXPECT_EQ(r.termSignal, 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

// The generator gives the cases readable names; without it they would be listed by their index, 0
// and 1.
INSTANTIATE_TEST_SUITE_P(Outputs, BrokenStdout, ::testing::Values(Broken::kFullDevice, Broken::kReaderGone),
                         [](const ::testing::TestParamInfo<Broken>& p) {
                           return p.param == Broken::kFullDevice ? std::string("FullDevice")
                                                                 : std::string("ReaderGone");
                         });

// ---- Breaks ------------------------------------------------------------------

class SignalDuringTheDialogue : public ::testing::TestWithParam<int> {};

TEST_P(SignalDuringTheDialogue, EndsTheRunWith255AtTheFirstSignal) {
  // The title's first write fails, the dialogue beeps and waits for a key;
  // the exit report's own failing write would ask again, and must not wait.
  std::string dir = ts::MakeTempDir();
  ts::RunResult r = ts::Run({.args = {"--frontend", "window", "--wav", "w.wav"},
                             .stdoutPath = "/dev/full",
                             .signalAfterMs = 1500,
                             .signal = GetParam(),
                             .killAfterMs = 30'000,
                             .workDir = dir,
                             .env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}});
  if (NoWindow(r)) GTEST_SKIP() << r.err;
  // Zero rules out two endings: death by the signal itself, had it not been handled, and the kill
  // after 30 s, had the dialogue gone on waiting.
  EXPECT_EQ(r.termSignal, 0) << "still waiting after the signal";
  EXPECT_EQ(r.exitCode, 255) << r.err;
  ts::Wav wav;
  std::string error;
  ASSERT_TRUE(ts::ReadWav(dir + "/w.wav", wav, error)) << error;
  // One sample other than 0 is enough to count as the beep. This check keeps the test from passing
  // on a run that ended with 255 without having reached the dialogue.
  bool beeped = false;
  for (int16_t s : wav.samples) beeped = beeped || s != 0;
  EXPECT_TRUE(beeped) << "the dialogue's beep is missing: it never waited";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringTheDialogue, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

// The break is tried at frame 0 and again at frame 10, once the animation is under way; both must
// end with the same text.
TEST(Break, CtrlBreakInTheKeysEndsWithCaretCAndTheUserBreakReport) {
  for (const char* frame : {"0", "10"}) {
    ts::RunResult r =
        ts::Run({.args = {"--headless", "--frames", "50", "--keys", std::string(frame) + ":ctrl-break"}});
    EXPECT_EQ(r.exitCode, 255) << frame;
    const std::string tail = "^C\r\nuser break \r\n";
    // Must stop the test when the output is shorter than the tail: the subtraction below would
    // wrap around and substr would throw.
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << frame;
  }
}

// ---- The machine: other adapters ---------------------------------------------

std::vector<uint8_t> DefaultPalette8() {
  // A file that cannot be opened gives an empty table rather than an error here; the caller's
  // check of the size catches it.
  std::ifstream in(ts::SourceDir() + "/data/vga-default-palette.txt");
  std::vector<uint8_t> rgb;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int index = 0, r = 0, g = 0, b = 0;
    // The index is read just to get past it: entries are stored in the order of their lines, so
    // the file must list them from 0 upwards. A line without four numbers is passed over.
    if (!(fields >> index >> r >> g >> b)) continue;
    // Widens 6 bits to 8 by repeating the top two bits at the bottom, so that both ends of the
    // range are kept: 0 stays 0, 42 becomes 168 | 2 = 170, and 63 becomes 252 | 3 = 255.
    for (int v : {r, g, b}) rgb.push_back(static_cast<uint8_t>((v << 2) | (v >> 4)));
  }
  return rgb;
}

struct AdapterCase {
  std::string adapter;
  bool ramps;  // the ramp colours; otherwise the BIOS's default table
};

class OtherAdapter : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(OtherAdapter, RunsOnInTheColoursItsBiosLeaves) {
  std::vector<uint8_t> defaults = DefaultPalette8();
  // 256 entries of three bytes. A short table would make the comparisons below meaningless: the
  // ramp case would differ from it whatever the program did.
  ASSERT_EQ(defaults.size(), 768u);
  std::string dir = ts::MakeTempDir();
  // The shot is of the last of the three frames. Scaling is off so that s.png is the one picture
  // made; by default an s-scaled.png comes with it.
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "3", "--adapter", GetParam().adapter,
                                      "--shot", "3:s.png", "--shot-scaled", "off"},
                             .workDir = dir});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ts::IndexedImage shot;
  std::string error;
  ASSERT_TRUE(ts::ReadIndexedPng(dir + "/s.png", shot, error)) << error;
  if (GetParam().ramps) {
    EXPECT_NE(shot.palette, defaults);
    // The palette is a flat run of red, green and blue bytes, so this looks at the red of entry 0.
    EXPECT_EQ(shot.palette[0], 255) << "ramp entry 0 is white";
  } else {
    EXPECT_EQ(shot.palette, defaults);
  }
  // Counts distinct palette indices, not colours, so the check means the same whichever palette
  // the adapter was left with.
  std::set<uint8_t> used(shot.indices.begin(), shot.indices.end());
  EXPECT_GT(used.size(), 10u) << "the ellipses are drawn all the same";
}

// The adapter's name doubles as the test's name, so a new one must consist of letters, digits and
// underscores, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(Adapters, OtherAdapter,
                         ::testing::Values(AdapterCase{"vga", true}, AdapterCase{"mcga", false},
                                           AdapterCase{"ega", false}, AdapterCase{"none", false}),
                         [](const ::testing::TestParamInfo<AdapterCase>& p) { return p.param.adapter; });

// ---- The host: no display, no terminal, no audio device ------------------------

const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

TEST(FrontendChoice, WithoutADisplayOrATerminalTheRunIsRefusedInOneLine) {
  ts::RunResult r = ts::Run({.args = {}, .killAfterMs = 30'000, .env = kNoDisplay});
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_TRUE(OneLine(r.err)) << r.err;
  EXPECT_NE(r.err.find("--headless --frames N"), std::string::npos) << r.err;
  // Each frontend tried says why, in the table's order.
  [[maybe_unused]] const std::size_t display = r.err.find("no display can be opened");
  // Both positions are used just where the terminal frontend is built in, hence the attribute:
  // other builds would warn of unused variables.
  [[maybe_unused]] const std::size_t terminal = r.err.find("standard output is not a terminal");
#if defined(TAVORIN_HAVE_TERMINAL)
  EXPECT_NE(terminal, std::string::npos) << r.err;
  // The display's reason may be missing, and npos would compare as greater than any position, so
  // that case is let through first. If it is there, it must stand before the terminal's.
  EXPECT_TRUE(display == std::string::npos || display < terminal) << r.err;
#endif
  EXPECT_EQ(r.out, "");
}

TEST(FrontendChoice, TheTerminalFrontendWithoutATerminalIsRefusedInOneLine) {
  ts::RunResult r = ts::Run({.args = {"--frontend", "terminal"}, .killAfterMs = 30'000});
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_TRUE(OneLine(r.err)) << r.err;
  EXPECT_NE(r.err.find("--frontend terminal"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(FrontendChoice, NoAudioDeviceIsSilenceWithoutAWord) {
  // SDL cannot open audio with a driver name it does not know. The dummy video driver keeps a
  // missing display from ending the run first.
  ts::RunResult r = ts::Run({.args = {"--frontend", "window", "--fps", "0", "--frames", "5"},
                             .killAfterMs = 30'000,
                             .env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=no-such-driver"}});
  if (NoWindow(r)) GTEST_SKIP() << r.err;
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// ---- Recorders -------------------------------------------------------------------

TEST(RecorderPaths, AReadOnlyDirectoryIsRefusedBeforeTheRunWithNoFileLeft) {
  std::vector<std::string> runAs;
  if (geteuid() == 0) {
    // Root writes into a read-only directory all the same.
    if (!ts::OnPath("setpriv")) GTEST_SKIP() << "root, and no setpriv to run as nobody";
    // Dropping the supplementary groups matters too: root's would otherwise stay with the process
    // after the change of user.
    runAs = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  std::string dir = ts::MakeTempDir();
  // The user the program runs as must be able to enter this directory to get as far as ro.
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  std::string ro = dir + "/ro";
  // Read and search but no write permission: the directory can be entered and listed, yet no file
  // can be made in it.
  ASSERT_EQ(mkdir(ro.c_str(), 0555), 0);
  for (std::vector<std::string> recorder :
       {std::vector<std::string>{"--record", "ro/r.gif"}, std::vector<std::string>{"--wav", "ro/w.wav"},
        std::vector<std::string>{"--shot", "1:ro/s.png"}}) {
    std::vector<std::string> args = {"--headless", "--frames", "3"};
    args.insert(args.end(), recorder.begin(), recorder.end());
    ts::RunResult r = ts::Run({.args = args, .killAfterMs = 30'000, .workDir = dir, .runAs = runAs});
    EXPECT_EQ(r.exitCode, 2) << recorder[1] << ": " << r.err;
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    // All three paths contain "ro/", so this one check shows that the message names the path, also
    // for the shot, whose argument starts with a frame number.
    EXPECT_NE(r.err.find("ro/"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "the program did not start";
    EXPECT_TRUE(ts::Names(ro).empty());
  }
}

struct FullCase {
  std::vector<std::string> args;  // the file's name is appended
  int exitCode;
};

// The message names the file; a run that went well fails with 74, a break
// keeps its own code.
void ExpectUnfinishedRecording(const ts::RunResult& r, const FullCase& c, const std::string& file,
                               const std::string& reason) {
  // Going past a file size limit raises SIGXFSZ, which kills by default, so a run that reports the
  // failure must have outlived that signal.
  EXPECT_EQ(r.termSignal, 0) << file;
  EXPECT_EQ(r.exitCode, c.exitCode) << file << ": " << r.err;
  EXPECT_NE(r.err.find("cannot write '" + file + "': " + reason), std::string::npos) << r.err;
}

// The recorder's option has to come last in each list: the tests append the file's name straight
// after it and choose the extension by looking at back().
const std::vector<FullCase> kLongRecordings = {
    {{"--headless", "--frames", "300", "--record"}, 74},
    {{"--headless", "--frames", "300", "--keys", "100:ctrl-break", "--record"}, 255},
    {{"--headless", "--frames", "300", "--wav"}, 74},
};

// A 64 KiB tmpfs: a real full disk. Needs the right to mount; skipped without.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ts::MakeTempDir();
    disk_ = dir_ + "/disk";
    ASSERT_EQ(mkdir(disk_.c_str(), 0755), 0);
    // A skip in SetUp leaves out the test's body, but TearDown still runs, which is why mounted_
    // is set only after the mount has succeeded.
    if (mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    }
    mounted_ = true;
  }
  void TearDown() override {
    // Detaching works even while something still holds a file open there; a plain unmount would
    // fail as busy and leave the mount behind.
    if (mounted_) umount2(disk_.c_str(), MNT_DETACH);
  }
  std::string dir_, disk_;
  bool mounted_ = false;
};

TEST_F(FullDisk, ARecordingThatRunsOutOfRoomIsNamedAtTheEndAndLeavesNothing) {
  for (const FullCase& c : kLongRecordings) {
    // The path is absolute because the run works in dir_, outside the small disk. The message is
    // expected to quote it exactly as it was passed.
    std::string file = disk_ + "/out" + (c.args.back() == "--wav" ? ".wav" : ".gif");
    std::vector<std::string> args = c.args;
    args.push_back(file);
    // The captures stay off the full disk, so the messages are kept.
    ts::RunResult r = ts::Run({.args = args, .killAfterMs = 60'000, .workDir = dir_});
    ExpectUnfinishedRecording(r, c, file, "No space left on device");
    // Checked after each case because the next one uses the same disk, where a leftover would take
    // up room.
    EXPECT_TRUE(ts::Names(disk_).empty()) << "no partial file, no temporary";
  }
}

TEST(FileSizeLimit, ARecordingPastTheLimitIsNamedAtTheEndAndLeavesNothing) {
  if (!ts::OnPath("prlimit")) GTEST_SKIP() << "prlimit is not installed";
  for (const FullCase& c : kLongRecordings) {
    std::string dir = ts::MakeTempDir();
    std::string file = c.args.back() == "--wav" ? "out.wav" : "out.gif";
    std::vector<std::string> args = c.args;
    args.push_back(file);
    // prlimit sets the limit of 20480 bytes on itself and then becomes the program, so the test's
    // own process stays unlimited.
    ts::RunResult r =
        ts::Run({.args = args, .killAfterMs = 60'000, .workDir = dir, .runAs = {"prlimit", "--fsize=20480"}});
    ExpectUnfinishedRecording(r, c, file, "File too large");
    EXPECT_TRUE(ts::Names(dir).empty()) << "no partial file, no temporary";
  }
}

TEST(RecorderFiles, AKilledRunLeavesNoTargetOnlyTemporaries) {
  for (std::string record : {"r.gif", "r.mkv"}) {
    if (record == "r.mkv" && !ts::OnPath("ffmpeg")) continue;
    std::string dir = ts::MakeTempDir();
    // 100000 frames at 70 a second would take about 1429 s, so the kill after 0.7 s comes well
    // before the end.
    std::vector<std::string> args = {"--headless", "--fps", "70",       "--frames", "100000",
                                     "--wav",      "w.wav", "--record", record};
    // SIGKILL cannot be caught, so the program gets no chance to tidy up. What remains shows that
    // recordings grow under temporary names and that a target's name appears later.
    ts::RunResult r = ts::Run({.args = args, .signalAfterMs = 700, .signal = SIGKILL, .workDir = dir});
    EXPECT_EQ(r.termSignal, SIGKILL);
    std::set<std::string> names = ts::Names(dir);
    EXPECT_EQ(names.count(record), 0u) << record;
    EXPECT_EQ(names.count("w.wav"), 0u);
    // Without this the loop below would pass on an empty directory and prove nothing.
    EXPECT_FALSE(names.empty()) << "the recordings were under way";
    for (const std::string& n : names) EXPECT_EQ(n[0], '.') << n << " is not a temporary";
  }
}

TEST(RecorderFiles, ANormalEndLeavesTheTargetsAndNoTemporary) {
  std::string dir = ts::MakeTempDir();
  ts::RunResult r = ts::Run(
      {.args = {"--headless", "--frames", "30", "--record", "r.gif", "--wav", "w.wav", "--shot", "10:s.png"},
       .workDir = dir});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Comparing whole sets catches a leftover temporary as well as a missing target.
  EXPECT_EQ(ts::Names(dir), (std::set<std::string>{"r.gif", "s-scaled.png", "s.png", "w.wav"}));
  if (ts::OnPath("ffmpeg")) {
    // A directory of its own, so that the files of the first run do not count among the video's.
    std::string video = ts::MakeTempDir();
    r = ts::Run({.args = {"--headless", "--frames", "30", "--record", "v.mkv"}, .workDir = video});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ts::Names(video), std::set<std::string>{"v.mkv"});
  }
}

}  // namespace
