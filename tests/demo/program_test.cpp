// Tests of the whole program through the runtime: the title byte for byte,
// the module initialisations seen from inside the first frame, the pause, the
// ramp colours on screen, and the way out with exit code 0.
#include "demo/program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/critical_error.h"
#include "console/exit_report.h"
#include "console/services.h"
#include "demo/animation.h"
#include "demo/scene.h"
#include "demo_test_support.h"
#include "palette/adapter.h"
#include "palette/dac.h"
#include "palette/palette.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/vga.h"
#include "runtime/system.h"
#include "video/frame_buffer.h"
#include "video/video_bios.h"

namespace {

using demo_test::kEscWord;
using demo_test::kSpaceWord;

const std::vector<std::string> kTitleWrites = {
    "Tavorin: 6/98  Tavorin\r\n",
    "\r\n",
    "Shaded ellipses in 256 colours, drawn in real time.\r\n",
    "\r\n",
    "   ",
    "100",
    " elements animated\r\n",
    "\r\n",
    " <blanc> change animation",
    "\r\n",
    "  <ESC> to exit\r\n",
    "\r\n",
};

// A clock that presses a key while the program sleeps, as during the pause.
class KeyInThePauseClock : public platform::VirtualClock {
 public:
  void SleepUs(uint64_t us) override {
    VirtualClock::SleepUs(us);
    if (word != 0) platform::TheKeyboard().Push(word);
    word = 0;
  }
  uint16_t word = 0;
};

class ProgramTest : public demo_test::MachineTest {
 protected:
  int Run() { return rt::RunProgram(ProgramMain); }
};

TEST_F(ProgramTest, ANormalRunWritesTheTitleAndEndsWithExitCodeZeroAndNoReport) {
  display.keysAtFrame[3] = {kEscWord};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(rt::ExitCode, 0);
  EXPECT_EQ(rt::ErrorAddress, 0u);
  EXPECT_EQ(display.frames, 3);
  // Nothing follows the title: no report, no runtime error line.
  EXPECT_EQ(text.writes, kTitleWrites);
  // Graphics in between, the text mode again at the end.
  EXPECT_EQ(display.modes, (std::vector<uint8_t>{0x13, 0x03}));
  EXPECT_EQ(platform::TheVga().mode, 0x03);
}

TEST_F(ProgramTest, ModulesAreReadyBeforeTheFirstFrame) {
  struct Seen {
    bool screenIsVideoMemory = false, drawingToBackBuffer = false, servicesFilled = false,
         errorLayerInstalled = false, vgaFound = false, hooksBound = false, scene = false;
    std::vector<uint8_t> dac;
    uint8_t savedMode = 0;
  } seen;
  display.onFrame = [&seen](const platform::Frame& frame) {
    if (frame.number != 1) return;
    seen.screenIsVideoMemory = ScreenSurface == platform::VideoMemory();
    seen.drawingToBackBuffer = BackBuffer != nullptr && DrawTarget == BackBuffer;
    seen.servicesFilled = ConsoleServices.GetKey != nullptr;
    seen.errorLayerInstalled =
        rt::ExitChain == &ErrorExitHandler && platform::GetVector(0x24) == &CriticalErrorHandler;
    seen.vgaFound = VgaPresent;
    seen.hooksBound = WriteAllHook == &DacWriteAll;
    seen.scene = ElementTable.count == 100;
    seen.dac.assign(frame.dac, frame.dac + 768);
    seen.savedMode = SavedVideoMode;
  };
  display.keysAtFrame[1] = {kEscWord};
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(seen.screenIsVideoMemory);
  EXPECT_TRUE(seen.drawingToBackBuffer);
  EXPECT_TRUE(seen.servicesFilled);
  EXPECT_TRUE(seen.errorLayerInstalled);
  EXPECT_TRUE(seen.vgaFound);
  EXPECT_TRUE(seen.hooksBound);
  EXPECT_TRUE(seen.scene);
  EXPECT_EQ(seen.savedMode, 0x03);
  // The ramp layout reached the DAC before the first frame.
  ASSERT_EQ(seen.dac.size(), 768u);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen.dac[i * 3 + 0], WorkPalette[i].red >> 2);
    EXPECT_EQ(seen.dac[i * 3 + 1], WorkPalette[i].green >> 2);
    EXPECT_EQ(seen.dac[i * 3 + 2], WorkPalette[i].blue >> 2);
  }
  EXPECT_EQ(seen.dac[31 * 3 + 2], 31);
}

TEST_F(ProgramTest, WithoutAVgaTheBiosColoursStay) {
  platform::MachineConfig config;
  config.adapter = platform::Adapter::kEga;
  platform::PowerOn(config);
  std::vector<uint8_t> dac;
  display.onFrame = [&dac](const platform::Frame& frame) { dac.assign(frame.dac, frame.dac + 768); };
  display.keysAtFrame[1] = {kEscWord};
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(VgaPresent);
  EXPECT_EQ(WriteAllHook, nullptr);
  const auto& biosTable = platform::DefaultDacTable();
  EXPECT_EQ(dac, std::vector<uint8_t>(biosTable.begin(), biosTable.end()));
  EXPECT_EQ(WorkPalette[31].blue, 127);  // the program's copy has the ramps all the same
}

TEST_F(ProgramTest, TheGraphicsModeComesAfterTheTitleAndThePause) {
  display.keysAtFrame[1] = {kEscWord};
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(text.writes, kTitleWrites);
  ASSERT_EQ(display.modes.size(), 2u);
  // The machine's own clock: virtual, so the pause is exact.
  EXPECT_GE(display.modeTimesUs[0], text.writeTimesUs.back() + 3000u * 1000u);
}

TEST_F(ProgramTest, AKeyPressedDuringThePauseFlipsTheStyleFromTheSecondFrame) {
  KeyInThePauseClock pauseClock;
  pauseClock.word = kSpaceWord;
  platform::AttachClock(&pauseClock);
  std::string styles;
  display.onFrame = [&styles](const platform::Frame&) { styles += StyleToggle != 0 ? 'A' : 'B'; };
  display.keysAtFrame[3] = {kEscWord};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(styles, "ABB");
}

TEST_F(ProgramTest, EscDuringThePauseEndsTheProgramAfterOneFrame) {
  KeyInThePauseClock pauseClock;
  pauseClock.word = kEscWord;
  platform::AttachClock(&pauseClock);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(display.frames, 1);
  EXPECT_EQ(platform::TheVga().mode, 0x03);
}

}  // namespace
