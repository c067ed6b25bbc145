// End-to-end tests of the terminal frontend in a detached tmux pane: the
// title on the normal screen, the picture on the alternate screen, keys, the
// terminal given back after Esc, a break, a suspend and a resize to one cell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "support/run_binary.h"

namespace {

using testing_support::BinaryPath;
using testing_support::FileExists;
using testing_support::MakeTempDir;
using testing_support::ReadFile;

const char kTitle[] = "Tavorin: 6/98  Tavorin";
const char kUpperHalf[] = "\xE2\x96\x80";
const char kLowerHalf[] = "\xE2\x96\x84";

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

bool HasBlocks(const std::string& screen) {
  return screen.find(kUpperHalf) != std::string::npos || screen.find(kLowerHalf) != std::string::npos;
}

// One tmux server of its own per test, with a pane of the given size.
class TmuxPane {
 public:
  TmuxPane(const std::string& name, const std::string& dir, const std::string& command, int columns, int rows)
      : socket_("tavorin-" + std::to_string(getpid()) + "-" + name) {
    std::ofstream(dir + "/tmux.conf") << "set -sg escape-time 10\nset -g status off\n";
    Tmux("-f " + dir + "/tmux.conf new-session -d -s t -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " \"" + command + "\"");
  }
  ~TmuxPane() { Tmux("kill-server 2>/dev/null"); }

  std::string Tmux(const std::string& args) { return Output("tmux -u -L " + socket_ + " " + args); }
  std::string Capture() { return Tmux("capture-pane -p -t t"); }
  void Keys(const std::string& keys) { Tmux("send-keys -t t " + keys); }

  // Polls the screen until it satisfies want (generous: the machine may be busy).
  bool WaitForScreen(const std::function<bool(const std::string&)>& want, int seconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (want(Capture())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool WaitForText(const std::string& text, int seconds = 20) {
    return WaitForScreen([&](const std::string& s) { return s.find(text) != std::string::npos; }, seconds);
  }

 private:
  std::string socket_;
};

bool WaitForFile(const std::string& path, int seconds = 20) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (FileExists(path) && ReadFile(path).find('\n') != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The settings stty reports, one word each: "icanon" or "-icanon".
bool SttySays(const std::string& stty, const std::string& word) {
  std::istringstream in(stty);
  std::string token;
  while (in >> token) {
    if (token == word) return true;
  }
  return false;
}

// The binary in the pane; its exit code goes to a file and a shell stays.
std::string RunInPane(const std::string& dir, const std::string& args = "") {
  return "sh -c '" + BinaryPath() + " --frontend terminal --no-sound " + args + "; echo EXIT=\\$? > " + dir +
         "/exit; exec sh'";
}

class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    dir_ = MakeTempDir();
  }
  std::string dir_;
};

TEST_F(TerminalRun, ShowsTheTitleThenThePictureAndEscGivesTheNormalScreenBack) {
  TmuxPane pane("esc", dir_, RunInPane(dir_), 100, 40);
  ASSERT_TRUE(pane.WaitForText(kTitle)) << pane.Capture();
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  pane.Keys("Space");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(HasBlocks(pane.Capture())) << "a space only switches the style";
  pane.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=0\n");
  std::string screen = pane.Capture();
  EXPECT_NE(screen.find(kTitle), std::string::npos) << screen;
  EXPECT_FALSE(HasBlocks(screen)) << screen;
}

TEST_F(TerminalRun, EscTypedDuringTheTitlePauseWaitsAndEndsTheRun) {
  TmuxPane pane("early", dir_, RunInPane(dir_), 100, 40);
  ASSERT_TRUE(pane.WaitForText(kTitle)) << pane.Capture();
  pane.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=0\n");
  EXPECT_NE(pane.Capture().find(kTitle), std::string::npos);
}

TEST_F(TerminalRun, CtrlCIsABreakAndTheTerminalIsCookedAfter) {
  TmuxPane pane("break", dir_, RunInPane(dir_), 100, 40);
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  pane.Keys("C-c");
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=255\n");
  EXPECT_TRUE(pane.WaitForText("user break")) << pane.Capture();

  pane.Keys("'stty -a > " + dir_ + "/stty; echo done > " + dir_ + "/stty-done' Enter");
  ASSERT_TRUE(WaitForFile(dir_ + "/stty-done")) << pane.Capture();
  std::string stty = ReadFile(dir_ + "/stty");
  EXPECT_TRUE(SttySays(stty, "icanon")) << stty;
  EXPECT_TRUE(SttySays(stty, "echo")) << stty;
  EXPECT_TRUE(SttySays(stty, "isig")) << stty;
}

TEST_F(TerminalRun, CtrlZSuspendsWithTheTerminalGivenBackAndFgResumesThePicture) {
  TmuxPane pane("suspend", dir_, "bash --norc --noprofile -i", 100, 40);
  ASSERT_TRUE(pane.WaitForScreen([](const std::string& s) {
    return s.find('$') != std::string::npos || s.find('#') != std::string::npos;
  })) << pane.Capture();
  pane.Keys("'" + BinaryPath() + " --frontend terminal --no-sound; echo EXIT=$? > " + dir_ + "/exit' Enter");
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  pane.Keys("C-z");
  ASSERT_TRUE(pane.WaitForText("Stopped")) << pane.Capture();
  EXPECT_FALSE(HasBlocks(pane.Capture()));

  pane.Keys("'stty -a > " + dir_ + "/stty; echo done > " + dir_ + "/stty-done' Enter");
  ASSERT_TRUE(WaitForFile(dir_ + "/stty-done")) << pane.Capture();
  EXPECT_TRUE(SttySays(ReadFile(dir_ + "/stty"), "icanon"));

  pane.Keys("fg Enter");
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitForText(kTitle)) << pane.Capture();
}

TEST_F(TerminalRun, SurvivesResizingDownToOneCellAndBack) {
  TmuxPane pane("resize", dir_, RunInPane(dir_), 100, 40);
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  pane.Tmux("resize-window -t t -x 1 -y 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pane.Tmux("resize-window -t t -x 30 -y 10");
  // Laid out again for the small pane, and still running.
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  pane.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=0\n");
}

}  // namespace
