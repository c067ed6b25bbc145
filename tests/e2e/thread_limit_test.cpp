// Threads that cannot be started (a process limit of one or two tasks, as
// RLIMIT_NPROC sets it for a user of its own): the run ends with one line
// and exit code 74, or goes on without the thread where it can, never an
// abort or a file left half made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "support/images.h"
#include "support/run_binary.h"

namespace ts = testing_support;

namespace {

struct LimitCase {
  const char* name;
  int tasks;  // the process itself, and tasks - 1 threads
  std::vector<std::string> args;
  int exitCode;
  const char* message;  // on standard error; "" for none
};

class ThreadLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ThreadLimit, EndsWithOneLineOrGoesOnWithoutTheThread) {
  const LimitCase& c = GetParam();
  if (ts::kSanitized) GTEST_SKIP() << "the sanitizers start threads of their own";
  // The limit counts every task of the user: one of its own, unused
  // elsewhere, that only root can take.
  if (geteuid() != 0 || !ts::OnPath("setpriv") || !ts::OnPath("prlimit"))
    GTEST_SKIP() << "needs root, setpriv, prlimit";
  const std::string uid = std::to_string(60000 + getpid() % 5000);
  const std::string dir = ts::MakeTempDir();
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--frames", "100", "--record", "r.gif", "--wav", "w.wav"});
  ts::RunResult r = ts::Run({.args = args,
                             .killAfterMs = 60'000,
                             .workDir = dir,
                             .runAs = {"setpriv", "--reuid=" + uid, "--regid=" + uid, "--clear-groups",
                                       "prlimit", "--nproc=" + std::to_string(c.tasks)},
                             .env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}});
  EXPECT_EQ(r.termSignal, 0) << r.err;
  if (r.exitCode == 2 && r.err.find("--frontend window") != std::string::npos) GTEST_SKIP() << r.err;
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  EXPECT_EQ(r.err, c.message);
  if (c.exitCode == 0) {
    EXPECT_EQ(ts::Names(dir), (std::set<std::string>{"r.gif", "w.wav"}));
    std::vector<ts::GifFrame> frames;
    bool loops = false;
    std::string error;
    EXPECT_TRUE(ts::ReadGif(dir + "/r.gif", frames, loops, error)) << error;
  } else {
    EXPECT_EQ(ts::Names(dir), std::set<std::string>{}) << "nothing was recorded, nothing is left";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, ThreadLimit,
    ::testing::Values(
        LimitCase{"NoSignalWatcher",
                  1,
                  {"--headless"},
                  74,
                  "tavorin: cannot start the signal watcher's thread: out of memory or of threads\n"},
        // The GIF's encoder threads cannot start: it encodes on the program's.
        LimitCase{"NoEncoderThreads", 2, {"--headless"}, 0, ""},
        LimitCase{"NoWindowProgramThread",
                  2,
                  {"--frontend", "window", "--no-sound"},
                  74,
                  "tavorin: cannot start a thread: out of memory or of threads\n"}),
    [](const ::testing::TestParamInfo<LimitCase>& p) { return std::string(p.param.name); });

}  // namespace
