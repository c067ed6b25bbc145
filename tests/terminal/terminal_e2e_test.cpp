// End-to-end tests of the terminal frontend in a detached tmux pane: the
// title on the normal screen, the picture on the alternate screen, keys, the
// terminal given back after Esc, a break, a signal, a suspend and resizes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "support/images.h"
#include "support/run_binary.h"

namespace {

using testing_support::BinaryPath;
using testing_support::FileExists;
using testing_support::MakeTempDir;
using testing_support::ReadFile;

// Printed on the normal screen before the picture. Finding it again after a run shows that the
// alternate screen was left and the old contents came back.
const char kTitle[] = "Tavorin: 6/98  Tavorin";
const char kUpperHalf[] = "\xE2\x96\x80";
const char kLowerHalf[] = "\xE2\x96\x84";

// Collects standard output only. A command that cannot be started gives an empty string, the same
// as one that prints nothing.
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

// Either block character counts as a picture. The title contains neither, so this tells the
// picture's screen from the normal one.
bool HasBlocks(const std::string& screen) {
  return screen.find(kUpperHalf) != std::string::npos || screen.find(kLowerHalf) != std::string::npos;
}

// One tmux server of its own per test, with a pane of the given size.
class TmuxPane {
 public:
  // The process id and the test's name in the socket name keep parallel runs apart, and keep the
  // tests away from a tmux server the user has running. The command is placed between double
  // quotes for the shell that popen starts, so callers must escape what that shell would expand.
  TmuxPane(const std::string& name, const std::string& dir, const std::string& command, int columns, int rows)
      : socket_("tavorin-" + std::to_string(getpid()) + "-" + name) {
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // tmux reads it. Without a status line the pane gets every row asked for, which matters at a
    // height of one.
    std::ofstream(dir + "/tmux.conf") << "set -sg escape-time 10\nset -g status off\n";
    Tmux("-f " + dir + "/tmux.conf new-session -d -s t -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " \"" + command + "\"");
  }
  // Ends the shell left in the pane too. The error is discarded because a test may have killed the
  // server itself.
  ~TmuxPane() { Tmux("kill-server 2>/dev/null"); }

  std::string Tmux(const std::string& args) { return Output("tmux -u -L " + socket_ + " " + args); }
  // Prints the screen now showing: the alternate one while the picture is up, the normal one
  // before and after.
  std::string Capture() { return Tmux("capture-pane -p -t t"); }
  // The argument goes through a shell first. Text in single quotes reaches tmux as one string to
  // type, while bare words such as Enter, Escape or C-c are key names.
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

// Existence is not enough: the shell creates the file at the redirection, before echo has written
// to it. The newline shows that the line is complete. A file of several lines needs a separate
// marker file, as with stty-done.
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
  // Whole words are compared because a search for "icanon" in the text would also find it inside
  // "-icanon", its opposite.
  std::istringstream in(stty);
  std::string token;
  while (in >> token) {
    if (token == word) return true;
  }
  return false;
}

// The binary in the pane; its exit code goes to a file and a shell stays.
std::string RunInPane(const std::string& dir, const std::string& args = "") {
  // The status passes through two levels of quoting. The source's \\$? is \$? in the command; the
  // shell run by popen, reading it in double quotes, makes it $?; the single quotes then keep it
  // until the inner sh expands it, after the binary has ended. The final exec sh keeps the pane
  // alive, so its screen can still be captured and commands typed into it.
  return "sh -c '" + BinaryPath() + " --frontend terminal --no-sound " + args + "; echo EXIT=\\$? > " + dir +
         "/exit; exec sh'";
}

// The same with the environment changed first (env's own options) and no
// frontend or sound option of ours.
std::string RunInPaneWith(const std::string& dir, const std::string& env) {
  return "sh -c 'env " + env + " " + BinaryPath() + "; echo EXIT=\\$? > " + dir + "/exit; exec sh'";
}

// The binary's process: the one child of the pane's shell.
pid_t BinaryPid(TmuxPane& pane) {
  std::string shell = pane.Tmux("display -p -t t '#{pane_pid}'");
  // Linux lists a task's children as process ids in this file. atoi drops the newline tmux adds
  // and takes the first id from the list; an empty list gives 0, so callers must check the result
  // before using it with kill.
  std::string children = ReadFile("/proc/" + std::to_string(std::atoi(shell.c_str())) + "/task/" +
                                  std::to_string(std::atoi(shell.c_str())) + "/children");
  return static_cast<pid_t>(std::atoi(children.c_str()));
}

// The terminal as a shell finds it after the run: canonical, echoing.
void ExpectCookedTerminal(TmuxPane& pane, const std::string& dir) {
  // Typed into the shell that stays after the run. The marker is written only after stty has
  // finished, since stty's own file already has a newline before it is complete.
  pane.Keys("'stty -a > " + dir + "/stty; echo done > " + dir + "/stty-done' Enter");
  // A fatal assertion here leaves only this helper; the calling test goes on.
  ASSERT_TRUE(WaitForFile(dir + "/stty-done")) << pane.Capture();
  std::string stty = ReadFile(dir + "/stty");
  EXPECT_TRUE(SttySays(stty, "icanon")) << stty;
  EXPECT_TRUE(SttySays(stty, "echo")) << stty;
  EXPECT_TRUE(SttySays(stty, "isig")) << stty;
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
  // The title has to be caught first, because the alternate screen hides it as soon as the picture
  // starts.
  ASSERT_TRUE(pane.WaitForText(kTitle)) << pane.Capture();
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  pane.Keys("Space");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(HasBlocks(pane.Capture())) << "a space only switches the style";
  pane.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=0\n");
  std::string screen = pane.Capture();
  // Nothing prints the title a second time for this check: it is back because leaving the
  // alternate screen uncovers the normal one.
  EXPECT_NE(screen.find(kTitle), std::string::npos) << screen;
  EXPECT_FALSE(HasBlocks(screen)) << screen;
}

// Esc is sent as soon as the title shows, normally before there is a picture. The key must not be
// lost, and one press must be enough for a normal exit with 0.
TEST_F(TerminalRun, EscTypedDuringTheTitlePauseWaitsAndEndsTheRun) {
  TmuxPane pane("early", dir_, RunInPane(dir_), 100, 40);
  ASSERT_TRUE(pane.WaitForText(kTitle)) << pane.Capture();
  pane.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=0\n");
  EXPECT_NE(pane.Capture().find(kTitle), std::string::npos);
}

// Raw mode turns ISIG off, so Ctrl-C arrives as a key and not as a signal. It must still end the
// run like the signals in TerminalSignal: code 255 and the "user break" message.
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

// Suspending needs a shell with job control, so this pane runs an interactive bash and the binary
// is typed into it. The sh -c wrapper of RunInPane could not bring it back with fg.
TEST_F(TerminalRun, CtrlZSuspendsWithTheTerminalGivenBackAndFgResumesThePicture) {
  TmuxPane pane("suspend", dir_, "bash --norc --noprofile -i", 100, 40);
  // Waits for the prompt, "$" or for root "#", so that nothing is typed before bash is ready to
  // read it.
  ASSERT_TRUE(pane.WaitForScreen([](const std::string& s) {
    return s.find('$') != std::string::npos || s.find('#') != std::string::npos;
  })) << pane.Capture();
  // The single quotes keep $? from the shell run by popen, so it is the bash in the pane that
  // expands it.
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
  // The exit file cannot mark the end here: bash goes on with the echo after the semicolon as soon
  // as the binary is stopped, so the file is written at the suspend. The title's return to the
  // screen is the sign instead.
  ASSERT_TRUE(pane.WaitForText(kTitle)) << pane.Capture();
}

TEST_F(TerminalRun, SurvivesResizingDownToOneCellAndBack) {
  TmuxPane pane("resize", dir_, RunInPane(dir_), 100, 40);
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  pane.Tmux("resize-window -t t -x 1 -y 1");
  // Gives the program time to lay out and draw at one cell. Without the pause the two resizes
  // could merge into one and the smallest size would never be tried.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pane.Tmux("resize-window -t t -x 30 -y 10");
  // Laid out again for the small pane, and still running.
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  pane.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=0\n");
}

// The moment a signal arrives: while the title still stands on the normal screen, or with the
// picture on the alternate one.
enum class Phase { kTitlePause, kAnimation };

class TerminalSignal : public ::testing::TestWithParam<std::tuple<int, Phase>> {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    dir_ = MakeTempDir();
  }
  std::string dir_;
};

TEST_P(TerminalSignal, IsABreakWith255AndTheTerminalGivenBackAndTheRecordingsComplete) {
  auto [signal, phase] = GetParam();
  // Both recordings are on, so that the break has to finish two files as well as restore the
  // terminal.
  TmuxPane pane("signal", dir_, RunInPane(dir_, "--record " + dir_ + "/r.gif --wav " + dir_ + "/w.wav"), 100,
                40);
  if (phase == Phase::kTitlePause) {
    ASSERT_TRUE(pane.WaitForText(kTitle)) << pane.Capture();
  } else {
    ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  }
  pid_t pid = BinaryPid(pane);
  // Also protects the test itself: kill with pid 0 would signal the test's own process group.
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, signal), 0);
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=255\n");
  EXPECT_TRUE(pane.WaitForText("user break")) << pane.Capture();
  std::string screen = pane.Capture();
  EXPECT_NE(screen.find(kTitle), std::string::npos) << "the normal screen is back: " << screen;
  EXPECT_FALSE(HasBlocks(screen)) << screen;
  ExpectCookedTerminal(pane, dir_);
  std::vector<testing_support::GifFrame> frames;
  bool loops = false;
  std::string error;
  // The file is read back as a whole GIF, and the WAV below likewise, so a recording cut off by
  // the signal should fail here.
  EXPECT_TRUE(testing_support::ReadGif(dir_ + "/r.gif", frames, loops, error)) << error;
  testing_support::Wav wav;
  EXPECT_TRUE(testing_support::ReadWav(dir_ + "/w.wav", wav, error)) << error;
}

// Every signal that would end the process: in raw mode on the alternate
// screen none may leave the terminal so.
INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal,
                         ::testing::Combine(::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
                                                              SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                                              SIGPWR),
                                            ::testing::Values(Phase::kTitlePause, Phase::kAnimation)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Phase>>& p) {
                           return std::string(sigabbrev_np(std::get<0>(p.param))) +
                                  (std::get<1>(p.param) == Phase::kTitlePause ? "DuringTheTitlePause"
                                                                              : "DuringTheAnimation");
                         });

// A heap this small makes the program fail by itself. The report has to appear after the alternate
// screen is left, or it would vanish with that screen.
TEST_F(TerminalRun, ARunTimeErrorGivesTheTerminalBackWithItsReport) {
  TmuxPane pane("heap", dir_, RunInPane(dir_, "--heap 32"), 100, 40);
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=203\n");
  EXPECT_TRUE(pane.WaitForText("heap overflow")) << pane.Capture();
  EXPECT_NE(pane.Capture().find(kTitle), std::string::npos) << "the normal screen is back";
  ExpectCookedTerminal(pane, dir_);
}

TEST_F(TerminalRun, ATerminalThatHangsUpEndsTheRunEvenWithTheHangupIgnored) {
  // As under nohup: the shell and the binary ignore SIGHUP; the terminal's
  // end alone must end the run, and the recording must be complete.
  std::string command = "sh -c 'trap \\\"\\\" HUP; " + BinaryPath() +
                        " --frontend terminal --no-sound --record " + dir_ + "/r.gif; echo EXIT=\\$? > " +
                        dir_ + "/exit'";
  // An ignored signal stays ignored across exec, so the binary inherits the trap. The shell
  // ignores the hangup too, and so lives on to write the exit file after its terminal is gone.
  TmuxPane pane("hangup", dir_, command, 100, 40);
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  // Asked for before the server is killed, since tmux is what tells the shell's pid.
  pid_t pid = BinaryPid(pane);
  pane.Tmux("kill-server");
  bool ended = WaitForFile(dir_ + "/exit");
  // Done before the assertion, which would leave the test with the process still running.
  if (!ended && pid > 0) kill(pid, SIGKILL);  // it would run on with nowhere to show
  ASSERT_TRUE(ended) << "still running with its terminal gone";
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=255\n");
  std::vector<testing_support::GifFrame> frames;
  bool loops = false;
  std::string error;
  EXPECT_TRUE(testing_support::ReadGif(dir_ + "/r.gif", frames, loops, error)) << error;
  EXPECT_FALSE(frames.empty());
}

TEST_F(TerminalRun, SurvivesResizingManyTimesASecond) {
  TmuxPane pane("storm", dir_, RunInPane(dir_), 100, 40);
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  for (int i = 0; i < 40; ++i) {
    // Widths run from 20 to 109 and heights from 5 to 44, in jumps and not in small steps: i = 1
    // gives 57 x 18, i = 2 gives 94 x 31, i = 3 gives 41 x 44.
    pane.Tmux("resize-window -t t -x " + std::to_string(20 + (i * 37) % 90) + " -y " +
              std::to_string(5 + (i * 13) % 40));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pane.Tmux("resize-window -t t -x 100 -y 40");
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  pane.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=0\n");
  ExpectCookedTerminal(pane, dir_);
}

// One cell cannot show the title's text to wait for, so this test goes by time and by the exit
// file.
TEST_F(TerminalRun, StartsInAOneCellTerminalAndEndsWithEsc) {
  TmuxPane pane("tiny", dir_, RunInPane(dir_), 1, 1);
  // Esc in the title pause ends the run as well; waiting past the pause
  // makes it the picture's loop, drawn into one cell, that takes it.
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));
  pane.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=0\n");
}

TEST_F(TerminalRun, WithoutADisplayTheAutomaticChoiceIsTheTerminal) {
  // No --frontend is passed, so the binary must choose by itself. Removing the variables keeps the
  // desktop the tests may run on from deciding it.
  TmuxPane pane("auto", dir_, RunInPaneWith(dir_, "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"), 100,
                40);
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  pane.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=0\n");
}

// On a terminal that cannot place the cursor, with no display: the refusal
// names both reasons, not a standard output that is "not a terminal".
TEST_F(TerminalRun, ADumbTerminalWithoutADisplayIsRefusedForWhatItIs) {
  // env sets TERM after tmux has set its own value, so the binary sees "dumb" although the pane
  // could do more.
  TmuxPane pane("dumb", dir_,
                RunInPaneWith(dir_, "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER TERM=dumb"), 300, 10);
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=2\n");
  // The pane folds nothing at 300 columns: the message is one line.
  const std::string screen = pane.Capture();
  EXPECT_NE(
      screen.find("tavorin: no display can be opened (neither DISPLAY nor WAYLAND_DISPLAY is set), and "
                  "the terminal (TERM=dumb) cannot place the cursor or show colours; for a run without a "
                  "display or a terminal, use --headless --frames N"),
      std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("not a terminal"), std::string::npos) << screen;
}

// A process limit of two tasks (RLIMIT_NPROC for a user of its own): the
// signal watcher starts, the program's thread cannot. The terminal, made raw
// already, is given back with one line.
TEST_F(TerminalRun, AProgramThreadThatCannotStartGivesTheTerminalBack) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer starts a thread of its own";
#endif
  if (geteuid() != 0 || std::system("command -v setpriv prlimit >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs root, setpriv, prlimit";
  }
  // The limit counts all tasks of a user, so the uid should be one that nothing else runs under.
  // It lies between 60000 and 64999: process 12345 gets 62345.
  const std::string uid = std::to_string(60000 + getpid() % 5000);
  // setpriv and prlimit each replace themselves with the next program, so the binary begins as a
  // single task. The signal watcher is the second and the program's thread would be the third,
  // which is refused. The outer sh stays root and can still write the exit file.
  TmuxPane pane("threads", dir_,
                "sh -c 'setpriv --reuid=" + uid + " --regid=" + uid + " --clear-groups prlimit --nproc=2 " +
                    BinaryPath() + " --frontend terminal --no-sound; echo EXIT=\\$? > " + dir_ +
                    "/exit; exec sh'",
                100, 10);
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=74\n");
  EXPECT_TRUE(pane.WaitForText("tavorin: cannot start the program's thread: out of memory or of threads"))
      << pane.Capture();
  ExpectCookedTerminal(pane, dir_);
}

TEST_F(TerminalRun, NoAudioDeviceIsSilenceWithoutAWord) {
  // RunInPaneWith leaves out --no-sound, so sound is really attempted, with a driver name SDL does
  // not know.
  TmuxPane pane(
      "mute", dir_,
      RunInPaneWith(dir_, "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=no-such-driver"),
      100, 40);
  ASSERT_TRUE(pane.WaitForScreen(HasBlocks)) << pane.Capture();
  pane.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir_ + "/exit")) << pane.Capture();
  EXPECT_EQ(ReadFile(dir_ + "/exit"), "EXIT=0\n");
  std::string screen = pane.Capture();
  // The search is case-sensitive: the program's messages start with a small "tavorin:", while the
  // title, which is on this screen, has a capital T and does not match. Below, "rror" covers both
  // "Error" and "error".
  EXPECT_EQ(screen.find("tavorin:"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("rror"), std::string::npos) << screen;
}

}  // namespace
