// The window's recordings against a private Xvfb: a run started with a
// standard descriptor closed (which the X connection or a recording would
// otherwise take), and the same script recorded in the window and headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/images.h"
#include "xvfb_harness.h"

namespace ts = testing_support;

namespace {

using wintest::Child;

// An unset variable and an empty one both come back as "", so SetUp needs only one check.
std::string Binary() {
  const char* b = std::getenv("TAVORIN_BINARY");
  return b != nullptr ? b : "";
}

class WindowRecordingsXvfb : public ::testing::Test {
 protected:
  // GTEST_SKIP and a failed ASSERT both return from here, and gtest then leaves out the test body
  // but still calls TearDown, possibly with dir_ still empty.
  void SetUp() override {
    if (Binary().empty()) GTEST_SKIP() << "TAVORIN_BINARY is not set";
    for (const char* tool : {"Xvfb", "xdotool"}) {
      if (!wintest::OnPath(tool)) GTEST_SKIP() << tool << " is not installed (tools/deps.sh test)";
    }
    std::string why;
    ASSERT_TRUE(xvfb_.Start(1024, 768, why)) << why;
    dir_ = wintest::MakeTempDir();
    ASSERT_FALSE(dir_.empty());
  }
  // A failed test keeps its directory, so its recording and stderr.txt can be looked at.
  void TearDown() override {
    if (!dir_.empty() && !HasFailure()) std::filesystem::remove_all(dir_);
  }
  std::map<std::string, std::string> Env() const {
    return {{"DISPLAY", xvfb_.Display()},
            {"SDL_VIDEODRIVER", ""},
            {"WAYLAND_DISPLAY", ""},
            {"SDL_AUDIODRIVER", "dummy"}};
  }
  // Polls up to 300 times, 50 ms apart, so about 15 s plus the searches, and gives up early once
  // the child has ended. 0 means no window was found, which callers must check before using the
  // id.
  unsigned long WaitForWindow(Child& child) {
    for (int i = 0; i < 300 && child.Running(); ++i) {
      if (unsigned long w = wintest::FindWindow(xvfb_.Display())) return w;
      wintest::SleepMs(50);
    }
    return 0;
  }
  // EXPECT, not ASSERT: gtest's fatal checks need a function returning void. After a failed read
  // the test goes on, so callers check the number of frames themselves.
  std::vector<ts::GifFrame> Gif(const std::string& path) {
    std::vector<ts::GifFrame> frames;
    bool loops = false;
    std::string error;
    EXPECT_TRUE(ts::ReadGif(path, frames, loops, error)) << path << ": " << error;
    return frames;
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  wintest::Xvfb xvfb_;
  std::string dir_;
};

struct Closed {
  // Becomes the last part of the test's name, so it must be letters and digits only and differ in
  // each case.
  const char* name;
  const char* redirections;  // in the shell that starts the binary
};

class WindowClosedDescriptorXvfb : public WindowRecordingsXvfb,
                                   public ::testing::WithParamInterface<Closed> {};

// The title once went into the X connection (fd 1) and hung the window, and
// the screenshot's message into whatever took fd 2.
TEST_P(WindowClosedDescriptorXvfb, RunsToItsEndWithItsRecordingAndScreenshotWhole) {
  Child child;
  // The shell takes the second "sh" as $0, so "$@" starts at the binary. With exec the binary
  // replaces the shell, and the exit code Wait returns is the binary's own.
  const std::string script = std::string("exec \"$@\" ") + GetParam().redirections;
  ASSERT_TRUE(child.Start({"sh", "-c", script, "sh", Binary(), "--frontend", "window", "--fps", "20",
                           "--frames", "120", "--record", "r.gif"},
                          Env(), dir_));
  const unsigned long window = WaitForWindow(child);
  ASSERT_NE(window, 0u) << "no window: " << wintest::ReadFile(Path("stderr.txt"));
  wintest::Shell(xvfb_.Display(), "xdotool windowfocus " + std::to_string(window));
  // 120 frames at 20 a second last 6 s after a title pause of 3 s, so the chord comes about a
  // second into the frames, with some 5 s to spare.
  wintest::SleepMs(4000);  // the title pause, then frames
  wintest::Shell(xvfb_.Display(), "xdotool key ctrl+F5");
  const auto code = child.Wait(60000);
  ASSERT_TRUE(code.has_value()) << "still running";
  EXPECT_EQ(*code, 0);
  const std::string gif = wintest::ReadFile(Path("r.gif"));
  // Searches the file's raw bytes, since a stray write need not stop the GIF from being read.
  EXPECT_EQ(gif.find("Tavorin"), std::string::npos) << "the title went into the recording";
  EXPECT_FALSE(Gif(Path("r.gif")).empty());
  wintest::Image shot;
  EXPECT_TRUE(wintest::ReadPngRgb(Path("tavorin-0001.png"), shot)) << "no screenshot";
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    // The iterator leaves out "." and "..", so a leading dot can only be a real file left behind.
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path() << " is left";
  }
}

INSTANTIATE_TEST_SUITE_P(Descriptors, WindowClosedDescriptorXvfb,
                         ::testing::Values(Closed{"Input", "<&-"}, Closed{"Output", ">&-"},
                                           Closed{"Error", "2>&-"}, Closed{"All", "<&- >&- 2>&-"}),
                         [](const ::testing::TestParamInfo<Closed>& p) { return std::string(p.param.name); });

// At 10 frames a second no two frames fall into one GIF delay, so both
// recordings hold every frame; the scripted keys give both the same styles.
TEST_F(WindowRecordingsXvfb, TheWindowAndHeadlessRecordTheSameFramesOfOneScript) {
  const std::vector<std::string> script = {"--fps", "10", "--frames", "30", "--keys", "8:space,20:x"};
  std::vector<std::string> window = {Binary(), "--frontend", "window", "--record", "w.gif"};
  std::vector<std::string> headless = {Binary(), "--headless", "--record", "h.gif"};
  window.insert(window.end(), script.begin(), script.end());
  headless.insert(headless.end(), script.begin(), script.end());
  // Each run writes its stderr.txt into its own directory, so the two would overwrite each other
  // in one. It lies inside dir_, so TearDown removes it too.
  const std::string headlessDir = Path("headless");
  std::filesystem::create_directory(headlessDir);
  Child windowRun, headlessRun;
  ASSERT_TRUE(windowRun.Start(window, Env(), dir_));
  ASSERT_TRUE(headlessRun.Start(headless, {}, headlessDir));
  ASSERT_EQ(headlessRun.Wait(60000), std::optional<int>(0));
  ASSERT_EQ(windowRun.Wait(60000), std::optional<int>(0)) << wintest::ReadFile(Path("stderr.txt"));

  const std::vector<ts::GifFrame> w = Gif(Path("w.gif")), h = Gif(headlessDir + "/h.gif");
  // Fixing the count at 30 first keeps two empty recordings from passing as equal, and the equal
  // sizes checked next make h[i] valid in the loop.
  ASSERT_EQ(h.size(), 30u);
  ASSERT_EQ(w.size(), h.size()) << "frames fell together: the machine was too busy for 10 a second";
  for (std::size_t i = 0; i < w.size(); ++i) {
    // Frames are reported counting from 1, as --keys does: i = 7 is frame 8, the one given the
    // space.
    EXPECT_EQ(w[i].canvas, h[i].canvas) << "frame " << i + 1;
    EXPECT_EQ(w[i].palette, h[i].palette) << "frame " << i + 1;
  }
}

}  // namespace
