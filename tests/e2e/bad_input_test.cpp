// Every bad option or value: one line on standard error naming it, exit code
// 2, nothing on standard output and no file written; --help and --version
// written in full, or exit code 74.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <sstream>

#include "support/run_binary.h"

namespace ts = testing_support;

namespace {

// Runs the program with bad command lines and holds every refusal to one form, then checks the two
// options that only print information. Each table row becomes one test of BadInput, which runs the
// binary in a new temporary directory and compares exit code and both output streams. Counting the
// files in that directory afterwards shows whether the run created something before it refused;
// the names .stdout and .stderr are left out of the count. The information tests need no table and
// also cover an output that cannot be written.
int FilesIn(const std::string& dir) {
  int n = 0;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != ".." && name != ".stdout" && name != ".stderr") ++n;
  }
  closedir(d);
  return n;
}

// One command line and a piece of text its error line must contain: the option, the bad value or
// the reason.
struct BadCase {
  std::vector<std::string> args;
  std::string mentions;
};

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, IsOneLineAndExitCodeTwo) {
  const BadCase& c = GetParam();
  // Relative output names in the arguments, such as x.avi, are resolved in this directory, so a
  // file made by mistake is counted below.
  std::string dir = ts::MakeTempDir();
  ts::RunResult r = ts::Run({.args = c.args, .workDir = dir});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  // Must stop the test here: for an empty string size() - 1 wraps round to npos, which is also
  // what find returns, and the next check would pass.
  ASSERT_FALSE(r.err.empty());
  // The first line feed is also the last character, so there is exactly one line and it is
  // terminated.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  // Nothing of an argument reaches the terminal as a control character.
  for (std::size_t i = 0; i + 1 < r.err.size(); ++i) {
    // As a signed char, a byte from 0x80 up would be negative and fail the comparison with 0x20;
    // the cast lets such bytes pass and rejects only control characters.
    const auto byte = static_cast<unsigned char>(r.err[i]);
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int(byte) << " in " << r.err;
  }
  EXPECT_EQ(FilesIn(dir), 0);
}

// A headless run needs an end: --headless alone is refused, and so is one whose only key is an
// ordinary letter. The last row passes real escape characters and expects them back spelled out,
// so that byte 1Bh appears as the four characters \x1b.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInput,
    ::testing::Values(
        BadCase{{"--bogus"}, "--bogus"}, BadCase{{"--headless", "--frames", "-5"}, "--frames"},
        BadCase{{"--headless", "--frames", "abc"}, "--frames"},
        BadCase{{"--headless", "--frames", "0"}, "--frames"},
        BadCase{{"--headless", "--fps", "fast", "--frames", "3"}, "--fps"},
        BadCase{{"--headless", "--fps", "-1", "--frames", "3"}, "--fps"},
        BadCase{{"--headless", "--frames", "3", "--keys", "1:nokey"}, "nokey"},
        BadCase{{"--headless", "--frames", "3", "--keys", "x:a"}, "--keys"},
        BadCase{{"--headless", "--frames", "3", "--keys", "9:a"}, "frame 9"},
        BadCase{{"--headless", "--frames", "3", "--keys", "99999999999999999999:a"}, "--keys"},
        BadCase{{"--headless", "--frames", "3", "--record", "no/such/dir/x.gif"}, "x.gif"},
        BadCase{{"--headless", "--frames", "3", "--record", "x.avi"}, ".avi"},
        BadCase{{"--headless", "--frames", "3", "--shot", "9:x.png"}, "9"},
        BadCase{{"--headless", "--frames", "3", "--shot", "x.png"}, "--shot"},
        BadCase{{"--headless", "--frames", "3", "--wav", "no/such/dir/x.wav"}, "x.wav"},
        BadCase{{"--headless", "--frames", "3", "--adapter", "cga"}, "--adapter"},
        BadCase{{"--headless", "--frames", "3", "--heap", "lots"}, "--heap"},
        BadCase{{"--headless", "--frames", "3", "--scale", "0"}, "--scale"},
        BadCase{{"--frontend", "paper"}, "--frontend"}, BadCase{{"--headless"}, "never end"},
        // The web frontend's row is the page's alone.
        BadCase{{"--frontend", "web", "--frames", "3"}, "--frontend web: this build has no web frontend"},
        BadCase{{"--headless", "--keys", "5:a"}, "never end"},
        BadCase{{"--headless", "--frames", "3", "stray"}, "stray"},
        BadCase{{"--headless", "--frames", "3", "--fps", ""}, "--fps: the value is empty"},
        BadCase{{"--headless", "--frames", "3", "--record", ""}, "--record: the value is empty"},
        BadCase{{"--headless", "--frames", "3", "--fps", "0.001"}, "--fps: '0.001'"},
        BadCase{{"--headless", "--frames", "3", "--frames", "4"}, "--frames: given 2 times"},
        BadCase{{"--headless", "--frames"}, "--frames: no value given"},
        BadCase{{"--headless", "--frames", "3", "--shot", "2:x.jpg"}, "'2:x.jpg' does not end in .png"},
        BadCase{{"--headless", "--frames", "3", "--shot", "end:x.gif"}, "does not end in .png"},
        BadCase{{"--headless", "--frames", "3", "--wav", "x.raw"}, "'x.raw' does not end in .wav"},
        BadCase{{"--headless", "--frames", "3", "--keys", "1:a,,2:b"}, "item 2 is empty"},
        BadCase{{"--headless", "--frames", "3", "--look", "soft"}, "--look: 'soft'"},
        BadCase{{"--frontend", "\x1b]0;title\x07\x1b[2J"}, "'\\x1b]0;title\\x07\\x1b[2J'"}),
    [](const ::testing::TestParamInfo<BadCase>& param) {
      // GoogleTest accepts only letters, digits and underscores in these names. The row
      // {"--bogus"} is joined to "--bogus_", becomes "__bogus_" and ends as "__bogus_0".
      std::string name;
      for (const std::string& a : param.param.args) name += a + "_";
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      // Different arguments can turn into the same text once their punctuation is replaced; the
      // index keeps the names unique, as GoogleTest requires.
      return name + std::to_string(param.index);
    });

TEST(Information, HelpAndVersionGoToStandardOutputWithExitCodeZero) {
  ts::RunResult help = ts::Run({.args = {"--help"}});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_NE(help.out.find("--frames"), std::string::npos);
  // Not a terminal: 80 columns.
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  ts::RunResult version = ts::Run({.args = {"--version"}});
  EXPECT_EQ(version.exitCode, 0);
  // rfind with position 0 can match only at the very start, so this is a test for the prefix.
  EXPECT_EQ(version.out.rfind("tavorin ", 0), 0u);
}

TEST(Information, AHelpThatCannotBeWrittenIsExitCode74) {
  // A pipe nobody reads, with SIGPIPE ignored (the child inherits that), fails
  // the write with EPIPE instead of ending the process.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  // The old action is kept and put back after the loop, so that later tests and their child
  // processes do not inherit the ignored signal.
  sigaction(SIGPIPE, &ignore, &old);
  for (const char* what : {"--help", "--version"}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The read end is closed before the program starts, so its first write already finds a pipe
    // without a reader.
    close(fds[0]);
    ts::RunResult r = ts::Run({.args = {what}, .stdoutFd = fds[1]});
    close(fds[1]);
    EXPECT_EQ(r.exitCode, 74) << what;
    EXPECT_NE(r.err.find("cannot write the"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  sigaction(SIGPIPE, &old, nullptr);
}

}  // namespace
