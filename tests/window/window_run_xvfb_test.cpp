// The window from the first line of the run to the last, end to end under a
// private Xvfb: the prompt and the title as the machine has them, the
// critical-error dialogue answered in the window, the final screen kept
// after a break until a key, the crt look and Alt+L, outputs that fail, a
// --scale too large, and a display that goes away under a recording.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/look/look.h"
#include "host/options.h"
#include "host/session.h"
#include "host/window/scaling.h"
#include "platform/text_screen.h"
#include "support/images.h"
#include "xvfb_fixture.h"
#include "xvfb_harness.h"

namespace {

using wintest::Child;
using wintest::Image;
using wintest::ShowsGraphics;
using wintest::WindowXvfb;

// The text screen as the machine has it when the title pause begins: the
// program run here, headless, its screens taken as they come.
class TitleScreen : public platform::DisplaySink {
 public:
  void ModeChanged(uint8_t) override { graphics_ = true; }
  void FrameFinished(const platform::Frame&) override {}
  void TextChanged(const platform::TextScreen& screen) override {
    if (!graphics_) screen_ = screen;
  }
  static platform::TextScreen Take() {
    host::Options options;
    options.frontend = host::FrontendKind::kHeadless;
    options.frames = 1;
    options.noSound = true;
    host::Session session(options);
    TitleScreen sink;
    session.AddDisplaySink(&sink);
    // The title would go to the test's own output.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    std::FILE* null = std::fopen("/dev/null", "w");
    dup2(fileno(null), STDOUT_FILENO);
    session.RunProgram();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::fclose(null);
    return sink.screen_;
  }

 private:
  bool graphics_ = false;
  platform::TextScreen screen_;
};

// What the sharp look draws of the screen at the frame, as RGB.
Image Drawn(const platform::TextScreen& screen, uint64_t vgaFrame, int w, int h) {
  std::vector<uint8_t> indices(static_cast<std::size_t>(screen.width) * screen.height);
  platform::RenderTextScreen(screen, vgaFrame, indices.data());
  std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * h);
  host::look::DrawLook({screen.width, screen.height, indices.data(), screen.dac.data(), false},
                       host::look::Look::kSharp, {pixels.data(), w, w, h, host::look::kArgb8888});
  Image out;
  out.w = w;
  out.h = h;
  for (const uint32_t p : pixels) {
    out.rgb.push_back(static_cast<uint8_t>(p >> 16));
    out.rgb.push_back(static_cast<uint8_t>(p >> 8));
    out.rgb.push_back(static_cast<uint8_t>(p));
  }
  return out;
}

// The window opens as the program starts and shows its text screen: the
// prompt line and the title, pixel for pixel as the machine's picture of
// that screen drawn by the sharp look at the window's size (with the cursor
// in either of its phases), while the title pause still runs.
TEST_F(WindowXvfb, ShowsThePromptAndTheTitleAsTheProgramStarts) {
  const platform::TextScreen title = TitleScreen::Take();
  ASSERT_NE(title.cells[0], 0) << "the machine's title screen";
  // 1024 x 768: a 640 x 480 window, filled by the 4:3 picture.
  const Image cursorOn = Drawn(title, 0, 640, 480);
  const Image cursorOff = Drawn(title, platform::kCursorBlinkFrames, 640, 480);
  ASSERT_NE(cursorOn.rgb, cursorOff.rgb) << "the cursor shows in one phase only";

  const auto started = std::chrono::steady_clock::now();
  Child child;
  ASSERT_TRUE(Start(child, {"--frames", "1"}));
  const unsigned long window = WaitForWindow(child);
  ASSERT_NE(window, 0u) << Stderr();
  Image shown;
  const bool seen = CaptureUntil(
      child, window, shown, [&](const Image& i) { return i.rgb == cursorOn.rgb || i.rgb == cursorOff.rgb; });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_TRUE(seen) << "the title screen never showed; last capture " << shown.w << "x" << shown.h
                    << (wintest::OnlyTextColours(shown) ? " text" : " not text");
  // Seen before the title pause ends (it is 3 s); how soon is printed.
  EXPECT_LT(seconds, 3.0);
  std::printf("the title showed %.2f s after the start\n", seconds);
  const auto code = child.Wait(30000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << Stderr();
}

// Whether two captures of a text screen differ by more than the blinking
// cursor: in more than one character cell (9 x 16 dots, at 640 x 480 no more
// than 9 x 20 pixels).
bool ChangedBeyondACell(const Image& a, const Image& b) {
  if (a.w != b.w || a.h != b.h) return true;
  int x0 = a.w, y0 = a.h, x1 = -1, y1 = -1;
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) {
      if (std::equal(a.At(x, y), a.At(x, y) + 3, b.At(x, y))) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  return x1 >= 0 && (x1 - x0 >= 9 || y1 - y0 >= 20);
}

// A failing standard output: the critical-error dialogue is on the screen
// and waits for its answer; B typed in the window breaks, and the exit
// report's own failing write asks again; a second B ends the program with
// 255. Its final screen (text) stays, the title says how it ended, and only
// a key typed afterwards ends the run, with the program's exit code.
TEST_F(WindowXvfb, TheDialogueIsAnsweredInTheWindowAndTheFinalScreenStaysUntilAKey) {
  Child child;
  ASSERT_TRUE(Start(child, {}, {.cwd = "", .stdoutPath = "/dev/full"}));
  const unsigned long window = WaitForWindow(child);
  ASSERT_NE(window, 0u) << Stderr();
  Focus(window);
  // The dialogue: text on the second row, where the title would have gone.
  auto rowHasText = [](const Image& i, int row) {
    for (int y = row * 480 / 25; y < (row + 1) * 480 / 25; ++y) {
      for (int x = 0; x < i.w; ++x) {
        if ((i.At(x, y)[0] | i.At(x, y)[1] | i.At(x, y)[2]) != 0) return true;
      }
    }
    return false;
  };
  Image dialogue;
  ASSERT_TRUE(CaptureUntil(child, window, dialogue,
                           [&](const Image& i) { return wintest::OnlyTextColours(i) && rowHasText(i, 1); }));
  wintest::SleepMs(300);
  Image still;
  ASSERT_TRUE(wintest::CaptureWindow(Display(), window, still));
  EXPECT_FALSE(ChangedBeyondACell(still, dialogue)) << "the dialogue waits for its answer";
  EXPECT_TRUE(child.Running());

  Key("b");
  Image asked;
  ASSERT_TRUE(CaptureUntil(child, window, asked, [&](const Image& i) {
    return ChangedBeyondACell(i, dialogue);
  })) << "B did not act";
  EXPECT_EQ(wintest::WindowName(Display(), window), "Tavorin") << "the program still runs";
  wintest::SleepMs(300);
  Key("b");
  const std::string title = WaitForEndedTitle(child, window);
  EXPECT_EQ(title, "Tavorin - ended: user break (exit code 255); press a key or close the window");
  Image final;
  ASSERT_TRUE(wintest::CaptureWindow(Display(), window, final));
  EXPECT_TRUE(wintest::OnlyTextColours(final) && rowHasText(final, 1)) << "the final text screen";
  wintest::SleepMs(500);
  EXPECT_TRUE(child.Running()) << "the final screen stays until a key";

  Key("space");
  const auto code = child.Wait(30000);
  ASSERT_TRUE(code.has_value()) << "a key ends the kept screen";
  EXPECT_EQ(*code, 255) << Stderr();
}

// The final screen of a run without a coprocessor: the runtime's message in
// the window, kept; a signal (here SIGTERM) ends the wait as a key would,
// since nobody is there to press one.
TEST_F(WindowXvfb, TheKeptFinalScreenShowsTheMessageAndEndsOnASignal) {
  Child child;
  ASSERT_TRUE(Start(child, {"--no-fpu"}));
  // The program ends at once: the window may have its final title already.
  const unsigned long window = WaitForWindow(child, "^Tavorin");
  ASSERT_NE(window, 0u) << Stderr();
  EXPECT_EQ(WaitForEndedTitle(child, window),
            "Tavorin - ended: no numeric coprocessor (exit code 255); press a key or close the window");
  Image final;
  ASSERT_TRUE(CaptureUntil(child, window, final, [](const Image& i) { return wintest::OnlyTextColours(i); }));
  int lit = 0;  // the message's row, below the prompt's
  for (int y = 480 / 25; y < 2 * 480 / 25; ++y) {
    for (int x = 0; x < final.w; ++x) lit += final.At(x, y)[0] == 0xAA ? 1 : 0;
  }
  EXPECT_GT(lit, 100) << "no light grey text on the second row";
  child.Signal(SIGTERM);
  const auto code = child.Wait(10000);
  ASSERT_TRUE(code.has_value()) << "the signal did not end the kept screen";
  EXPECT_EQ(*code, 255);
}

// The mean brightness of each row of the picture's middle half: the crt
// look's beam lines show as a period of three rows at 1600 x 1200 (400
// lines), sharp has no such period.
double BeamContrast(const Image& i) {
  std::vector<double> rows(static_cast<std::size_t>(i.h));
  for (int y = 0; y < i.h; ++y) {
    double sum = 0;
    for (int x = i.w / 4; x < 3 * i.w / 4; ++x) sum += i.At(x, y)[0] + i.At(x, y)[1] + i.At(x, y)[2];
    rows[static_cast<std::size_t>(y)] = sum;
  }
  // Each phase of three summed over the picture: lines are brighter than
  // the gaps between them.
  double phase[3] = {0, 0, 0};
  for (int y = 0; y < i.h; ++y) phase[y % 3] += rows[static_cast<std::size_t>(y)];
  const double hi = std::max({phase[0], phase[1], phase[2]}), lo = std::min({phase[0], phase[1], phase[2]});
  return hi > 0 ? (hi - lo) / hi : 0;
}

TEST_F(WindowXvfb, TheCrtLookShowsBeamLinesAndAltLSwitchesToSharp) {
  UseScreen(1920, 1440);
  Child child;
  ASSERT_TRUE(Start(child, {"--look", "crt", "--scale", "5", "--fps", "2", "--frames", "30"}));
  const unsigned long window = WaitForWindow(child);
  ASSERT_NE(window, 0u) << Stderr();
  Focus(window);
  Image crt, sharp;
  ASSERT_TRUE(CaptureUntil(child, window, crt, [](const Image& i) { return !i.AllBlack() && i.h == 1200; }));
  // The text screen too: 400 lines, not double-scanned, at 3 rows a line.
  EXPECT_GT(BeamContrast(crt), 0.2) << "no beam lines in the text screen";
  ASSERT_TRUE(CaptureUntil(child, window, crt, [](const Image& i) { return !wintest::OnlyTextColours(i); }));
  EXPECT_GT(BeamContrast(crt), 0.2) << "no beam lines in the frame";
  Key("alt+l");
  ASSERT_TRUE(CaptureUntil(child, window, sharp,
                           [](const Image& i) { return ShowsGraphics(i) && BeamContrast(i) < 0.05; }))
      << "Alt+L did not switch to sharp; contrast " << BeamContrast(sharp);
  Key("Escape");
  const auto code = child.Wait(30000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << Stderr() << " (Alt+L or ESC did not reach the window)";
  EXPECT_NE(Stderr().find("tavorin: look sharp\n"), std::string::npos) << Stderr();
  EXPECT_EQ(Stderr().find("drawn sharp"), std::string::npos) << "crt fits at 1200 rows: " << Stderr();
}

// Below 3x the crt look falls back to sharp, and says so once.
TEST_F(WindowXvfb, TheCrtLookTooSmallIsSharpAndSaysSoOnce) {
  Child child;
  ASSERT_TRUE(Start(child, {"--look", "crt", "--fps", "4", "--frames", "8"}));
  const unsigned long window = WaitForWindow(child);
  ASSERT_NE(window, 0u) << Stderr();
  Image frame;
  ASSERT_TRUE(CaptureUntil(child, window, frame, ShowsGraphics));
  const auto code = child.Wait(30000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << Stderr();
  // 640 x 480: every frame row is 2 or 3 rows alike, as sharp draws it.
  EXPECT_LT(BeamContrast(frame), 0.05);
  const std::string err = Stderr();
  const std::string said = "drawn sharp";
  ASSERT_NE(err.find(said), std::string::npos) << err;
  EXPECT_EQ(err.find(said), err.rfind(said)) << "said more than once: " << err;
}

// A screenshot that cannot be written fails the run that otherwise went
// well: exit code 74. The working directory is gone when Ctrl+F5 comes
// (nothing can be made in it, as root too).
TEST_F(WindowXvfb, AFailedScreenshotMakesAGoodRunEndWith74) {
  const std::string gone = Path("gone");
  ASSERT_TRUE(std::filesystem::create_directory(gone));
  Child child;
  ASSERT_TRUE(Start(child, {"--fps", "2"}, {.cwd = gone, .stdoutPath = ""}));
  const unsigned long window = WaitForWindow(child);
  ASSERT_NE(window, 0u) << Stderr();
  Focus(window);
  std::filesystem::remove(gone);
  Image frame;
  ASSERT_TRUE(CaptureUntil(child, window, frame, ShowsGraphics));
  Key("ctrl+F5");
  wintest::SleepMs(300);
  Key("Escape");
  const auto code = child.Wait(30000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 74) << Stderr();
  EXPECT_NE(Stderr().find("tavorin: screenshot failed"), std::string::npos) << Stderr();
}

TEST_F(WindowXvfb, AScaleLargerThanTheScreenIsRefusedBeforeTheProgramStarts) {
  Child child;
  ASSERT_TRUE(Start(child, {"--scale", "4"}));
  const auto code = child.Wait(30000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 2);
  EXPECT_EQ(Stderr(), "tavorin: " + host::window::ScaleRefusal(4, true, 1024, 768) + "\n");
  EXPECT_EQ(Stdout(), "") << "the program did not start";
}

// The display goes while the program runs and records: the X server is
// killed, or the window's connection is (xdotool windowkill, as a window
// manager's "force quit" does). The run ends as after a break, its
// recording complete, nothing of it left behind.
TEST_F(WindowXvfb, ALostDisplayEndsTheRunAsABreakWithItsRecordingComplete) {
  for (const bool killServer : {true, false}) {
    SCOPED_TRACE(killServer ? "server killed" : "window killed");
    const std::string dir = wintest::MakeTempDir();
    wintest::Xvfb xvfb;
    std::string why;
    ASSERT_TRUE(xvfb.Start(1024, 768, why)) << why;
    Child child;
    ASSERT_TRUE(child.Start({wintest::Binary(), "--frontend", "window", "--fps", "20", "--record", "r.gif"},
                            {{"DISPLAY", xvfb.Display()},
                             {"SDL_VIDEODRIVER", ""},
                             {"WAYLAND_DISPLAY", ""},
                             {"SDL_AUDIODRIVER", "dummy"}},
                            dir));
    unsigned long window = 0;
    for (int i = 0; i < 300 && child.Running() && window == 0; ++i) {
      window = wintest::FindWindow(xvfb.Display());
      wintest::SleepMs(20);
    }
    ASSERT_NE(window, 0u);
    Image frame;
    for (int i = 0; i < 200 && child.Running(); ++i) {
      if (wintest::CaptureWindow(xvfb.Display(), window, frame) && ShowsGraphics(frame)) break;
      wintest::SleepMs(50);
    }
    ASSERT_TRUE(ShowsGraphics(frame)) << "no frame was recorded before the display went";
    if (killServer) {
      xvfb.Kill();
    } else {
      wintest::Shell(xvfb.Display(), "xdotool windowkill " + std::to_string(window));
    }
    const auto code = child.Wait(30000);
    const std::string err = wintest::ReadFile(dir + "/stderr.txt");
    ASSERT_TRUE(code.has_value()) << "the run did not end: " << err;
    EXPECT_EQ(*code, 255) << err;
    EXPECT_NE(wintest::ReadFile(dir + "/stdout.txt").find("user break"), std::string::npos);
    std::vector<testing_support::GifFrame> frames;
    bool loops = false;
    std::string error;
    EXPECT_TRUE(testing_support::ReadGif(dir + "/r.gif", frames, loops, error)) << error;
    EXPECT_GE(frames.size(), 1u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"r.gif", "stderr.txt", "stdout.txt"})) << "a temporary left";
    if (!HasFailure()) std::filesystem::remove_all(dir);
  }
}

}  // namespace
