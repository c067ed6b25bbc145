// Standard output as the text device, into a pipe: held text comes out at
// the release in order, and the colours are given back after it.
#include "host/stdout_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

class StdoutTextPipe : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe2(fds_, O_NONBLOCK), 0); }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  std::string Written() {
    std::string out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(StdoutTextPipe, TheColourResetWhileHeldComesAfterTheHeldText) {
  host::StdoutText text(fds_[1], true);
  text.SetAttribute(0x1F);  // white on blue
  text.Hold();              // the terminal shows graphics
  text.Write("report");
  text.ResetColours();  // the run has ended, the terminal not yet followed
  EXPECT_EQ(Written(), "\x1b[0;97;44m") << "nothing written past the hold";
  text.Release();
  EXPECT_EQ(Written(), "report\x1b[0m");
}

TEST_F(StdoutTextPipe, TheDefaultAttributeNeedsNoReset) {
  host::StdoutText text(fds_[1], true);
  text.SetAttribute(0x1F);
  text.SetAttribute(0x07);
  text.Write("x");
  text.ResetColours();
  EXPECT_EQ(Written(), "\x1b[0;97;44m\x1b[0mx");
}

}  // namespace
