// The program loads the window and terminal frontends (and with them SDL2 and
// libsixel) from its frontends module only when one is asked for: a headless
// run loads neither library.
#include <gtest/gtest.h>

#include <string>

#include "support/run_binary.h"

namespace {

namespace ts = testing_support;

// The dynamic loader names every library it loads on standard error.
std::string LibrariesLoaded(const std::vector<std::string>& args) {
  ts::RunResult r = ts::Run({.args = args, .env = {"LD_DEBUG=files"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.err;
}

TEST(FrontendModule, AHeadlessRunLoadsNeitherSdlNorLibsixelNorTheModule) {
  const std::string loaded = LibrariesLoaded({"--headless", "--frames", "3"});
  EXPECT_NE(loaded.find("libc.so"), std::string::npos) << "the loader's report is missing";
  EXPECT_EQ(loaded.find("libSDL2"), std::string::npos);
  EXPECT_EQ(loaded.find("libsixel"), std::string::npos);
  EXPECT_EQ(loaded.find("tavorin-frontends"), std::string::npos);
}

#if defined(TAVORIN_HAVE_WINDOW)
TEST(FrontendModule, TheWindowFrontendComesFromTheModuleBesideTheProgram) {
  const std::string loaded =
      LibrariesLoaded({"--frontend", "window", "--frames", "3", "--fps", "0", "--no-sound"});
  EXPECT_NE(loaded.find("tavorin-frontends.so"), std::string::npos);
  EXPECT_NE(loaded.find("libSDL2"), std::string::npos);
}
#endif

}  // namespace
