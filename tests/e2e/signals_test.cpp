// Every signal that would end the process is a break, headless: exit code
// 255, the "user break" report, each recording whole and no temporary left;
// and no signal stops the watcher that takes them.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/images.h"
#include "support/run_binary.h"

namespace ts = testing_support;

namespace {

// At 70 frames a second, 100000 frames last over 1400 seconds, far beyond the 30-second limit the
// tests set, so a run that ignores its signal cannot pass by finishing normally.
const std::vector<std::string> kRecordedRun = {"--headless", "--fps", "70",    "--frames", "100000",
                                               "--record",   "r.gif", "--wav", "w.wav"};

// The run ended as a break does, with both recordings complete.
void ExpectBrokenWithWholeRecordings(const ts::RunResult& r, const std::string& dir,
                                     const std::string& what) {
  // A signal left to its default action would show up as a terminating signal, whereas a handled
  // break is an ordinary exit with code 255.
  EXPECT_EQ(r.termSignal, 0) << what;
  EXPECT_EQ(r.exitCode, 255) << what << ": " << r.err;
  const std::string tail = "^C\r\nuser break \r\n";
  // This has to be fatal: with output shorter than the tail, the unsigned subtraction below would
  // wrap and substr would throw. It returns from this helper only, not from the calling test.
  ASSERT_GE(r.out.size(), tail.size()) << what;
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << what;
  // The first and last occurrences coincide only when the text appears once. Both searches also
  // agree when it is absent, a case the tail check above catches.
  EXPECT_EQ(r.out.find("user break"), r.out.rfind("user break")) << what << ": one report";
  std::vector<ts::GifFrame> frames;
  bool loops = false;
  std::string error;
  EXPECT_TRUE(ts::ReadGif(dir + "/r.gif", frames, loops, error)) << what << ": " << error;
  // Asks for more than a bare header or a first picture, yet leaves wide room for slow startup:
  // 700 ms at 70 frames a second is at most about 49 frames.
  EXPECT_GT(frames.size(), 3u) << what;
  ts::Wav wav;
  EXPECT_TRUE(ts::ReadWav(dir + "/w.wav", wav, error)) << what << ": " << error;
  // The whole directory listing is compared, so any leftover file fails the test, whatever its
  // name.
  EXPECT_EQ(ts::Names(dir), (std::set<std::string>{"r.gif", "w.wav"})) << what << ": no temporary";
}

class SignalBreak : public ::testing::TestWithParam<int> {};

TEST_P(SignalBreak, DuringAPacedRunEndsWith255AndCompleteRecordings) {
  const std::string dir = ts::MakeTempDir();
  ts::RunResult r = ts::Run({.args = kRecordedRun,
                             .signalAfterMs = 700,
                             .signal = GetParam(),
                             .killAfterMs = 30'000,
                             .workDir = dir});
  ExpectBrokenWithWholeRecordings(r, dir, strsignal(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalBreak,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                           SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR),
                         [](const ::testing::TestParamInfo<int>& p) {
                           // Test names may hold only letters, digits and underscores, which rules
                           // out strsignal's text with its spaces. The abbreviation for SIGINT is
                           // "INT". It is null for an unknown signal number, so list only signals
                           // that have one.
                           return std::string(sigabbrev_np(p.param));
                         });

// SIGUSR2 once stopped the watcher itself, and every signal after it was lost.
TEST(SignalWatcher, ASignalAfterAnotherStillBreaks) {
  const std::string dir = ts::MakeTempDir();
  ts::RunResult r = ts::Run({.args = kRecordedRun,
                             .signalAfterMs = 700,
                             .signal = SIGUSR2,
                             .thenSignals = {SIGINT},
                             .killAfterMs = 30'000,
                             .workDir = dir});
  ExpectBrokenWithWholeRecordings(r, dir, "SIGUSR2, then SIGINT");
}

TEST(SignalWatcher, AStormOfSignalsIsOneBreak) {
  const std::string dir = ts::MakeTempDir();
  std::vector<int> storm;
  // 30 rounds of 7 signals queue 210, after the SIGPROF that starts the break. The helper's
  // single-report check then shows that the later ones add no second break.
  for (int i = 0; i < 30; ++i) {
    for (int sig : {SIGUSR2, SIGUSR1, SIGQUIT, SIGALRM, SIGINT, SIGTERM, SIGHUP}) storm.push_back(sig);
  }
  ts::RunResult r = ts::Run({.args = kRecordedRun,
                             .signalAfterMs = 700,
                             .signal = SIGPROF,
                             .thenSignals = storm,
                             .killAfterMs = 30'000,
                             .workDir = dir});
  ExpectBrokenWithWholeRecordings(r, dir, "a storm of signals");
}

}  // namespace
