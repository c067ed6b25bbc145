// The binary run headless: the title byte for byte, exit codes, shots that
// match the renderer, a GIF that decodes to the frames it kept.
#include <gtest/gtest.h>

#include <regex>

#include "demo/scene.h"
#include "ellipse/ellipse.h"
#include "platform/machine.h"
#include "runtime/system.h"
#include "support/images.h"
#include "support/run_binary.h"
#include "video/frame_buffer.h"

namespace ts = testing_support;

namespace {

ts::IndexedImage Shot(const std::string& path) {
  ts::IndexedImage image;
  std::string error;
  EXPECT_TRUE(ts::ReadIndexedPng(path, image, error)) << error;
  return image;
}

TEST(HeadlessRun, PrintsTheTitleAndEndsWithExitCodeZeroAndNoReport) {
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "3"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Row 3 is the credit line, ours; everything else is the program's own.
  std::regex title(
      "Tavorin: 6/98  Tavorin\r\n\r\n"
      "[^\r\n]+\r\n\r\n"
      "   100 elements animated\r\n\r\n"
      " <blanc> change animation\r\n"
      "  <ESC> to exit\r\n\r\n");
  EXPECT_TRUE(std::regex_match(r.out, title)) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(HeadlessRun, LastElementOfFrameOneMatchesTheRenderer) {
  std::string dir = ts::MakeTempDir();
  ts::RunResult r = ts::Run({.args = {"--headless", "--frames", "2", "--shot", "1:one.png"}, .workDir = dir});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ts::IndexedImage shot = Shot(dir + "/one.png");
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 200);

  // Element 100 is drawn last, so every pixel it sets survives in the frame.
  platform::PowerOn({});
  rt::ResetRuntime();
  SetUpScene();
  Element e = ElementTable[100];
  e.phase = static_cast<uint8_t>(e.phase + 3);
  int16_t rxE = static_cast<int16_t>(e.rx + (SineTable[e.phase] >> 4));
  int16_t ryE = static_cast<int16_t>(e.ry + (CosineTable[e.phase] >> 4));
  e.x = static_cast<int16_t>(e.x + e.dx);
  e.y = static_cast<int16_t>(e.y + e.dy);
  ASSERT_FALSE(e.x <= rxE + 3 || e.x >= 316 - rxE);  // no bounce in frame 1
  ASSERT_FALSE(e.y < ryE + 3 || e.y > 196 - ryE);

  static uint8_t alone[65536];
  InitFrameBuffer();
  DrawTarget = alone;
  ClearTarget();
  DrawEllipseA(e.x, e.y, rxE, ryE, static_cast<uint8_t>(e.colour));
  int drawn = 0;
  for (int i = 0; i < 64000; ++i) {
    if (alone[i] == 0) continue;
    ++drawn;
    ASSERT_EQ(shot.indices[static_cast<std::size_t>(i)], alone[i]) << "pixel " << i % 320 << "," << i / 320;
  }
  EXPECT_GT(drawn, 40);
  // The ramp palette: entry 0 white, ramp 15's last entry black.
  EXPECT_EQ(shot.palette[0], 255);
  EXPECT_EQ(shot.palette[255 * 3], 0);
}

TEST(HeadlessRun, GifDecodesToTheShotsOfTheFramesItKept) {
  std::string dir = ts::MakeTempDir();
  std::vector<std::string> args = {"--headless", "--frames", "40", "--record", "demo.gif"};
  for (int f = 1; f <= 40; ++f) {
    args.push_back("--shot");
    args.push_back(std::to_string(f) + ":s" + std::to_string(f) + ".png");
  }
  ts::RunResult r = ts::Run({.args = args, .workDir = dir, .env = {}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<ts::GifFrame> frames;
  bool loops = false;
  std::string error;
  ASSERT_TRUE(ts::ReadGif(dir + "/demo.gif", frames, loops, error)) << error;
  EXPECT_TRUE(loops);
  ASSERT_GE(frames.size(), 15u);
  ASSERT_LE(frames.size(), 25u);  // about every second frame at 70.086 per second

  // Each kept frame equals one of the shots, in order.
  std::size_t next = 1;
  int totalCs = 0;
  for (const ts::GifFrame& g : frames) {
    EXPECT_GE(g.delayCs, 2);
    totalCs += g.delayCs;
    bool found = false;
    for (; next <= 40 && !found; ++next) {
      ts::IndexedImage s = Shot(dir + "/s" + std::to_string(next) + ".png");
      found = s.indices == g.canvas;
    }
    EXPECT_TRUE(found) << "a GIF frame equals no later shot";
  }
  // Unpaced, the frames are timed at 70.086 per second: 40 frames take 57 cs.
  EXPECT_NEAR(totalCs, 57, 3);
}

TEST(HeadlessRun, AKeyChangesTheStyleFromTheNextFrame) {
  std::string plain = ts::MakeTempDir(), keyed = ts::MakeTempDir();
  ASSERT_EQ(ts::Run({.args = {"--headless", "--frames", "6", "--shot", "5:a.png", "--shot", "6:b.png"},
                     .workDir = plain})
                .exitCode,
            0);
  ASSERT_EQ(ts::Run({.args = {"--headless", "--frames", "6", "--keys", "5:space", "--shot", "5:a.png",
                              "--shot", "6:b.png"},
                     .workDir = keyed})
                .exitCode,
            0);
  EXPECT_EQ(Shot(plain + "/a.png").indices, Shot(keyed + "/a.png").indices);
  EXPECT_NE(Shot(plain + "/b.png").indices, Shot(keyed + "/b.png").indices);
}

TEST(HeadlessRun, RunsAreTheSameEveryTime) {
  std::string a = ts::MakeTempDir(), b = ts::MakeTempDir();
  ts::Run({.args = {"--headless", "--frames", "50", "--keys", "20:x", "--shot", "50:f.png"}, .workDir = a});
  ts::Run({.args = {"--headless", "--frames", "50", "--keys", "20:x", "--shot", "50:f.png"}, .workDir = b});
  EXPECT_EQ(ts::ReadFile(a + "/f.png"), ts::ReadFile(b + "/f.png"));
}

TEST(HeadlessRun, EscInTheKeysEndsTheRun) {
  ts::RunResult r = ts::Run({.args = {"--headless", "--keys", "0:esc"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(HeadlessRun, AnExtendedKeyWhoseScanCodeReadsAsEscEndsTheRunAFrameLater) {
  // Character 00h, scan code 1Bh: read as 0 at frame 5, then as 27 at frame 6.
  ts::RunResult r = ts::Run({.args = {"--headless", "--keys", "5:0x1B00", "--bench"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("bench: the animation: 6 frames"), std::string::npos) << r.err;
}

// The ring holds 15 keys and the program reads one a frame: ESC must not
// wait behind thousands.
TEST(HeadlessRun, FramesEndsTheRunAfterItsFrameWithKeysStillQueued) {
  std::string keys;
  for (int i = 0; i < 32'000; ++i) keys += (i ? "," : "") + std::string("1:a");
  keys += ",10:b";
  const std::string dir = ts::MakeTempDir();
  ts::RunResult r =
      ts::Run({.args = {"--headless", "--frames", "10", "--keys", keys, "--record", "r.gif", "--bench"},
               .workDir = dir});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Frames 1 to 9 read one each; ESC is frame 10's, before its own key.
  EXPECT_NE(r.err.find("tavorin: --frames 10: the run ended with 31992 keys not yet read\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("bench: the animation: 10 frames"), std::string::npos) << r.err;
}

}  // namespace
