// Tests of the video BIOS services: the INT 10h calls each operation makes (seen
// by a fake BIOS at the vector), font kinds, and a round trip on the machine's
// BIOS that brings the text screen back with its rows and glyphs.
#include "video/video_bios.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "platform/registers.h"
#include "platform/rom_fonts.h"
#include "platform/sinks.h"
#include "platform/vga.h"

namespace {

using platform::Registers;

// A video BIOS that answers from a few fields and records every call it gets.
struct FakeBios {
  uint8_t mode = 0x03;
  uint8_t charHeight = 16;
  uint16_t columnsAfterLoad = 80;
  std::vector<Registers> calls;  // as they arrived
};
// Global because the handler at the vector receives nothing but the registers. SetUp replaces it,
// so no call or answer carries over to the next test.
FakeBios fake;

void FakeVideoInterrupt(Registers& regs) {
  // Recorded before the branches write to regs, so calls holds requests, not answers. Further
  // down, 1130h must be matched ahead of the general AH = 11h branch, or a font query would count
  // as a font load and rewrite the column count.
  fake.calls.push_back(regs);
  const uint8_t ah = platform::Hi(regs.ax);
  if (ah == 0x00) {
    fake.mode = platform::Lo(regs.ax);
  } else if (regs.ax == 0x0F00) {
    regs.ax = platform::Word(80, fake.mode);
  } else if (regs.ax == 0x1130) {
    regs.cx = fake.charHeight;
    regs.dx = 24;
  } else if (ah == 0x11) {
    // The BIOS data area keeps the column count as a word, low byte first: 41 is stored as 29h at
    // 4Ah and 0 at 4Bh.
    platform::SetBiosDataByte(0x4A, platform::Lo(fake.columnsAfterLoad));
    platform::SetBiosDataByte(0x4B, platform::Hi(fake.columnsAfterLoad));
  }
}

class VideoBiosTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::PowerOn({});
    fake = FakeBios{};
    ResetVideoBios();
  }
  static void UseFakeBios() { platform::SetVector(0x10, FakeVideoInterrupt); }
  static std::vector<uint16_t> CalledAx() {
    std::vector<uint16_t> ax;
    for (const Registers& r : fake.calls) ax.push_back(r.ax);
    return ax;
  }
};

TEST_F(VideoBiosTest, FontKindFollowsTheReportedCharacterHeight) {
  UseFakeBios();
  struct Case {
    uint8_t height;
    FontKind kind;
  };
  // The heights sit on both sides of each limit: 13 lines still give kind 1, 14 and 15 give kind
  // 2, 16 and up kind 3.
  for (const Case& c : {Case{0, 1}, Case{8, 1}, Case{13, 1}, Case{14, 2}, Case{15, 2}, Case{16, 3},
                        Case{32, 3}, Case{255, 3}}) {
    fake.charHeight = c.height;
    fake.calls.clear();
    EXPECT_EQ(DetectTextFontKind(), c.kind) << "height " << int{c.height};
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].ax, 0x1130);
    EXPECT_EQ(fake.calls[0].bx, 0x0100) << "the font of the INT 43h vector";
  }
}

TEST_F(VideoBiosTest, SetTextFontLoadsTheKindsRomFontAndRereadsTheColumns) {
  UseFakeBios();
  struct Case {
    FontKind kind;
    uint16_t ax;
  };
  uint16_t columns = 40;
  for (const Case& c : {Case{0, 0x1114}, Case{1, 0x1112}, Case{2, 0x1111}, Case{3, 0x1114}, Case{4, 0x1114},
                        Case{7, 0x1114}, Case{255, 0x1114}}) {
    fake.calls.clear();
    // A new count for each case, 41 to 47: a TextColumns left over from the case before would not
    // match.
    fake.columnsAfterLoad = ++columns;
    SetTextFont(c.kind);
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].ax, c.ax) << "kind " << int{c.kind};
    EXPECT_EQ(fake.calls[0].bx, 0) << "BL = 0: block 0";
    EXPECT_EQ(TextColumns, columns);
  }
}

TEST_F(VideoBiosTest, SavingTheTextStateReadsModeAndFontButNotTheColumns) {
  UseFakeBios();
  fake.mode = 0x07;
  fake.charHeight = 14;
  platform::SetBiosDataByte(0x4A, 40);
  InitVideoBios();
  EXPECT_EQ(CalledAx(), (std::vector<uint16_t>{0x0F00, 0x1130}));
  EXPECT_EQ(SavedVideoMode, 0x07);
  EXPECT_EQ(SavedFontKind, 2);
  EXPECT_EQ(TextColumns, 80) << "kept until the first font load";
}

TEST_F(VideoBiosTest, RestoringTheSameModeOnlyReloadsTheFont) {
  UseFakeBios();
  SavedVideoMode = 0x03;
  SavedFontKind = 1;
  RestoreTextState();
  // Mode 03h is already set, so no mode call appears between the two; the font is loaded all the
  // same.
  EXPECT_EQ(CalledAx(), (std::vector<uint16_t>{0x0F00, 0x1112}));
}

TEST_F(VideoBiosTest, RestoringAnotherModeSetsItThenLoadsTheFont) {
  UseFakeBios();
  fake.mode = 0x13;
  SavedVideoMode = 0x03;
  SavedFontKind = 3;
  LeaveGraphics();
  // The font load has to follow the mode set, because setting a text mode brings back the BIOS's
  // default font.
  EXPECT_EQ(CalledAx(), (std::vector<uint16_t>{0x0F00, 0x0003, 0x1114}));
  EXPECT_EQ(fake.mode, 0x03);
}

TEST_F(VideoBiosTest, EnterGraphicsSavesTheTextStateThenSetsMode13h) {
  UseFakeBios();
  fake.charHeight = 8;
  EnterGraphics();
  EXPECT_EQ(CalledAx(), (std::vector<uint16_t>{0x0F00, 0x1130, 0x0013}));
  EXPECT_EQ(SavedVideoMode, 0x03);
  EXPECT_EQ(SavedFontKind, 1);
  EXPECT_EQ(fake.mode, 0x13);
  fake.calls.clear();
  // A LeaveGraphics after this would find mode 13h both saved and current, set no mode and stay in
  // graphics, so leave before entering again.
  EnterGraphics();  // no nesting: mode 13h itself becomes the mode to return to
  EXPECT_EQ(SavedVideoMode, 0x13);
}

TEST_F(VideoBiosTest, AllCallsShareOneRegisterRecord) {
  UseFakeBios();
  // The fake answers with CX = 16 and DX = 24. The mode query that follows sets neither, so seeing
  // them arrive there shows the record is reused.
  DetectTextFontKind();  // the BIOS returns CX and DX
  GetVideoMode();
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[1].cx, 16) << "fields a call does not write keep what the last call returned";
  EXPECT_EQ(fake.calls[1].dx, 24);
}

// ---- On the machine's own BIOS ------------------------------------------

TEST_F(VideoBiosTest, RoundTripThroughGraphicsKeepsThe8x16TextMode) {
  InitVideoBios();
  EXPECT_EQ(SavedVideoMode, 0x03);
  EXPECT_EQ(SavedFontKind, 3);
  EnterGraphics();
  EXPECT_EQ(GetVideoMode(), 0x13);
  LeaveGraphics();
  EXPECT_EQ(GetVideoMode(), 0x03);
  EXPECT_EQ(platform::TheVga().CharHeight(), 16);
  EXPECT_EQ(platform::TheVga().Rows(), 25);
  EXPECT_EQ(TextColumns, 80);
}

TEST_F(VideoBiosTest, RoundTripThroughGraphicsBringsBackThe50RowsOfThe8x8Font) {
  // Must come before InitVideoBios, which then saves kind 1. The text screen's 400 scan lines hold
  // 400 / 8 = 50 rows, but only 25 in the 16-line font.
  SetTextFont(1);
  ASSERT_EQ(platform::TheVga().Rows(), 50);
  InitVideoBios();
  EXPECT_EQ(SavedFontKind, 1);
  EnterGraphics();
  LeaveGraphics();
  EXPECT_EQ(GetVideoMode(), 0x03);
  EXPECT_EQ(platform::TheVga().CharHeight(), 8);
  EXPECT_EQ(platform::TheVga().Rows(), 50);
  // The screen the display gets back: 50 blank rows drawn in the 8 x 8 glyphs.
  platform::TextScreen screen;
  platform::CaptureTextScreen(screen);
  EXPECT_FALSE(screen.graphics);
  EXPECT_EQ(screen.rows, 50);
  EXPECT_EQ(screen.charHeight, 8);
  for (int c = 0; c < 256; ++c) {
    for (int line = 0; line < 8; ++line) {
      ASSERT_EQ(screen.glyphs[static_cast<size_t>(c * 32 + line)],
                platform::kRomFont8x8[static_cast<size_t>(c * 8 + line)])
          << c << " " << line;
    }
  }
  // 0x0720 is a space (20h) with attribute 07h, light grey on black.
  for (int i = 0; i < 80 * 50; ++i) ASSERT_EQ(screen.cells[static_cast<size_t>(i)], 0x0720) << i;
}

}  // namespace
