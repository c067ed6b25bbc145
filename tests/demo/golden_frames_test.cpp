// Golden run of the whole program: 2,000 frames with style keys, an extended
// key and two keys between two frames, every frame's hash and the last frame's
// bytes compared with files under tests/data. Not a test of any one module.
//
// To regenerate the files (only after a deliberate change of the pictures):
//   TAVORIN_UPDATE_GOLDEN=1 build/tests/test_demo --gtest_filter='GoldenFrames*Directly*'
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "console/critical_error.h"
#include "console/exit_report.h"
#include "console/services.h"
#include "demo/program.h"
#include "demo_test_support.h"
#include "ellipse/ellipse.h"
#include "ellipse/replay.h"
#include "palette/adapter.h"
#include "palette/dac.h"
#include "palette/palette.h"
#include "platform/machine.h"
#include "runtime/system.h"

namespace {

using demo_test::kAWord;
using demo_test::kBWord;
using demo_test::kEscWord;
using demo_test::kPgUpWord;
using demo_test::kSpaceWord;

// Runs the whole program on the emulated machine with scripted keys and compares each presented
// frame with stored results. RunProgram hashes the frames as they are shown and keeps the bytes of
// the latest, and ExpectGolden checks that record against the two files. One test draws the
// ellipses directly and can write the files instead of comparing; the other runs in the renderer's
// default mode and must give the same pictures. The mode is global, so TearDown resets the
// renderer after each test.
constexpr int kGoldenFrames = 2000;

// A non-empty environment variable wins over the path compiled in. With neither, the files are
// looked up from the current directory, so the test must then be started in the source root.
std::string SourceDir() {
  if (const char* dir = std::getenv("TAVORIN_SOURCE_DIR"); dir != nullptr && *dir != 0) return dir;
#ifdef TAVORIN_SOURCE_PATH
  return TAVORIN_SOURCE_PATH;
#else
  return ".";
#endif
}
std::string HashesPath() { return SourceDir() + "/tests/data/golden_frame_hashes.txt"; }
std::string LastFramePath() { return SourceDir() + "/tests/data/golden_last_frame.bin"; }

// 64-bit FNV-1a.
uint64_t Fnv1a(const uint8_t* bytes, std::size_t size, uint64_t hash = 0xcbf29ce484222325ull) {
  for (std::size_t k = 0; k < size; ++k) {
    // The XOR comes before the multiplication in the 1a variant; swapping them would change every
    // stored hash.
    hash ^= bytes[k];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

struct RecordedRun {
  std::vector<uint64_t> hashes;  // frame n at n - 1: its pixels, then its DAC
  std::vector<uint8_t> lastFrame;
};

class GoldenFramesTest : public demo_test::MachineTest {
 protected:
  void TearDown() override {
    ResetEllipseRenderer();
    MachineTest::TearDown();
  }

  RecordedRun RunProgram() {
    // Keys given at frame k change the style from frame k + 1 on.
    display.keysAtFrame[300] = {kSpaceWord};
    display.keysAtFrame[800] = {kPgUpWord};        // one frame in the other style
    display.keysAtFrame[1000] = {kAWord, kBWord};  // two keys, one frame each
    display.keysAtFrame[1400] = {kSpaceWord};
    display.keysAtFrame[1700] = {kSpaceWord};
    // ESC ends the loop after the frame in which it is read, so the run gives exactly
    // kGoldenFrames frames.
    display.keysAtFrame[kGoldenFrames] = {kEscWord};
    // The display presses ESC itself at its limit, 200 by default, which would cut this run short.
    // The ten spare frames let a loop that misses the scripted ESC still end, and the frame count
    // then fails.
    display.safetyLimit = kGoldenFrames + 10;
    RecordedRun run;
    // The callback refers to the local run, so no frame may be presented through it once this
    // function has returned.
    display.onFrame = [&run](const platform::Frame& frame) {
      uint64_t hash = Fnv1a(frame.pixels, platform::kScreenBytes);
      // The pixel hash is the starting value here, so the result equals one pass over pixels and
      // DAC together, and a change of colours alone is noticed.
      run.hashes.push_back(Fnv1a(frame.dac, 768, hash));
      run.lastFrame.assign(frame.pixels, frame.pixels + platform::kScreenBytes);
    };
    EXPECT_EQ(rt::RunProgram(ProgramMain), 0);
    return run;
  }
};

// Both the writer and the comparison use this text, so changing the format makes the stored file
// mismatch in every line.
std::string HashLine(int frame, uint64_t hash) {
  char line[40];
  std::snprintf(line, sizeof line, "%d %016llx", frame, static_cast<unsigned long long>(hash));
  return line;
}

void WriteGolden(const RecordedRun& run) {
  std::ofstream hashes(HashesPath());
  hashes << "# frame, FNV-1a 64 of its 64,000 pixels followed by its 768 DAC bytes\n";
  for (std::size_t k = 0; k < run.hashes.size(); ++k) {
    hashes << HashLine(static_cast<int>(k + 1), run.hashes[k]) << '\n';
  }
  std::ofstream last(LastFramePath(), std::ios::binary);
  last.write(reinterpret_cast<const char*>(run.lastFrame.data()),
             static_cast<std::streamsize>(run.lastFrame.size()));
}

std::vector<std::string> ReadHashLines() {
  std::ifstream in(HashesPath());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Dropping the heading that WriteGolden puts first keeps line k in step with frame k + 1.
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

std::vector<uint8_t> ReadLastFrame() {
  std::ifstream in(LastFramePath(), std::ios::binary);
  // A file that cannot be opened gives an empty vector, which the size check in ExpectGolden
  // reports.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ExpectGolden(const RecordedRun& run) {
  ASSERT_EQ(run.hashes.size(), static_cast<std::size_t>(kGoldenFrames));
  const std::vector<std::string> expected = ReadHashLines();
  // Equal sizes are required before the loop below indexes both lists with the same k.
  ASSERT_EQ(expected.size(), run.hashes.size()) << "missing or short " << HashesPath();
  int mismatches = 0;
  for (std::size_t k = 0; k < run.hashes.size(); ++k) {
    const std::string got = HashLine(static_cast<int>(k + 1), run.hashes[k]);
    // The counter moves only on a mismatch. The first five are printed, and the rest just add to
    // the total.
    if (got != expected[k] && ++mismatches <= 5)
      ADD_FAILURE() << "frame differs: " << got << ", golden " << expected[k];
  }
  EXPECT_EQ(mismatches, 0) << "frames that differ";
  const std::vector<uint8_t> last = ReadLastFrame();
  ASSERT_EQ(last.size(), run.lastFrame.size()) << "missing or short " << LastFramePath();
  int firstDifference = -1;
  for (std::size_t k = 0; k < last.size() && firstDifference < 0; ++k) {
    if (last[k] != run.lastFrame[k]) firstDifference = static_cast<int>(k);
  }
  // Rows are 320 pixels wide: offset 1000 is pixel (40, 3).
  EXPECT_EQ(firstDifference, -1) << "the last frame differs first at pixel (" << firstDifference % 320 << ", "
                                 << firstDifference / 320 << ")";
}

// The golden files come from this run: every ellipse drawn step by step.
TEST_F(GoldenFramesTest, EveryFrameDrawnDirectlyMatchesTheGoldenHashesAndTheLastFrameItsBytes) {
  ellipse::ReplayEllipses = false;
  const RecordedRun run = RunProgram();
  if (const char* update = std::getenv("TAVORIN_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
    // A run of the wrong length stops here, before it can overwrite the stored files.
    ASSERT_EQ(run.hashes.size(), static_cast<std::size_t>(kGoldenFrames));
    WriteGolden(run);
    GTEST_SKIP() << "golden files written: " << HashesPath() << ", " << LastFramePath();
  }
  ExpectGolden(run);
}

// Sets no mode itself: replay has to be the default and ResetEllipseRenderer has to restore it, or
// this would only repeat the direct run.
TEST_F(GoldenFramesTest, EveryFrameWithEllipsesReplayedMatchesTheGoldenHashesAndTheLastFrameItsBytes) {
  ExpectGolden(RunProgram());
}

}  // namespace
