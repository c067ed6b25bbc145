// Shots of whole screens on a machine: the title screen when the first pause
// ends, the screen the program ends on (text, or mode 13h's video memory),
// copies drawn in the look, and the window's shot of a text screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/look/look.h"
#include "host/recorders/recorders.h"
#include "host/recorders/shot_picture.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "platform/vga.h"
#include "platform/virtual_clock.h"
#include "recorders_test_support.h"
#include "support/images.h"
#include "support/text_screen_picture.h"

namespace {

namespace ts = testing_support;
using host::Look;
using host::ShotKind;
using recorder_test::TempDir;

ts::RgbImage ReadPng(const std::string& path) {
  ts::RgbImage image;
  std::string error;
  EXPECT_TRUE(ts::ReadRgbPng(path, image, error)) << path << ": " << error;
  return image;
}

void SetMode(uint8_t mode) {
  platform::Registers regs{};
  regs.ax = mode;
  platform::Interrupt(0x10, regs);
}

// A powered-on machine on a virtual clock: the DOS prompt on the text screen.
class MachineShot : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AttachClock(&clock_);
    platform::PowerOn(platform::MachineConfig{});
  }
  void TearDown() override { platform::AttachClock(nullptr); }

  // One slice of a pause: the clock moves on, the recorder hears of it.
  void Sleep(host::Recorder& recorder, uint64_t us) {
    clock_.SleepUs(us);
    recorder.Slept();
  }

  platform::VirtualClock clock_;
};

TEST_F(MachineShot, TheTitleShotIsTheScreenAfterTheLastSleepBeforeItChanged) {
  TempDir dir;
  std::string error;
  auto recorder =
      host::MakeShotRecorder({{0, dir / "title.png", ShotKind::kTitle}}, true, Look::kSharp, error);
  ASSERT_TRUE(recorder) << error;
  // VGA frames 3 and then 8: the cursor on, then off.
  Sleep(*recorder, 50'000);
  Sleep(*recorder, 70'000);
  platform::TextScreen expected;
  platform::CaptureTextScreen(expected);
  ASSERT_FALSE(platform::CursorBlinkOn(expected.vgaFrame));
  EXPECT_TRUE(dir.Names().empty()) << "the pause may go on";
  // What the program writes after the pause is not in the shot.
  platform::TextMemory()[2 * 80 * 5] = 'X';
  Sleep(*recorder, 10'000);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"title.png", "title-scaled.png"}));
  EXPECT_EQ(recorder->Finish(clock_.NowUs()), "");

  ts::RgbImage shot = ReadPng(dir / "title.png");
  ASSERT_EQ(shot.width, 720);
  ASSERT_EQ(shot.height, 400);
  EXPECT_FALSE(shot.indexed);
  EXPECT_EQ(shot.rgb, ts::TextScreenRgb(expected, expected.vgaFrame));
  // 720 x 400 shown 4:3: a pixel is 20 wide to 27 tall.
  EXPECT_TRUE(shot.hasPhys);
  EXPECT_EQ(shot.physX, 27u);
  EXPECT_EQ(shot.physY, 20u);
  ts::RgbImage copy = ReadPng(dir / "title-scaled.png");
  EXPECT_EQ(copy.width, 1600);
  EXPECT_EQ(copy.height, 1200);
  EXPECT_FALSE(copy.hasPhys);
}

TEST_F(MachineShot, AModeSetEndsThePauseAndTheEndShotIsTheGraphicsScreen) {
  TempDir dir;
  std::string error;
  auto recorder =
      host::MakeShotRecorder({{0, dir / "title.png", ShotKind::kTitle}, {0, dir / "end.png", ShotKind::kEnd}},
                             false, Look::kSharp, error);
  ASSERT_TRUE(recorder) << error;
  Sleep(*recorder, 3'000'000);
  platform::TextScreen title;
  platform::CaptureTextScreen(title);
  SetMode(0x13);
  recorder->ModeChanged(0x13);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"title.png"});
  EXPECT_EQ(ReadPng(dir / "title.png").rgb, ts::TextScreenRgb(title, title.vgaFrame));

  // The program ends in mode 13h: video memory and the DAC as they stand.
  for (int i = 0; i < platform::kScreenBytes; ++i) platform::VideoMemory()[i] = static_cast<uint8_t>(i / 320);
  EXPECT_EQ(recorder->Finish(clock_.NowUs()), "");
  ts::IndexedImage end;
  ASSERT_TRUE(ts::ReadIndexedPng(dir / "end.png", end, error)) << error;
  ASSERT_EQ(end.width, 320);
  ASSERT_EQ(end.height, 200);
  EXPECT_EQ(0, std::memcmp(end.indices.data(), platform::VideoMemory(), platform::kScreenBytes));
  const uint8_t* dac = platform::TheVga().Dac();
  for (int i = 0; i < 768; ++i) ASSERT_EQ(end.palette[i], platform::DacTo8(dac[i])) << i;
}

TEST_F(MachineShot, TheEndShotOfATextScreenIsItsPictureAtTheEnd) {
  TempDir dir;
  std::string error;
  auto recorder = host::MakeShotRecorder({{0, dir / "end.png", ShotKind::kEnd}}, false, Look::kSharp, error);
  ASSERT_TRUE(recorder) << error;
  clock_.SleepUs(1'234'567);
  platform::TextMemory()[0] = 'E';
  platform::TextScreen expected;
  platform::CaptureTextScreen(expected);
  EXPECT_EQ(recorder->Finish(clock_.NowUs()), "");
  EXPECT_EQ(ReadPng(dir / "end.png").rgb, ts::TextScreenRgb(expected, expected.vgaFrame));
}

TEST_F(MachineShot, ATitleShotOfARunWithoutAPauseIsReported) {
  TempDir dir;
  std::string error;
  auto recorder = host::MakeShotRecorder({{0, dir / "t.png", ShotKind::kTitle}}, true, Look::kSharp, error);
  ASSERT_TRUE(recorder) << error;
  // A mode set before any pause ends no pause.
  recorder->ModeChanged(0x13);
  EXPECT_EQ(recorder->Finish(0),
            "--shot 0:'" + (dir / "t.png") + "': the title pause never came (the program ended before it)");
  EXPECT_TRUE(dir.Names().empty());
}

// ---- Copies in the look ------------------------------------------------------

// Mean brightness of each row of an RGB picture.
std::vector<double> RowMeans(const ts::RgbImage& image) {
  std::vector<double> means;
  for (int y = 0; y < image.height; ++y) {
    double sum = 0;
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) sum += image.At(x, y)[c];
    means.push_back(sum / (3.0 * image.width));
  }
  return means;
}

TEST(ShotCopy, CrtDrawsTheBeamLinesAndNamesItsCopyAfterTheLook) {
  TempDir dir;
  recorder_test::TestFrame white;
  white.dac.fill(63);
  std::string error;
  auto crt = host::MakeShotRecorder({{1, dir / "c.png"}}, true, Look::kCrt, error);
  auto sharp = host::MakeShotRecorder({{1, dir / "s.png"}}, true, Look::kSharp, error);
  ASSERT_TRUE(crt && sharp) << error;
  crt->FrameFinished(white.View(1, 0));
  sharp->FrameFinished(white.View(1, 0));
  ASSERT_EQ(crt->Finish(0), "");
  ASSERT_EQ(sharp->Finish(0), "");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"c.png", "c-crt.png", "s.png", "s-scaled.png"}));
  // The exact picture is the same in either look.
  EXPECT_EQ(recorder_test::ReadBytes(dir / "c.png"), recorder_test::ReadBytes(dir / "s.png"));

  ts::RgbImage copy = ReadPng(dir / "c-crt.png");
  ASSERT_EQ(copy.width, 1600);
  ASSERT_EQ(copy.height, 1200);
  EXPECT_FALSE(copy.indexed);
  EXPECT_NE(copy.rgb, ReadPng(dir / "s-scaled.png").rgb);
  // 400 beam lines at 3 rows each: row means repeat every 3 rows, and the
  // darkest row of a line (its gap) is clearly below the brightest.
  std::vector<double> rows = RowMeans(copy);
  for (int y = 300; y < 900; ++y) ASSERT_NEAR(rows[y], rows[y + 3], 0.5) << y;
  const double bright = std::max({rows[600], rows[601], rows[602]});
  const double dark = std::min({rows[600], rows[601], rows[602]});
  EXPECT_GT(bright, dark + 10);
}

TEST(ShotCopy, TheSharpCopyOfAFrameIsWhatSharpDrawsAt1600x1200) {
  TempDir dir;
  recorder_test::TestFrame frame;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i)
    frame.pixels[i] = static_cast<uint8_t>((i * 7 + i / 320) % 256);
  for (std::size_t i = 0; i < frame.dac.size(); ++i) frame.dac[i] = static_cast<uint8_t>((i * 5) % 64);
  std::string error;
  auto recorder = host::MakeShotRecorder({{1, dir / "f.png"}}, true, Look::kSharp, error);
  ASSERT_TRUE(recorder) << error;
  recorder->FrameFinished(frame.View(1, 0));
  ASSERT_EQ(recorder->Finish(0), "");

  std::vector<uint32_t> drawn(1600 * 1200);
  host::look::DrawLook({320, 200, frame.pixels.data(), frame.dac.data(), true}, Look::kSharp,
                       {drawn.data(), 1600, 1600, 1200, host::look::kRgbaBytes});
  ts::RgbImage copy = ReadPng(dir / "f-scaled.png");
  ASSERT_TRUE(copy.indexed);  // the 5 x 6 blocks keep the frame's own indices
  ASSERT_EQ(copy.rgb.size(), drawn.size() * 3);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    uint8_t rgba[4];
    std::memcpy(rgba, &drawn[i], 4);
    ASSERT_EQ(0, std::memcmp(rgba, &copy.rgb[3 * i], 3)) << "pixel " << i % 1600 << "," << i / 1600;
  }
}

// ---- The window's shot of a text screen ------------------------------------

TEST_F(MachineShot, AScreenshotOfTheTextScreenWritesThePairNamedAfterTheLook) {
  TempDir dir;
  recorder_test::InDirectory here(dir.Path());
  // A lone copy holds its number in either look.
  recorder_test::WriteBytes("tavorin-0002-crt.png", "keep");
  platform::TextScreen text;
  platform::CaptureTextScreen(text);
  std::string error;
  const std::string here1 = (std::filesystem::current_path() / "tavorin-0001.png").string();
  EXPECT_EQ(host::SaveScreenshot({nullptr, &text}, true, Look::kCrt, error), here1) << error;
  const std::string here3 = (std::filesystem::current_path() / "tavorin-0003.png").string();
  EXPECT_EQ(host::SaveScreenshot({nullptr, &text}, true, Look::kSharp, error), here3) << error;
  EXPECT_EQ(dir.Names(),
            (std::set<std::string>{"tavorin-0001.png", "tavorin-0001-crt.png", "tavorin-0002-crt.png",
                                   "tavorin-0003.png", "tavorin-0003-scaled.png"}));
  ts::RgbImage shot = ReadPng("tavorin-0001.png");
  EXPECT_EQ(shot.rgb, ts::TextScreenRgb(text, text.vgaFrame));
  EXPECT_EQ(ReadPng("tavorin-0003.png").rgb, shot.rgb);
  ts::RgbImage crt = ReadPng("tavorin-0001-crt.png"), sharp = ReadPng("tavorin-0003-scaled.png");
  EXPECT_EQ(crt.width, 1600);
  EXPECT_EQ(sharp.height, 1200);
  EXPECT_NE(crt.rgb, sharp.rgb);

  // Nothing shown yet: no shot, no name taken.
  EXPECT_EQ(host::SaveScreenshot({nullptr, nullptr}, true, Look::kSharp, error), "");
  EXPECT_EQ(error, "no screen to save yet");
  EXPECT_EQ(dir.Names().size(), 5u);
}

}  // namespace
