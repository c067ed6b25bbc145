// Ctrl+F7's tap: a recorder started mid-run is told the mode and the
// speaker's state with its first frame, gets everything after, and nothing
// once stopped.
#include "host/window/recording_tap.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace host::window {
namespace {

// Writes down what it is told, as lines.
class Notebook : public Recorder {
 public:
  explicit Notebook(std::vector<std::string>& lines) : lines_(lines) {}
  void ModeChanged(uint8_t mode) override { lines_.push_back("mode " + std::to_string(mode)); }
  void FrameFinished(const platform::Frame& f) override {
    lines_.push_back("frame " + std::to_string(f.number) + " at " + std::to_string(f.timeUs));
  }
  void SpeakerChanged(uint64_t t, const platform::SpeakerState& s) override {
    lines_.push_back("speaker " + std::to_string(s.divisor) + (s.Sounding() ? " on" : " off") + " at " +
                     std::to_string(t));
  }
  std::string Finish(uint64_t endUs) override {
    lines_.push_back("finish at " + std::to_string(endUs));
    return "";
  }

 private:
  std::vector<std::string>& lines_;
};

struct TapFixture {
  std::array<uint8_t, 64000> pixels{};
  std::array<uint8_t, 768> dac{};
  RecordingTap tap;
  platform::Frame Frame(uint64_t n, uint64_t t) { return {n, t, pixels.data(), dac.data()}; }
};

TEST(RecordingTap, ARecorderStartedMidRunStartsFromTheMachinesState) {
  TapFixture f;
  std::vector<std::string> lines;
  f.tap.ModeChanged(0x13);
  f.tap.SpeakerChanged(1000, {1193, true, true});
  f.tap.FrameFinished(f.Frame(1, 14'000));
  EXPECT_FALSE(f.tap.Active());

  f.tap.Start(std::make_unique<Notebook>(lines));
  EXPECT_TRUE(f.tap.Active());
  f.tap.FrameFinished(f.Frame(2, 28'000));
  f.tap.SpeakerChanged(30'000, {1193, false, false});
  f.tap.FrameFinished(f.Frame(3, 42'000));
  uint64_t endUs = 0;
  std::unique_ptr<Recorder> r = f.tap.Stop(endUs);
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(f.tap.Active());
  // Nothing reaches a stopped recorder.
  f.tap.FrameFinished(f.Frame(4, 56'000));
  EXPECT_EQ(r->Finish(endUs), "");

  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "mode 19");
  EXPECT_EQ(lines[1], "speaker 1193 on at 28000");  // the state, when the recording's first frame is
  EXPECT_EQ(lines[2], "frame 2 at 28000");
  EXPECT_EQ(lines[3], "speaker 1193 off at 30000");
  EXPECT_EQ(lines[4], "frame 3 at 42000");
  EXPECT_EQ(lines[5].rfind("finish at ", 0), 0u);
  // The end is no earlier than the last thing the tap saw.
  EXPECT_GE(endUs, 42'000u);
}

TEST(RecordingTap, StoppingWithoutARecorderGivesNone) {
  TapFixture f;
  uint64_t endUs = 0;
  EXPECT_EQ(f.tap.Stop(endUs), nullptr);
  f.tap.FrameFinished(f.Frame(1, 14'000));  // and frames go nowhere
}

}  // namespace
}  // namespace host::window
