// The program's text screen as the machine shows it: the DOS prompt line the
// machine starts with, the title below it in attribute 07h and the cursor
// after it, handed to the display while the title pause runs; the text mode
// with its cleared page after the animation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/program.h"
#include "demo_test_support.h"
#include "platform/machine.h"
#include "platform/sinks.h"
#include "support/text_screen_picture.h"

namespace {

using demo_test::kEscWord;

class TextScreenDisplay : public demo_test::RecordingDisplay {
 public:
  void ModeChanged(uint8_t mode) override {
    if (modes.empty()) changesBeforeGraphics = changes;
    RecordingDisplay::ModeChanged(mode);
  }
  void TextChanged(const platform::TextScreen& screen) override {
    ++changes;
    if (modes.empty()) title = screen;  // the last one before graphics
    last = screen;
  }
  platform::TextScreen title, last;
  int changes = 0;
  int changesBeforeGraphics = -1;
};

class ProgramTextScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AttachDisplay(&display);
    platform::AttachText(&text);
    platform::AttachClock(&clock);
    platform::PowerOn(platform::MachineConfig{});
    rt::ResetRuntime();
    ResetProgram();  // the program's state as at load time
  }
  void TearDown() override {
    platform::AttachDisplay(nullptr);
    platform::AttachText(nullptr);
    platform::AttachClock(nullptr);
  }

  static std::string RowText(const platform::TextScreen& s, int row) {
    std::string text;
    for (int c = 0; c < s.columns; ++c)
      text += static_cast<char>(s.cells[static_cast<std::size_t>(row * s.columns + c)]);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  TextScreenDisplay display;
  demo_test::RecordingText text;
  platform::VirtualClock clock;
};

TEST_F(ProgramTextScreen, TheTitleStandsBelowThePromptLineWithTheCursorAfterIt) {
  display.keysAtFrame[1] = {kEscWord};
  ASSERT_EQ(rt::RunProgram(ProgramMain), 0);
  const platform::TextScreen& s = display.title;
  testing_support::SaveTextScreenPicture(s, s.vgaFrame, "title");
  ASSERT_EQ(s.mode, 0x03);
  ASSERT_EQ(s.columns, 80);
  ASSERT_EQ(s.rows, 25);
  const std::vector<std::string> expected = {
      "C:\\>TAVORIN",
      "Tavorin: 6/98  Tavorin",
      "",
      "Shaded ellipses in 256 colours, drawn in real time.",
      "",
      "   100 elements animated",
      "",
      " <blanc> change animation",
      "  <ESC> to exit",
      "",
  };
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(RowText(s, row), row < 10 ? expected[static_cast<std::size_t>(row)] : "") << "row " << row;
    for (int c = 0; c < 80; ++c) ASSERT_EQ(s.cells[static_cast<std::size_t>(row * 80 + c)] >> 8, 0x07) << row;
  }
  EXPECT_TRUE(s.cursorOn);
  EXPECT_EQ(s.cursorRow, 10);
  EXPECT_EQ(s.cursorColumn, 0);
  // The pause is seen on the screen's own clock: about 70 frames a second.
  EXPECT_EQ(display.last.vgaFrame, platform::VgaFrameAt(display.modeTimesUs.back()));
  EXPECT_GE(display.last.vgaFrame, 210u);
}

TEST_F(ProgramTextScreen, TheDisplayHearsOfEachWriteOnceAndNotOfThePause) {
  display.keysAtFrame[1] = {kEscWord};
  ASSERT_EQ(rt::RunProgram(ProgramMain), 0);
  // Power-on and each of the title's 12 write statements; the 300 slices of
  // the pause, each with its break check, change nothing.
  EXPECT_EQ(display.changesBeforeGraphics, 1 + 12);
}

TEST_F(ProgramTextScreen, AfterTheAnimationTheTextModeComesBackCleared) {
  display.keysAtFrame[2] = {kEscWord};
  ASSERT_EQ(rt::RunProgram(ProgramMain), 0);
  const platform::TextScreen& s = display.last;
  EXPECT_FALSE(s.graphics);
  EXPECT_EQ(s.rows, 25);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(RowText(s, row), "") << row;
  EXPECT_EQ(s.cursorRow, 0);
  EXPECT_EQ(s.cursorColumn, 0);
}

}  // namespace
