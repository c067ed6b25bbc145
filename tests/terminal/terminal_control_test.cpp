// Tests of the terminal's modes and their restoration on a pseudo-terminal:
// raw and back, the graphics screen entered and left, restore done once, and
// a crash that still gives the terminal back.
#include "host/terminal/terminal_control.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

// Present only in a sanitizer build: where its report of a crash goes.
extern "C" void __sanitizer_set_report_path(const char* path) __attribute__((weak));

namespace host {
namespace {

// Each test gets a fresh pseudo-terminal. The code under test works on the slave end, as a program
// does on its terminal; the test reads from the master what a terminal would have been sent, and
// asks the slave for the settings in force.
class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios t{};
    ASSERT_EQ(tcgetattr(slave_, &t), 0);
    // The tests check that these flags go off and come back, so they are set here and not left to
    // the defaults of a new pseudo-terminal.
    t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &t), 0);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override {
    // Closed while slave_ is still a valid descriptor, and before the next test opens its own: an
    // Open is refused while another control holds a terminal.
    control_.Close();
    close(master_);
    close(slave_);
  }
  // Everything written to the slave so far.
  std::string Output() {
    std::string all;
    char buf[4096];
    for (;;) {
      pollfd pfd{master_, POLLIN, 0};
      // A silence of 100 ms counts as the end of the output. What was read is gone from the
      // master, so the next call returns only newer bytes; tests use this to separate one step's
      // output from the next.
      if (poll(&pfd, 1, 100) <= 0) break;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      all.append(buf, static_cast<std::size_t>(n));
    }
    return all;
  }
  termios Settings() {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  int master_ = -1, slave_ = -1;
  TerminalControl control_;
};

bool AtLineStart() { return true; }
bool MidLine() { return false; }

TEST_F(Pty, RawModeKeepsOutputProcessingAndCookedModeComesBack) {
  std::string why;
  ASSERT_TRUE(control_.Open(slave_, slave_, why)) << why;
  ASSERT_TRUE(control_.SetRaw());
  termios raw = Settings();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  // With VMIN and VTIME both 0 a read returns at once, with no bytes if no key is waiting.
  EXPECT_EQ(raw.c_cc[VMIN], 0);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_NE(raw.c_oflag & OPOST, 0u) << "the program's \\n must still start a line";

  control_.SetCooked();
  termios cooked = Settings();
  EXPECT_NE(cooked.c_lflag & ICANON, 0u);
  EXPECT_NE(cooked.c_lflag & ECHO, 0u);
  EXPECT_NE(cooked.c_lflag & ISIG, 0u);
  EXPECT_NE(cooked.c_iflag & ICRNL, 0u);
}

TEST_F(Pty, OnlyOneTerminalAtATime) {
  std::string why;
  ASSERT_TRUE(control_.Open(slave_, slave_, why));
  TerminalControl second;
  EXPECT_FALSE(second.Open(slave_, slave_, why));
  EXPECT_FALSE(why.empty());
}

TEST_F(Pty, RestoreLeavesTheGraphicsScreenOnceAndStartsAFreshLine) {
  std::string why;
  ASSERT_TRUE(control_.Open(slave_, slave_, why));
  control_.InstallHandlers(-1, nullptr, &MidLine);
  ASSERT_TRUE(control_.SetRaw());
  control_.EnterGraphics(false);
  // This also drains the entering sequence, so the next Output holds only what the restore wrote.
  EXPECT_EQ(Output(), std::string(kEnterGraphics));

  TerminalControl::RestoreNow();
  std::string out = Output();
  // The leaving sequence must come first, so that the line end lands on the normal screen. The
  // search for it starts behind the sequence, and looks for the line end alone because ONLCR turns
  // it into "\r\n" on the way to the master.
  EXPECT_EQ(out.find(kLeaveGraphics), 0u);
  EXPECT_NE(out.find('\n', kLeaveGraphics.size()), std::string::npos)
      << "the prompt goes on a line of its own";
  EXPECT_NE(Settings().c_lflag & ICANON, 0u);
  EXPECT_FALSE(control_.InGraphics());

  TerminalControl::RestoreNow();
  EXPECT_EQ(Output(), "") << "a second restore writes nothing";
}

TEST_F(Pty, LeavingTextModeAtALineStartWritesNoExtraLine) {
  std::string why;
  ASSERT_TRUE(control_.Open(slave_, slave_, why));
  control_.InstallHandlers(-1, nullptr, &AtLineStart);
  ASSERT_TRUE(control_.SetRaw());
  TerminalControl::RestoreNow();
  EXPECT_EQ(Output(), "\x1b[0m") << "colours reset, and no line end";
}

TEST_F(Pty, KittyImagesAreDeletedWithTheGraphicsScreen) {
  std::string why;
  ASSERT_TRUE(control_.Open(slave_, slave_, why));
  control_.EnterGraphics(true);
  Output();
  control_.LeaveGraphics();
  // The images are deleted before the screen is left, and the exact comparison checks that order.
  // The second leave must write nothing.
  EXPECT_EQ(Output(), std::string(kKittyDeleteImages) + std::string(kLeaveGraphics));
  control_.LeaveGraphics();
  EXPECT_EQ(Output(), "");
}

TEST_F(Pty, ACrashGivesTheTerminalBackAndStillDies) {
  // The child uses a control of its own on the inherited slave. control_ stays unopened in this
  // test, so the child's Open does not meet one already in use.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TerminalControl control;
    std::string why;
    // _exit skips the test runner's cleanup in the child. Code 3 means the setup failed and 4 that
    // the process outlived the crash; the parent tells them apart.
    if (!control.Open(slave_, slave_, why) || !control.SetRaw()) _exit(3);
    control.InstallHandlers(-1, nullptr, &MidLine);
    control.EnterGraphics(false);
    // The crash is on purpose: its report is no finding of the sanitizer run.
    if (__sanitizer_set_report_path != nullptr) __sanitizer_set_report_path("stderr");
    raise(SIGSEGV);
    _exit(4);  // not reached: the signal is passed on and kills the process
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Passed on to the handler before ours: the default kills with the signal; a
  // sanitizer reports and exits with its own code, or aborts (abort_on_error).
  if (WIFSIGNALED(status)) {
    // The weak symbol is null unless a sanitizer is linked in, so SIGABRT passes only in such a
    // build.
    bool sanitizerAbort = __sanitizer_set_report_path != nullptr && WTERMSIG(status) == SIGABRT;
    EXPECT_TRUE(WTERMSIG(status) == SIGSEGV || sanitizerAbort) << WTERMSIG(status);
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(WEXITSTATUS(status), 3) << "the terminal could not be set up";
    EXPECT_NE(WEXITSTATUS(status), 4) << "the process went on after the crash";
  }
  // The parent still holds the slave open, so the child's output and the settings it left outlive
  // the child and can be read here.
  std::string out = Output();
  EXPECT_NE(out.find(kEnterGraphics), std::string::npos);
  EXPECT_NE(out.find(kLeaveGraphics), std::string::npos);
  termios after = Settings();
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  EXPECT_NE(after.c_lflag & ECHO, 0u);
}

TEST_F(Pty, AnUncaughtExceptionGivesTheTerminalBack) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TerminalControl control;
    std::string why;
    if (!control.Open(slave_, slave_, why) || !control.SetRaw()) _exit(3);
    control.InstallHandlers(-1, nullptr, &AtLineStart);
    control.EnterGraphics(false);
    close(STDERR_FILENO);  // the runtime's "terminate called" report is not for this log
    // Thrown on a thread of its own because GoogleTest by default catches what a test body throws.
    // Nothing catches it there, so std::terminate runs and aborts, hence the SIGABRT below.
    std::thread([] { throw 1; }).join();
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_NE(Output().find(kLeaveGraphics), std::string::npos);
  EXPECT_NE(Settings().c_lflag & ICANON, 0u);
}

TEST(WriteAll, DeliversEverythingThroughAFullNonBlockingPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  std::string data(1 << 20, '\0');
  // The pattern repeats only every 251 bytes, a length that does not divide the usual block sizes,
  // so a lost, doubled or swapped block shows up in the comparison. One MiB is far more than a
  // pipe holds by default, so the writer meets a full pipe.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 % 251);
  std::string got;
  std::thread reader([&] {
    char buf[8192];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  });
  EXPECT_TRUE(WriteAll(fds[1], data));
  // Closing the write end gives the reader its end of file; joining before that would wait
  // forever.
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(got, data);
}

TEST(WriteAll, ReportsAFailedWrite) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  // Writing to a pipe without a reader raises SIGPIPE, which by default would kill the test
  // program. Ignored, it leaves a write that fails with EPIPE.
  signal(SIGPIPE, SIG_IGN);
  EXPECT_FALSE(WriteAll(fds[1], "lost"));
  close(fds[1]);
}

}  // namespace
}  // namespace host
