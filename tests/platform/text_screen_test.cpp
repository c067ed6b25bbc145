// Tests of the text screen's picture and snapshot: glyphs pixel for pixel in
// 9-dot cells, the ninth dot, colours through the attribute palette, blink and
// cursor at the VGA's rates, the other geometries, and when the display is
// told of a change.
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/machine.h"
#include "platform/sinks.h"
#include "platform/vga.h"
#include "platform/virtual_clock.h"
#include "support/text_screen_picture.h"

namespace {

using platform::TextScreen;

class TextScreenTest : public platform_test::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    Video(0x0003);
    HideCursor();
  }
  static void HideCursor() { Video(0x0200, 0, 0, 0x3F00); }  // row 63: off any screen
  static void Put(int row, int column, uint8_t character, uint8_t attribute, int columns = 80) {
    platform::TextMemory()[2 * (row * columns + column)] = character;
    platform::TextMemory()[2 * (row * columns + column) + 1] = attribute;
  }
  static TextScreen Screen() {
    TextScreen s;
    platform::CaptureTextScreen(s);
    return s;
  }
  static std::vector<uint8_t> Picture(const TextScreen& s, uint64_t frame = 0) {
    std::vector<uint8_t> out(static_cast<std::size_t>(s.width) * s.height, 0xEE);
    platform::RenderTextScreen(s, frame, out.data());
    return out;
  }
  // One cell as rows of '#' (the given foreground index) and '.' (anything else).
  static std::vector<std::string> Cell(const TextScreen& s, const std::vector<uint8_t>& picture, int row,
                                       int column, uint8_t foreground) {
    std::vector<std::string> lines;
    const int cellPixels = s.cellWidth * s.dotWidth;
    for (int line = 0; line < s.charHeight; ++line) {
      std::string text;
      for (int x = 0; x < cellPixels; ++x) {
        const std::size_t at =
            static_cast<std::size_t>((row * s.charHeight + line) * s.width + column * cellPixels + x);
        text += picture[at] == foreground ? '#' : '.';
      }
      lines.push_back(text);
    }
    return lines;
  }
};

TEST_F(TextScreenTest, AGlyphIsDrawnDotForDotInItsNineDotCell) {
  Put(0, 0, 'A', 0x07);
  Put(0, 1, 'M', 0x07);
  const TextScreen s = Screen();
  ASSERT_EQ(s.width, 720);
  ASSERT_EQ(s.height, 400);
  const std::vector<uint8_t> picture = Picture(s);
  // 'A' of the 8 x 16 font; the ninth column stays background.
  const std::vector<std::string> a = {
      ".........", ".........", "...#.....", "..###....", ".##.##...", "##...##..", "##...##..", "#######..",
      "##...##..", "##...##..", "##...##..", "##...##..", ".........", ".........", ".........", ".........",
  };
  EXPECT_EQ(Cell(s, picture, 0, 0, 0x07), a);
  // 'M' in the 9-dot modes uses all eight columns; the ninth keeps it apart.
  const std::vector<std::string> m = {
      ".........", ".........", "##....##.", "###..###.", "########.", "########.", "##.##.##.", "##....##.",
      "##....##.", "##....##.", "##....##.", "##....##.", ".........", ".........", ".........", ".........",
  };
  EXPECT_EQ(Cell(s, picture, 0, 1, 0x07), m);
  // Everything else on the screen is background, DAC index 0.
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const std::size_t x = i % 720, y = i / 720;
    if (y < 16 && x < 18) continue;
    ASSERT_EQ(picture[i], 0) << x << "," << y;
  }
}

TEST_F(TextScreenTest, TheNinthDotRepeatsTheEighthOnlyForTheLineCharacters) {
  // C4h a horizontal line, C5h a cross, B3h a vertical bar (outside C0h-DFh).
  Put(0, 0, 0xC4, 0x0F);
  Put(0, 1, 0xC5, 0x0F);
  Put(0, 2, 0xB3, 0x0F);
  const TextScreen s = Screen();
  const std::vector<uint8_t> picture = Picture(s);
  const uint8_t white = s.palette[15];
  EXPECT_EQ(Cell(s, picture, 0, 0, white)[7], "#########");
  EXPECT_EQ(Cell(s, picture, 0, 1, white)[7], "#########");
  EXPECT_EQ(Cell(s, picture, 0, 1, white)[0], "...##....");
  EXPECT_EQ(Cell(s, picture, 0, 2, white)[7], "...##....");
  Video(0x0003);  // the line graphics bit off: the ninth dot is background for all
  HideCursor();
  platform::PortIn(0x3DA);
  platform::PortOut(0x3C0, 0x30);
  platform::PortOut(0x3C0, 0x08);
  Put(0, 0, 0xC4, 0x0F);
  const TextScreen plain = Screen();
  EXPECT_EQ(Cell(plain, Picture(plain), 0, 0, white)[7], "########.");
}

TEST_F(TextScreenTest, ColoursGoThroughTheAttributePalette) {
  Put(0, 0, 0xDB, 0x6E);  // the full block, then a blank: yellow on brown
  Put(0, 1, ' ', 0x6E);
  const TextScreen s = Screen();
  const std::vector<uint8_t> picture = Picture(s);
  EXPECT_EQ(picture[0], 0x3E);           // palette 14: DAC 3Eh
  EXPECT_EQ(picture[9], 0x14);           // palette 6: DAC 14h
  EXPECT_EQ(s.dac[0x14 * 3 + 1], 0x15);  // brown's green
}

TEST_F(TextScreenTest, BlinkingTextAndTheCursorFollowTheVgasFrames) {
  Put(0, 0, 0xDB, 0xCF);        // blinking bright white on red (the background's top bit is the blink)
  Video(0x0200, 0, 0, 0x0001);  // the cursor on row 0, column 1
  const TextScreen s = Screen();
  const uint8_t white = s.palette[15], red = s.palette[4];
  struct Case {
    uint64_t frame;
    bool text, cursor;
  };
  for (const Case& c : {Case{0, true, true}, Case{7, true, true}, Case{8, true, false}, Case{15, true, false},
                        Case{16, false, true}, Case{31, false, false}, Case{32, true, true}}) {
    const std::vector<uint8_t> picture = Picture(s, c.frame);
    EXPECT_EQ(picture[3 * 720 + 4], c.text ? white : red) << c.frame;
    // The cursor: scan lines 13 and 14 of its cell, in the cell's foreground.
    EXPECT_EQ(picture[13 * 720 + 9 + 4], c.cursor ? 0x07 : 0) << c.frame;
    EXPECT_EQ(picture[14 * 720 + 9], c.cursor ? 0x07 : 0) << c.frame;
    EXPECT_EQ(picture[12 * 720 + 9], 0) << c.frame;
    EXPECT_EQ(picture[15 * 720 + 9], 0) << c.frame;
  }
  // With blink off the top bit brightens the background instead.
  platform::PortIn(0x3DA);
  platform::PortOut(0x3C0, 0x30);
  platform::PortOut(0x3C0, 0x04);
  Put(0, 0, ' ', 0xCF);
  const TextScreen bright = Screen();
  EXPECT_EQ(Picture(bright, 16)[0], bright.palette[12]);
}

TEST_F(TextScreenTest, ACursorTurnedOffOrOffTheScreenIsNotDrawn) {
  Video(0x0200, 0, 0, 0x0000);
  EXPECT_TRUE(Screen().cursorOn);
  platform::PortOut(0x3D4, 0x0A);
  platform::PortOut(0x3D5, 0x2D);  // bit 5: off
  EXPECT_FALSE(Screen().cursorOn);
  const std::vector<uint8_t> picture = Picture(Screen());
  EXPECT_EQ(picture[13 * 720], 0);
  platform::PortOut(0x3D5, 0x0D);
  HideCursor();
  EXPECT_FALSE(Screen().cursorOn);
}

TEST_F(TextScreenTest, FortyColumnModesShowEveryDotTwice) {
  Video(0x0001);
  HideCursor();
  Put(0, 39, 'A', 0x07, 40);
  const TextScreen s = Screen();
  EXPECT_EQ(s.columns, 40);
  EXPECT_EQ(s.dotWidth, 2);
  EXPECT_EQ(s.width, 720);
  const std::vector<uint8_t> picture = Picture(s);
  EXPECT_EQ(Cell(s, picture, 0, 39, 0x07)[2], "......##..........");
}

TEST_F(TextScreenTest, TwentyEightRowsLeaveTheBottomLinesToTheBorder) {
  Video(0x1111);
  HideCursor();
  for (int c = 0; c < 80; ++c) Put(27, c, 0xDB, 0x07);
  for (int c = 0; c < 26; ++c) Put(0, c, static_cast<uint8_t>('A' + c), 0x1E);
  const TextScreen s = Screen();
  ASSERT_EQ(s.rows, 28);
  ASSERT_EQ(s.charHeight, 14);
  const std::vector<uint8_t> picture = Picture(s);
  EXPECT_EQ(picture[391 * 720 + 100], 0x07);  // the last row's last line
  for (int y = 392; y < 400; ++y) EXPECT_EQ(picture[static_cast<std::size_t>(y) * 720 + 100], 0) << y;
  testing_support::SaveTextScreenPicture(s, 0, "rows28");
  Video(0x1112);
  const TextScreen fifty = Screen();
  testing_support::SaveTextScreenPicture(fifty, 0, "rows50");
  EXPECT_EQ(fifty.rows, 50);
  EXPECT_EQ(fifty.charHeight, 8);
  EXPECT_EQ(fifty.cells[27 * 80] & 0xFF, 0xDB);  // text memory read with the new geometry
}

TEST_F(TextScreenTest, MonochromeUnderlinesColourOneOnZero) {
  Video(0x0007);
  HideCursor();
  Put(0, 0, ' ', 0x01);
  Put(0, 1, ' ', 0x09);  // bright underline
  Put(0, 2, ' ', 0x07);
  const TextScreen s = Screen();
  const std::vector<uint8_t> picture = Picture(s);
  EXPECT_EQ(Cell(s, picture, 0, 0, s.palette[1])[15], "#########");
  EXPECT_EQ(Cell(s, picture, 0, 1, s.palette[9])[15], "#########");
  EXPECT_EQ(Cell(s, picture, 0, 2, s.palette[7])[15], ".........");
  EXPECT_EQ(Cell(s, picture, 0, 0, s.palette[1])[14], ".........");
}

TEST_F(TextScreenTest, ADarkScreenIsAllBorder) {
  Put(0, 0, 0xDB, 0x0F);
  platform::PortIn(0x3DA);
  platform::PortOut(0x3C0, 0x11);  // the overscan register, with the screen dark
  platform::PortOut(0x3C0, 0x05);
  const TextScreen s = Screen();
  EXPECT_FALSE(s.shown);
  for (uint8_t index : Picture(s)) ASSERT_EQ(index, 0x05);
}

TEST_F(TextScreenTest, AScreenMadeByHandStaysInsideItsPicture) {
  TextScreen s;
  s.columns = 255;
  s.rows = 255;
  s.charHeight = 200;
  s.cellWidth = 40;
  s.dotWidth = 7;
  s.width = 100;
  s.height = 50;
  s.cells.fill(0x07DB);
  s.glyphs.fill(0xFF);
  s.palette[7] = 0x33;
  std::vector<uint8_t> picture(100 * 50 + 16, 0xEE);
  platform::RenderTextScreen(s, 0, picture.data());
  for (std::size_t i = 100 * 50; i < picture.size(); ++i) EXPECT_EQ(picture[i], 0xEE) << i;
  EXPECT_EQ(picture[0], 0x33);  // drawn as far as it fits
}

class CountingDisplay : public platform::DisplaySink {
 public:
  void ModeChanged(uint8_t) override {}
  void FrameFinished(const platform::Frame&) override {}
  void TextChanged(const TextScreen& screen) override {
    ++changes;
    last = screen;
  }
  int changes = 0;
  TextScreen last;
};

TEST_F(TextScreenTest, TheDisplayIsToldOfChangesAndOnlyOfThem) {
  CountingDisplay display;
  platform::AttachDisplay(&display);
  Video(0x0300);  // a display attached now hears of the screen at the first call
  EXPECT_EQ(display.changes, 1);
  Video(0x0300);                // nothing changed
  Video(0x0200, 0, 0, 0x1901);  // the cursor moves, but stays off the screen
  EXPECT_EQ(display.changes, 1);
  Video(0x0200, 0, 0, 0x0000);
  EXPECT_EQ(display.changes, 2);
  EXPECT_TRUE(display.last.cursorOn);
  Video(0x0E41);  // teletype 'A'
  EXPECT_EQ(display.changes, 3);
  EXPECT_EQ(display.last.cells[0], 0x0741);
  EXPECT_EQ(display.last.cursorColumn, 1);
  Put(0, 5, 'z', 0x07);  // written directly: seen when the program waits or calls the BIOS
  platform::SleepMs(1);
  EXPECT_EQ(display.changes, 4);
  EXPECT_EQ(display.last.cells[5], 0x077A);
  platform::SleepMs(1);
  EXPECT_EQ(display.changes, 4);
  Video(0x1114);  // a font load is a change, even of the same font
  EXPECT_EQ(display.changes, 5);
  Video(0x0013);  // graphics: no text screen to tell of
  Video(0x0E41);
  EXPECT_EQ(display.changes, 5);
  Video(0x0003);
  EXPECT_EQ(display.changes, 6);
  EXPECT_FALSE(display.last.graphics);
}

TEST_F(TextScreenTest, TheSnapshotKeepsTheTimeInVgaFrames) {
  platform::VirtualClock clock;
  platform::AttachClock(&clock);
  clock.Advance(1000000);
  EXPECT_EQ(Screen().vgaFrame, 70u);  // 70.086 frames a second
  EXPECT_EQ(platform::VgaFrameAt(14268), 0u);
  EXPECT_EQ(platform::VgaFrameAt(14269), 1u);
  EXPECT_EQ(platform::VgaFrameAt(3000000), 210u);
  EXPECT_EQ(platform::VgaFrameAt(uint64_t{3600} * 1000000), 252310u);
}

TEST_F(TextScreenTest, InputStatusShowsTheRetraceOfTheFrameUnderWay) {
  platform::VirtualClock clock;
  platform::AttachClock(&clock);
  // A frame is 14,268 us; lines 412 and 413 (of 449) are the vertical retrace.
  struct Case {
    uint64_t us;
    uint8_t status;
  };
  for (const Case& c :
       {Case{0, 0x00}, Case{13000, 0x01}, Case{13100, 0x09}, Case{13200, 0x01}, Case{14268 + 13100, 0x09}}) {
    clock.Reset();
    clock.Advance(c.us);
    EXPECT_EQ(platform::PortIn(0x3DA) & 0x09, c.status) << c.us;
  }
}

}  // namespace
