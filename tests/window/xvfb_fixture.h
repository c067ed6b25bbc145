// The fixture of the window's end-to-end tests: a private Xvfb (started at
// the first run, of the size the test asks), the binary run in a temporary
// directory against it (no dummy driver, quiet audio), and the waits a test
// needs. A test is skipped when Xvfb, xdotool or xwd is missing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "xvfb_harness.h"

namespace wintest {

inline std::string Binary() {
  const char* b = std::getenv("TAVORIN_BINARY");
  return b != nullptr ? b : "";
}

class WindowXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Binary().empty()) GTEST_SKIP() << "TAVORIN_BINARY is not set";
    for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (tools/deps.sh test)";
    }
    dir_ = MakeTempDir();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    if (!dir_.empty() && !HasFailure()) std::filesystem::remove_all(dir_);
  }
  // The server's screen, 1024 x 768 unless a test asks before its first run.
  void UseScreen(int w, int h) {
    screenW_ = w;
    screenH_ = h;
  }
  const std::string& Display() {
    if (xvfb_.Display().empty()) {
      std::string why;
      EXPECT_TRUE(xvfb_.Start(screenW_, screenH_, why)) << why;
    }
    return xvfb_.Display();
  }

  std::map<std::string, std::string> Env() {
    return {{"DISPLAY", Display()},
            {"SDL_VIDEODRIVER", ""},
            {"WAYLAND_DISPLAY", ""},
            {"SDL_AUDIODRIVER", "dummy"}};
  }
  bool Start(Child& child, std::vector<std::string> args, const ChildPlaces& places = {}) {
    args.insert(args.begin(), {Binary(), "--frontend", "window"});
    return child.Start(args, Env(), dir_, places);
  }
  unsigned long WaitForWindow(Child& child, const std::string& title = "^Tavorin$") {
    for (int i = 0; i < 300 && child.Running(); ++i) {
      if (unsigned long w = FindWindow(Display(), title)) return w;
      SleepMs(20);
    }
    return 0;
  }
  // Captures until one satisfies want (or the program ends).
  template <typename Want>
  bool CaptureUntil(Child& child, unsigned long window, Image& image, Want want, int tries = 200) {
    for (int i = 0; i < tries && child.Running(); ++i) {
      if (CaptureWindow(Display(), window, image) && want(image)) return true;
      SleepMs(50);
    }
    return false;
  }
  // Until the title says the program has ended (or the child is gone).
  std::string WaitForEndedTitle(Child& child, unsigned long window) {
    for (int i = 0; i < 300 && child.Running(); ++i) {
      const std::string name = WindowName(Display(), window);
      if (name.find("ended") != std::string::npos) return name;
      SleepMs(50);
    }
    return "";
  }
  void Focus(unsigned long window) {
    Shell(Display(), "xdotool windowfocus " + std::to_string(window) + " mousemove --window " +
                         std::to_string(window) + " 20 20");
  }
  void Key(const std::string& keys) { Shell(Display(), "xdotool key " + keys); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Stderr() const { return ReadFile(Path("stderr.txt")); }
  std::string Stdout() const { return ReadFile(Path("stdout.txt")); }

  Xvfb xvfb_;
  int screenW_ = 1024, screenH_ = 768;
  std::string dir_;
};

// A capture of the animation, not of the text screen or of nothing.
inline bool ShowsGraphics(const Image& i) { return !i.AllBlack() && !OnlyTextColours(i); }

}  // namespace wintest
