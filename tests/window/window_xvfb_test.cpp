// The window frontend end to end: the binary run against a private Xvfb (a
// test is skipped when Xvfb, xdotool or xwd is missing),
// and without any display. Each test starts its own server on a display
// number the server picks, so the tests can run in parallel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "xvfb_fixture.h"
#include "xvfb_harness.h"

namespace {

using wintest::Binary;
using wintest::Child;
using wintest::Image;
using wintest::Placement;
using wintest::ShowsGraphics;
using wintest::WindowXvfb;

double BestMatch(const Image& capture, const std::vector<Image>& frames, const Placement& rect) {
  double best = 0;
  for (const Image& f : frames) best = std::max(best, wintest::MatchFraction(capture, f, rect));
  return best;
}

// The frames are held a second each (--fps 1), long enough to capture each
// one; every capture must be one of the frames the program drew, as the
// --shot recorder wrote them, scaled into the expected rectangle.
TEST_F(WindowXvfb, ShowsTheProgramsFramesScaledToFourThirdsAndLetterboxedWhenResized) {
  Child child;
  ASSERT_TRUE(Start(child, {"--fps", "1", "--frames", "4", "--shot", "1:f1.png", "--shot", "2:f2.png",
                            "--shot", "3:f3.png", "--shot", "4:f4.png"}));
  const unsigned long window = WaitForWindow(child);
  ASSERT_NE(window, 0u) << Stderr();

  std::vector<Image> wide, normal;
  std::string seen;  // what each capture was, for the failure message
  bool resized = false;
  for (int i = 0; i < 200 && child.Running(); ++i) {
    Image image;
    const bool captured = wintest::CaptureWindow(Display(), window, image);
    seen += captured ? std::to_string(image.w) + "x" + std::to_string(image.h) +
                           (image.AllBlack()       ? " black, "
                            : ShowsGraphics(image) ? ", "
                                                   : " text, ")
                     : "none, ";
    if (captured && ShowsGraphics(image)) {
      if (image.w == 640 && image.h == 480) normal.push_back(image);
      if (image.w == 800 && image.h == 480) wide.push_back(image);
      if (normal.size() >= 2 && !resized) {
        resized = true;
        wintest::Shell(Display(), "xdotool windowsize " + std::to_string(window) + " 800 480");
      }
    }
    wintest::SleepMs(100);
  }
  const auto code = child.Wait(30000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << Stderr();

  std::vector<Image> frames(4);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(wintest::ReadPngRgb(Path("f" + std::to_string(i + 1) + ".png"), frames[i]));
  }
  // 1024 x 768 desktop: the window is 2 x 320 x 240.
  ASSERT_FALSE(normal.empty()) << "no picture at 640 x 480; captures: " << seen;
  for (const Image& c : normal) EXPECT_EQ(BestMatch(c, frames, {0, 0, 640, 480}), 1.0);
  ASSERT_FALSE(wide.empty()) << "no picture after the resize to 800 x 480; captures: " << seen;
  for (const Image& c : wide) EXPECT_EQ(BestMatch(c, frames, {80, 0, 640, 480}), 1.0);
}

TEST_F(WindowXvfb, SquarePixelsAtAnAskedScaleFillTheWindow) {
  Child child;
  ASSERT_TRUE(Start(child, {"--fps", "1", "--frames", "2", "--no-aspect", "--scale", "3", "--shot",
                            "1:f1.png", "--shot", "2:f2.png"}));
  const unsigned long window = WaitForWindow(child);
  ASSERT_NE(window, 0u) << Stderr();
  Image capture;
  ASSERT_TRUE(CaptureUntil(child, window, capture, ShowsGraphics));
  const auto code = child.Wait(30000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << Stderr();
  std::vector<Image> frames(2);
  ASSERT_TRUE(wintest::ReadPngRgb(Path("f1.png"), frames[0]));
  ASSERT_TRUE(wintest::ReadPngRgb(Path("f2.png"), frames[1]));
  ASSERT_EQ(capture.w, 960);
  ASSERT_EQ(capture.h, 600);
  EXPECT_EQ(BestMatch(capture, frames, {0, 0, 960, 600}), 1.0);
}

// Frames are held 2.5 s each (--fps 0.4): Ctrl+F5 and a space typed
// while frame 1 shows are read by frame 2's key test, and ESC typed while
// frame 2 shows ends the program after frame 3. Frame 3 must then be frame 3
// of a scripted run with a space for frame 2: had Ctrl+F5 reached the
// program, it would have flipped the style too.
TEST_F(WindowXvfb, TypedKeysReachTheProgramAndTheScreenshotChordDoesNot) {
  Child child;
  ASSERT_TRUE(Start(child, {"--fps", "0.4", "--shot", "3:w3.png"}));
  const unsigned long window = WaitForWindow(child);
  ASSERT_NE(window, 0u) << Stderr();
  Focus(window);
  Image first;
  ASSERT_TRUE(CaptureUntil(child, window, first, ShowsGraphics));
  Key("ctrl+F5");
  Key("space");
  // The keys must have come while frame 1 was on the screen; a machine too
  // busy for that is told apart from a fault.
  Image still;
  ASSERT_TRUE(wintest::CaptureWindow(Display(), window, still));
  ASSERT_EQ(still.rgb, first.rgb) << "the keys came after frame 1: the machine was too slow for this test";
  Image second;
  ASSERT_TRUE(CaptureUntil(child, window, second,
                           [&](const Image& i) { return ShowsGraphics(i) && i.rgb != first.rgb; }));
  Key("Escape");
  const auto code = child.Wait(30000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << Stderr();
  EXPECT_NE(Stderr().find("tavorin: screenshot " + Path("tavorin-0001.png") + "\n"), std::string::npos)
      << Stderr();

  // The same frames from the machine without a window.
  const std::string ref = wintest::MakeTempDir();
  Child headless;
  ASSERT_TRUE(headless.Start({Binary(), "--headless", "--frames", "3", "--keys", "2:space", "--shot",
                              "1:h1.png", "--shot", "3:h3.png"},
                             {}, ref));
  ASSERT_EQ(headless.Wait(30000), std::optional<int>(0));
  Child unkeyed;
  ASSERT_TRUE(unkeyed.Start({Binary(), "--headless", "--frames", "3", "--shot", "3:a3.png"}, {}, ref));
  ASSERT_EQ(unkeyed.Wait(30000), std::optional<int>(0));

  Image w3, h1, h3, a3, shot;
  ASSERT_TRUE(wintest::ReadPngRgb(Path("w3.png"), w3));
  ASSERT_TRUE(wintest::ReadPngRgb(Path("tavorin-0001.png"), shot));
  ASSERT_TRUE(wintest::ReadPngRgb(ref + "/h1.png", h1));
  ASSERT_TRUE(wintest::ReadPngRgb(ref + "/h3.png", h3));
  ASSERT_TRUE(wintest::ReadPngRgb(ref + "/a3.png", a3));
  EXPECT_NE(h3.rgb, a3.rgb) << "the space should change the style";
  EXPECT_EQ(w3.rgb, h3.rgb) << "frame 3 is not drawn in the style the space gives";
  EXPECT_EQ(shot.rgb, h1.rgb) << "the screenshot is not the frame on the screen";
  if (!HasFailure()) std::filesystem::remove_all(ref);
}

// Without a window manager a fullscreen request changes only SDL's idea of
// the window: it believes in the desktop's 1024 x 768 while the window stays
// 640 x 480. The picture follows the window as it is, whole and in place,
// fullscreen asked from the start and after Alt+Enter back; and Alt+Enter is
// the host's: the frames are those of a run without keys.
TEST_F(WindowXvfb, AFullscreenRequestWithoutAWindowManagerStillShowsTheWholePicture) {
  Child child;
  ASSERT_TRUE(Start(child, {"--fullscreen", "--fps", "1", "--frames", "5", "--shot", "1:f1.png", "--shot",
                            "2:f2.png", "--shot", "3:f3.png", "--shot", "4:f4.png", "--shot", "5:f5.png"}));
  const unsigned long window = WaitForWindow(child);
  ASSERT_NE(window, 0u) << Stderr();
  Focus(window);
  std::vector<Image> fullscreen, back;
  Image image;
  ASSERT_TRUE(CaptureUntil(child, window, image, ShowsGraphics));
  fullscreen.push_back(image);
  Key("alt+Return");
  ASSERT_TRUE(CaptureUntil(child, window, image, [&](const Image& i) {
    return ShowsGraphics(i) && i.rgb != fullscreen.front().rgb;
  }));
  back.push_back(image);
  const auto code = child.Wait(30000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << Stderr();

  std::vector<Image> frames(5);
  for (int n = 1; n <= 5; ++n)
    ASSERT_TRUE(wintest::ReadPngRgb(Path("f" + std::to_string(n) + ".png"), frames[n - 1]));
  for (const Image& c : fullscreen) {
    ASSERT_EQ(c.w, 640);
    ASSERT_EQ(c.h, 480);
    EXPECT_EQ(BestMatch(c, frames, {0, 0, 640, 480}), 1.0) << "fullscreen asked";
  }
  for (const Image& c : back) {
    ASSERT_EQ(c.w, 640);
    ASSERT_EQ(c.h, 480);
    EXPECT_EQ(BestMatch(c, frames, {0, 0, 640, 480}), 1.0) << "back from fullscreen";
  }

  const std::string ref = wintest::MakeTempDir();
  Child headless;
  ASSERT_TRUE(headless.Start({Binary(), "--headless", "--frames", "5", "--shot", "2:h2.png", "--shot",
                              "3:h3.png", "--shot", "4:h4.png", "--shot", "5:h5.png"},
                             {}, ref));
  ASSERT_EQ(headless.Wait(30000), std::optional<int>(0));
  for (int n = 2; n <= 5; ++n) {
    Image shown, keyless;
    ASSERT_TRUE(wintest::ReadPngRgb(Path("f" + std::to_string(n) + ".png"), shown));
    ASSERT_TRUE(wintest::ReadPngRgb(ref + "/h" + std::to_string(n) + ".png", keyless));
    EXPECT_EQ(shown.rgb, keyless.rgb) << "frame " << n << " differs from a run without keys";
  }
  if (!HasFailure()) std::filesystem::remove_all(ref);
}

TEST_F(WindowXvfb, ClosingTheWindowIsABreak) {
  Child child;
  ASSERT_TRUE(Start(child, {}));
  const unsigned long window = WaitForWindow(child);
  ASSERT_NE(window, 0u) << Stderr();
  Image shown;
  ASSERT_TRUE(CaptureUntil(child, window, shown, [](const Image& i) { return !i.AllBlack(); }));
  std::string why;
  ASSERT_TRUE(wintest::RequestClose(Display(), window, why)) << why;
  // A close asked for the window to go: it does not stay on the final screen.
  const auto code = child.Wait(30000);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 255) << Stderr();
  EXPECT_NE(Stdout().find("user break"), std::string::npos) << Stdout();
}

// Selection: with no display the window frontend says so in one line and
// the run ends with exit code 2, nothing else on standard error.
TEST(WindowSelection, WithoutADisplayTheWindowIsRefusedInOneLine) {
  if (Binary().empty()) GTEST_SKIP() << "TAVORIN_BINARY is not set";
  const std::string dir = wintest::MakeTempDir();
  Child child;
  ASSERT_TRUE(child.Start({Binary(), "--frontend", "window", "--frames", "1"},
                          {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}, dir));
  const auto code = child.Wait(30000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 2);
  const std::string err = wintest::ReadFile(dir + "/stderr.txt");
  EXPECT_EQ(err.rfind("tavorin: --frontend window: no display", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_EQ(wintest::ReadFile(dir + "/stdout.txt"), "");
  std::filesystem::remove_all(dir);
}

// SDL's dummy driver has no vsync and no accelerated renderer: the frontend
// falls back to the software renderer and its own clock, and runs through.
TEST(WindowSelection, RunsToTheEndUnderSdlsDummyDriver) {
  if (Binary().empty()) GTEST_SKIP() << "TAVORIN_BINARY is not set";
  const std::string dir = wintest::MakeTempDir();
  Child child;
  ASSERT_TRUE(child.Start({Binary(), "--frontend", "window", "--fps", "0", "--frames", "30"},
                          {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, dir));
  const auto code = child.Wait(60000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << wintest::ReadFile(dir + "/stderr.txt");
  EXPECT_EQ(wintest::ReadFile(dir + "/stderr.txt"), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
