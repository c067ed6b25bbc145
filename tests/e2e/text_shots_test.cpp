// Shots of whole screens from the binary: the title screen as the pause
// ends and the screen the program ends on, text or graphics, compared with
// the same program run here; their copies named after the look; refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "demo/program.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/rom_fonts.h"
#include "platform/text_screen.h"
#include "platform/virtual_clock.h"
#include "runtime/system.h"
#include "support/images.h"
#include "support/run_binary.h"
#include "support/text_screen_picture.h"

namespace ts = testing_support;

namespace {

ts::RgbImage ReadPng(const std::string& path) {
  ts::RgbImage image;
  std::string error;
  EXPECT_TRUE(ts::ReadRgbPng(path, image, error)) << error;
  return image;
}

// The program run here as a headless run runs it (a virtual clock that moves
// only in sleeps, ESC after frame 1): the text screen after each sleep until
// graphics, and the screen it ends on.
class HereRun : public platform::DisplaySink, public platform::Clock {
 public:
  HereRun() {
    platform::AttachClock(this);
    platform::AttachDisplay(this);
    platform::PowerOn({});
    rt::ResetRuntime();
    code = rt::RunProgram(ProgramMain);
    platform::CaptureTextScreen(end);
    platform::AttachDisplay(nullptr);
    platform::AttachClock(nullptr);
  }
  uint64_t NowUs() override { return clock_.NowUs(); }
  void SleepUs(uint64_t us) override {
    clock_.SleepUs(us);
    if (!graphics_) platform::CaptureTextScreen(title);
  }
  void ModeChanged(uint8_t mode) override { graphics_ |= mode == 0x13; }
  void FrameFinished(const platform::Frame&) override { platform::TheKeyboard().Push(0x011B); }

  int code = -1;
  platform::TextScreen title, end;

 private:
  platform::VirtualClock clock_;
  bool graphics_ = false;
};

constexpr uint8_t kGrey = 0xAA;  // attribute 07h's foreground

// The 8 x 16 ROM glyph of a 9-dot text mode: a few have a form of their own.
uint8_t GlyphRow(uint8_t code, int y) {
  for (const auto& nine : platform::kRomFont8x16NineDot)
    if (nine.code == code) return nine.rows[static_cast<std::size_t>(y)];
  return platform::kRomFont8x16[code * 16u + static_cast<unsigned>(y)];
}

// The cell's 9 x 16 dots: the ROM glyph in grey on black, the ninth dot black.
void ExpectGlyph(const ts::RgbImage& shot, int column, int row, uint8_t code) {
  for (int y = 0; y < 16; ++y) {
    const uint8_t bits = GlyphRow(code, y);
    for (int x = 0; x < 9; ++x) {
      const bool lit = x < 8 && (bits & (0x80 >> x)) != 0;
      const uint8_t* p = shot.At(column * 9 + x, row * 16 + y);
      const uint8_t want = lit ? kGrey : 0;
      ASSERT_TRUE(p[0] == want && p[1] == want && p[2] == want)
          << "'" << char(code) << "' dot " << x << "," << y << " is " << int(p[0]);
    }
  }
}

TEST(TextShots, TheTitleAndTheEndAreTheScreensTheProgramShowsThen) {
  const std::string dir = ts::MakeTempDir();
  ts::RunResult r =
      ts::Run({.args = {"--headless", "--frames", "5", "--shot", "0:title.png", "--shot", "end:end.png"},
               .workDir = dir});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ts::Names(dir),
            (std::set<std::string>{"title.png", "title-scaled.png", "end.png", "end-scaled.png"}));
  HereRun here;
  ASSERT_EQ(here.code, 0);

  ts::RgbImage title = ReadPng(dir + "/title.png");
  ASSERT_EQ(title.width, 720);
  ASSERT_EQ(title.height, 400);
  EXPECT_FALSE(title.indexed);
  EXPECT_EQ(title.rgb, ts::TextScreenRgb(here.title, here.title.vgaFrame));
  // "Tavorin" on row 1 below the prompt, from the ROM font.
  ExpectGlyph(title, 0, 1, 'T');
  ExpectGlyph(title, 1, 1, 'a');
  // The pause ends 3 s in, at VGA frame 210: the cursor is on, at row 10.
  ASSERT_EQ(here.title.vgaFrame, 210u);
  for (int line = 0; line < 16; ++line) {
    const bool cursor = line == 13 || line == 14;
    EXPECT_EQ(title.At(4, 10 * 16 + line)[0], cursor ? kGrey : 0) << "scan line " << line;
  }

  // After ESC the program sets the text mode again: a cleared page, the
  // cursor at its top left.
  ts::RgbImage end = ReadPng(dir + "/end.png");
  EXPECT_EQ(end.rgb, ts::TextScreenRgb(here.end, here.end.vgaFrame));
  EXPECT_EQ(end.At(4, 13)[0], kGrey);
  EXPECT_EQ(end.At(4, 16 + 13)[0], 0);

  ts::RgbImage copy = ReadPng(dir + "/title-scaled.png");
  EXPECT_EQ(copy.width, 1600);
  EXPECT_EQ(copy.height, 1200);
}

TEST(TextShots, InTheCrtLookTheCopiesAreNamedAfterItAndTheShotsStayExact) {
  const std::string sharp = ts::MakeTempDir(), crt = ts::MakeTempDir();
  const std::vector<std::string> args = {"--headless", "--frames", "3",        "--shot",
                                         "0:t.png",    "--shot",   "end:e.png"};
  ASSERT_EQ(ts::Run({.args = args, .workDir = sharp}).exitCode, 0);
  std::vector<std::string> withCrt = args;
  withCrt.insert(withCrt.end(), {"--look", "crt"});
  ts::RunResult r = ts::Run({.args = withCrt, .workDir = crt});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ts::Names(crt), (std::set<std::string>{"t.png", "t-crt.png", "e.png", "e-crt.png"}));
  EXPECT_EQ(ts::ReadFile(crt + "/t.png"), ts::ReadFile(sharp + "/t.png"));
  EXPECT_NE(ReadPng(crt + "/t-crt.png").rgb, ReadPng(sharp + "/t-scaled.png").rgb);
}

TEST(TextShots, AProgramEndedInGraphicsLeavesTheGraphicsScreen) {
  // Out of heap for the back buffer: the run ends in mode 13h, its video
  // memory cleared and the ramp palette loaded (entry 0 white).
  const std::string heap = ts::MakeTempDir();
  ts::RunResult r = ts::Run(
      {.args = {"--headless", "--frames", "5", "--heap", "32", "--shot", "end:end.png"}, .workDir = heap});
  EXPECT_EQ(r.exitCode, 203) << r.err;
  ts::IndexedImage end;
  std::string error;
  ASSERT_TRUE(ts::ReadIndexedPng(heap + "/end.png", end, error)) << error;
  ASSERT_EQ(end.width, 320);
  ASSERT_EQ(end.height, 200);
  EXPECT_TRUE(end.hasPhys && end.physX == 6 && end.physY == 5);
  EXPECT_EQ(std::set<uint8_t>(end.indices.begin(), end.indices.end()), std::set<uint8_t>{0});
  EXPECT_EQ(std::vector<uint8_t>(end.palette.begin(), end.palette.begin() + 3),
            (std::vector<uint8_t>{255, 255, 255}));

  // A break in the animation: the screen is the last frame shown.
  const std::string broken = ts::MakeTempDir();
  r = ts::Run({.args = {"--headless", "--frames", "50", "--keys", "30:ctrl-break", "--shot", "30:f.png",
                        "--shot", "end:end.png"},
               .workDir = broken});
  EXPECT_EQ(r.exitCode, 255) << r.err;
  EXPECT_EQ(ts::ReadFile(broken + "/end.png"), ts::ReadFile(broken + "/f.png"));
  EXPECT_EQ(ts::ReadFile(broken + "/end-scaled.png"), ts::ReadFile(broken + "/f-scaled.png"));
}

struct Refusal {
  std::vector<std::string> shots;
  std::string says;
};

class TextShotRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(TextShotRefusal, IsOneLineWithExitCodeTwoAndWritesNothing) {
  const std::string dir = ts::MakeTempDir();
  { std::ofstream(dir + "/ro.png") << "keep"; }
  chmod((dir + "/ro.png").c_str(), 0444);
  std::vector<std::string> args = {"--headless", "--frames", "3"};
  args.insert(args.end(), GetParam().shots.begin(), GetParam().shots.end());
  ts::RunResult r = ts::Run({.args = args, .workDir = dir});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tavorin: " + GetParam().says + "\n");
  EXPECT_EQ(ts::Names(dir), std::set<std::string>{"ro.png"});
  EXPECT_EQ(ts::ReadFile(dir + "/ro.png"), "keep");
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextShotRefusal,
    ::testing::Values(Refusal{{"--shot", "0:no/t.png"}, "--shot 0:'no/t.png': directory 'no' does not exist"},
                      Refusal{{"--shot", "end:ro.png"}, "--shot end:'ro.png': is read-only"},
                      Refusal{{"--shot", "0:t.png", "--shot", "0:t.png"},
                              "--shot 0:'t.png': 't.png' is written twice"},
                      Refusal{{"--shot", "0:a.png", "--shot", "end:a.png"},
                              "--shot end:'a.png': 'a.png' is also written by --shot 0:'a.png'"},
                      Refusal{{"--look", "crt", "--shot", "end:a.png", "--shot", "1:a-crt.png"},
                              "--shot 1:'a-crt.png': 'a-crt.png' is also written by --shot end:'a.png'"},
                      Refusal{{"--shot", "end:e.jpg"}, "--shot: 'end:e.jpg' does not end in .png"}));

}  // namespace
