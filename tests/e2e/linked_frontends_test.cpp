// The frontends are linked into the program, SDL2 and libsixel with them, but
// a headless run calls neither: no SDL video or audio is ever started, and a
// run without a display or a terminal stays as light as before.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

namespace ts = testing_support;

// The symbols the program binds to SDL2 and libsixel, as the dynamic loader
// reports them: with lazy binding, each at its first call.
std::string CallsIntoTheLibraries(const std::vector<std::string>& args) {
  ts::RunResult r = ts::Run({.args = args, .killAfterMs = 30'000, .env = {"LD_DEBUG=bindings"}});
  EXPECT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
  std::string calls;
  std::size_t start = 0;
  while (start < r.err.size()) {
    std::size_t end = r.err.find('\n', start);
    if (end == std::string::npos) end = r.err.size();
    const std::string line = r.err.substr(start, end - start);
    const bool ours = line.find(ts::BinaryPath() + " [0] to ") != std::string::npos;
    if (ours && (line.find("libSDL2") != std::string::npos || line.find("libsixel") != std::string::npos)) {
      calls += line.substr(line.find("symbol")) + "\n";
    }
    start = end + 1;
  }
  return calls;
}

// Bound at start (linked with -z now), every symbol is reported whether
// called or not, and the bindings say nothing of calls.
bool BindsLazily() {
  FILE* p = popen(("readelf -d '" + ts::BinaryPath() + "' 2>/dev/null").c_str(), "r");
  if (p == nullptr) return false;
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  return status == 0 && !out.empty() && out.find("BIND_NOW") == std::string::npos &&
         out.find(" NOW") == std::string::npos;
}

TEST(LinkedFrontends, AHeadlessRunCallsNothingInSdlOrLibsixel) {
  if (!BindsLazily()) GTEST_SKIP() << "the binary is bound at start (or readelf is missing)";
  EXPECT_EQ(CallsIntoTheLibraries({"--headless", "--frames", "3", "--wav", "w.wav"}), "");
#if defined(TAVORIN_HAVE_WINDOW)
  // The same report from a window run (the dummy driver) does name SDL.
  const std::string window = CallsIntoTheLibraries({"--frontend", "window", "--frames", "3", "--fps", "0"});
  EXPECT_NE(window.find("`SDL_InitSubSystem'"), std::string::npos) << window;
#endif
}

}  // namespace
