// A run started with standard input, output or error closed: each is the
// null device to the run, so no recording is opened on its number and takes
// the text or the messages meant for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/images.h"
#include "support/run_binary.h"

namespace ts = testing_support;

namespace {

struct Closed {
  const char* name;
  bool in, out, err;
};

class ClosedDescriptor : public ::testing::TestWithParam<Closed> {};

TEST_P(ClosedDescriptor, TakesNoRecordingAndTheRunEndsAsWithTheNullDevice) {
  const Closed c = GetParam();
  const std::string dir = ts::MakeTempDir();
  // The key for frame 10 is never read (ESC comes first): its line goes to
  // standard error.
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "10", "--keys", "10:a", "--record", "r.gif",
                                      "--wav", "w.wav", "--shot", "5:s.png", "--shot-scaled", "off"},
                             .closeStdin = c.in,
                             .closeStdout = c.out,
                             .closeStderr = c.err,
                             .killAfterMs = 30'000,
                             .workDir = dir});
  EXPECT_EQ(r.termSignal, 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ts::Names(dir), (std::set<std::string>{"r.gif", "s.png", "w.wav"}));
  for (const char* name : {"r.gif", "s.png", "w.wav"}) {
    const std::string bytes = ts::ReadFile(dir + "/" + name);
    EXPECT_EQ(bytes.find("Tavorin"), std::string::npos) << name << " holds the title";
    EXPECT_EQ(bytes.find("tavorin:"), std::string::npos) << name << " holds a message";
  }
  std::vector<ts::GifFrame> frames;
  bool loops = false;
  std::string error;
  EXPECT_TRUE(ts::ReadGif(dir + "/r.gif", frames, loops, error)) << error;
  ts::IndexedImage shot;
  EXPECT_TRUE(ts::ReadIndexedPng(dir + "/s.png", shot, error)) << error;
  ts::Wav wav;
  EXPECT_TRUE(ts::ReadWav(dir + "/w.wav", wav, error)) << error;
  if (!c.out) {
    EXPECT_EQ(r.out.find("Tavorin"), 0u) << r.out;
  }
  if (!c.err) {
    EXPECT_EQ(r.err, "tavorin: --frames 10: the run ended with 1 key not yet read\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ClosedDescriptor,
                         ::testing::Values(Closed{"Input", true, false, false},
                                           Closed{"Output", false, true, false},
                                           Closed{"Error", false, false, true},
                                           Closed{"All", true, true, true}),
                         [](const ::testing::TestParamInfo<Closed>& p) { return std::string(p.param.name); });

}  // namespace
