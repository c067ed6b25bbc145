// Tests of the video BIOS: mode sets with their memory, registers, colours
// and data area, the font loads with their glyphs and rows, font information,
// the display combination code of each adapter, and the screen at power-on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/machine.h"
#include "platform/rom_fonts.h"
#include "platform/sinks.h"
#include "platform/vga.h"

namespace {

using platform::BiosDataByte;
using platform::BiosDataWord;
using platform::Hi;
using platform::Lo;

// The colour table as the data file gives it: "INDEX RED GREEN BLUE" lines.
std::vector<uint8_t> PaletteFromDataFile() {
  // The ctest environment names the source tree; without it, the path of this source, cut before
  // its last "/tests/", leads there.
  const char* root = std::getenv("TAVORIN_SOURCE_DIR");
  std::string dir = root != nullptr ? std::string(root) : std::string(__FILE__);
  if (root == nullptr) dir = dir.substr(0, dir.rfind("/tests/"));  // run outside ctest
  // A file that can't be opened gives no lines and so an empty table, which is why the caller
  // checks for 768 bytes before it indexes.
  std::ifstream in(dir + "/data/vga-default-palette.txt");
  std::vector<uint8_t> table;
  std::string line;
  while (std::getline(in, line)) {
    // The test for npos comes first, since a blank line has no character to index.
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
      continue;
    std::istringstream fields(line);
    int index = 0, r = 0, g = 0, b = 0;
    fields >> index >> r >> g >> b;
    // The index is read to get past it but doesn't place the entry: colours are appended in file
    // order, so the file has to list them from 0 upwards.
    table.insert(table.end(), {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
  }
  return table;
}

// Keeps copies of the modes and text screens the machine announces, so that tests can count and
// inspect them afterwards; finished frames are dropped.
class RecordingDisplay : public platform::DisplaySink {
 public:
  void ModeChanged(uint8_t mode) override { modes.push_back(mode); }
  void FrameFinished(const platform::Frame&) override {}
  void TextChanged(const platform::TextScreen& screen) override { screens.push_back(screen); }
  std::vector<uint8_t> modes;
  std::vector<platform::TextScreen> screens;
};

// The index port and the data port after it work as a pair. The caller passes the index port
// because it moves with the mode: 3D4h in colour, 3B4h in monochrome.
uint8_t Crtc(uint16_t port, uint8_t index) {
  platform::PortOut(port, index);
  return platform::PortIn(static_cast<uint16_t>(port + 1));
}

// Input status 1 sets the flip-flop back; it is at 3BAh in monochrome.
uint8_t AttributeRegister(uint8_t index) {
  // The data area word at 63h holds the CRT controller's index port, and input status 1 lies 6
  // above it: 3D4h gives 3DAh, 3B4h gives 3BAh.
  const auto status = static_cast<uint16_t>(BiosDataWord(0x63) + 6);
  platform::PortIn(status);
  // Port 3C0h takes index and data in turn, so the flip-flop has to be reset before this write.
  // Bit 5 turns the screen on; an index without it would leave the screen dark.
  platform::PortOut(0x3C0, static_cast<uint8_t>(index | 0x20));
  const uint8_t value = platform::PortIn(0x3C1);
  // The index write left the port waiting for data; this second reset makes the next write to 3C0h
  // an index again.
  platform::PortIn(status);
  return value;
}

uint8_t Sequencer(uint8_t index) {
  platform::PortOut(0x3C4, index);
  return platform::PortIn(0x3C5);
}

// The DAC colour an attribute colour shows in: through the palette register.
uint32_t ShownColour(int colour) {
  // Two lookups: in mode 3, colour 8 has 38h in its palette register, so its DAC entry is 56, at
  // byte 168. The three 6-bit components are then packed a byte each with red on top, giving
  // 151515h.
  const uint8_t entry = AttributeRegister(static_cast<uint8_t>(colour));
  const uint8_t* dac = platform::TheVga().Dac() + entry * 3;
  return static_cast<uint32_t>((dac[0] << 16) | (dac[1] << 8) | dac[2]);
}

class BiosVideoTest : public platform_test::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Attached after the base set-up, so the lists hold what the test itself causes.
    platform::AttachDisplay(&display);
  }
  static void ScribbleOverMemoryAndDac() {
    // Setting bit 0 makes each byte nonzero, so a byte left over can't be mistaken for a cleared
    // one.
    for (int i = 0; i < 65536; ++i) platform::VideoMemory()[i] = static_cast<uint8_t>(i | 1);
    platform::PortOut(platform::Vga::kDacWriteIndex, 0);
    // The write index moves on by itself after each blue, so 768 writes fill the 256 entries of
    // three components.
    for (int i = 0; i < 768; ++i) platform::PortOut(platform::Vga::kDacData, 0x2A);
  }
  RecordingDisplay display;
};

TEST_F(BiosVideoTest, Mode13hClearsVideoMemoryAndLoadsTheDefaultColours) {
  const std::vector<uint8_t> expected = PaletteFromDataFile();
  ASSERT_EQ(expected.size(), 768u);
  ScribbleOverMemoryAndDac();
  Video(0x0013);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(platform::VideoMemory()[i], 0) << i;
  const uint8_t* dac = platform::TheVga().Dac();
  for (int i = 0; i < 768; ++i) ASSERT_EQ(dac[i], expected[static_cast<size_t>(i)]) << "component " << i;
  // The built-in table is compared with the file as well, since the next test takes it as its
  // reference.
  EXPECT_EQ(std::vector<uint8_t>(platform::DefaultDacTable().begin(), platform::DefaultDacTable().end()),
            expected);
  EXPECT_EQ(display.modes, std::vector<uint8_t>{0x13});
}

TEST_F(BiosVideoTest, Bit7OfTheModeKeepsVideoMemory) {
  ScribbleOverMemoryAndDac();
  // 93h is mode 13h with bit 7 set. The colours are loaded all the same, and the display hears the
  // mode without the bit.
  Video(0x0093);
  // The remainder is taken before the OR: 1234 % 256 is 210, and the low bit makes it 211, the
  // byte the scribble left there.
  EXPECT_EQ(platform::VideoMemory()[1234], 1234 % 256 | 1);
  EXPECT_EQ(platform::TheVga().mode, 0x13);
  EXPECT_EQ(platform::TheVga().Dac()[0], platform::DefaultDacTable()[0]);
  EXPECT_EQ(display.modes, std::vector<uint8_t>{0x13});
}

TEST_F(BiosVideoTest, ModeSetFillsTheDataAreaAndGetModeReportsIt) {
  struct Case {
    uint8_t mode, columns, rowsMinusOne, height;
  };
  for (const Case& c : {Case{0x13, 40, 24, 8}, Case{0x03, 80, 24, 16}, Case{0x01, 40, 24, 16}}) {
    Video(c.mode);
    EXPECT_EQ(BiosDataByte(0x49), c.mode);
    EXPECT_EQ(BiosDataWord(0x4A), c.columns);
    EXPECT_EQ(BiosDataByte(0x84), c.rowsMinusOne);
    EXPECT_EQ(BiosDataWord(0x85), c.height);
    // BH goes in as 5, so the 0 expected in it below must come from the BIOS, as the active page.
    const platform::Registers out = Video(0x0F00, 0x0500);
    EXPECT_EQ(Lo(out.ax), c.mode);
    EXPECT_EQ(Hi(out.ax), c.columns);
    EXPECT_EQ(Hi(out.bx), 0);
  }
}

TEST_F(BiosVideoTest, PowerOnComesUpInTheColourTextModeUnannounced) {
  EXPECT_EQ(Lo(Video(0x0F00).ax), 0x03);
  EXPECT_EQ(BiosDataWord(0x4A), 80);
  EXPECT_EQ(platform::TheVga().CharHeight(), 16);
  EXPECT_TRUE(display.modes.empty());
}

TEST_F(BiosVideoTest, UnknownModeChangesNothing) {
  Video(0x0013);
  // The recorded list staying at one entry shows that the refused mode isn't announced either.
  Video(0x0055);
  EXPECT_EQ(platform::TheVga().mode, 0x13);
  EXPECT_EQ(display.modes, std::vector<uint8_t>{0x13});
}

TEST_F(BiosVideoTest, FontLoadsSetGlyphsRowsHeightCursorAndColumnWord) {
  struct Case {
    uint16_t ax;
    uint8_t height;
    // Rows are 400 scan lines divided by the font's height, rounded down: 400 / 14 is 28, which
    // uses 392 lines. A page is rows x 80 x 2 bytes rounded up to a multiple of 256, so 4480
    // becomes 4608.
    int rows, scanLines, cursorStart;
    uint16_t pageBytes;
    const uint8_t* font;
  };
  const Case cases[] = {
      {0x1111, 14, 28, 392, 11, 4608, platform::kRomFont8x14.data()},
      {0x1112, 8, 50, 400, 6, 8192, platform::kRomFont8x8.data()},
      {0x1114, 16, 25, 400, 13, 4096, platform::kRomFont8x16.data()},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh mode set, so its numbers can't be left from the font loaded
    // before.
    Video(0x0003);
    Video(c.ax);
    const platform::Vga& vga = platform::TheVga();
    EXPECT_EQ(vga.CharHeight(), c.height) << std::hex << c.ax;
    EXPECT_EQ(vga.Rows(), c.rows) << std::hex << c.ax;
    EXPECT_EQ(vga.ScanLines(), c.scanLines) << std::hex << c.ax;
    EXPECT_EQ(Crtc(0x3D4, 0x0A), c.cursorStart) << std::hex << c.ax;
    EXPECT_EQ(Crtc(0x3D4, 0x0B), c.cursorStart + 1) << std::hex << c.ax;
    EXPECT_EQ(BiosDataWord(0x4A), 80);
    EXPECT_EQ(BiosDataWord(0x4C), c.pageBytes) << std::hex << c.ax;
    EXPECT_EQ(BiosDataByte(0x84), c.rows - 1);
    EXPECT_EQ(BiosDataByte(0x85), c.height);
    const platform::Registers info = Video(0x1130, 0x0100);
    EXPECT_EQ(Lo(info.cx), c.height);
    // The whole of CX is compared here, so CH must be zero as well.
    EXPECT_EQ(info.cx, c.height);
    EXPECT_EQ(Lo(info.dx), c.rows - 1);
    // The glyphs of map 0, 32 bytes apart, blank below the font's height.
    const uint8_t* map0 = vga.FontMemory();
    for (int ch : {0x00, 0x41, 0xB3, 0xDB, 0xFF}) {
      for (int line = 0; line < 32; ++line) {
        // The font packs its glyphs while the map spaces them out: at 14 lines, 'A' (41h) starts
        // at byte 910 of the font and at byte 2080 of the map.
        const uint8_t expected = line < c.height ? c.font[ch * c.height + line] : 0;
        ASSERT_EQ(map0[ch * 32 + line], expected) << std::hex << c.ax << " " << ch << " " << line;
      }
    }
  }
}

TEST_F(BiosVideoTest, NineDotModesShowTheFontsNineDotGlyphs) {
  const uint8_t* map0 = platform::TheVga().FontMemory();
  // The entry is picked by its position, so its code is checked before its rows are used.
  const auto& m = platform::kRomFont8x16NineDot[2];
  ASSERT_EQ(m.code, 'M');
  for (int line = 0; line < 16; ++line) EXPECT_EQ(map0['M' * 32 + line], m.rows[static_cast<size_t>(line)]);
  // If both fonts drew M alike, the loop above couldn't tell which of them had been loaded.
  EXPECT_NE(std::memcmp(m.rows.data(), platform::kRomFont8x16.data() + 'M' * 16, 16), 0);
  Video(0x1112, 0x0003);  // the 8 x 8 font has no 9-dot form; map 3 this time
  // A map is 256 glyphs of 32 bytes, 8192 in all, so map 3 starts at byte 24576.
  EXPECT_EQ(std::memcmp(map0 + 3 * 8192 + 'M' * 32, platform::kRomFont8x8.data() + 'M' * 8, 8), 0);
  EXPECT_EQ(map0['M' * 32], m.rows[0]);  // map 0 as it was
}

TEST_F(BiosVideoTest, ModeSetBringsBackThe8x16FontAfterAFontLoad) {
  Video(0x1112);
  Video(0x0003);
  EXPECT_EQ(Lo(Video(0x1130, 0x0100).cx), 16);
  EXPECT_EQ(BiosDataByte(0x84), 24);
}

TEST_F(BiosVideoTest, FontLoadIsIgnoredInGraphicsMode) {
  Video(0x0013);
  // In a text mode this load would leave 49 in the row byte at 84h; the 8 lines and 25 rows found
  // below are those of mode 13h itself.
  Video(0x1112);
  EXPECT_EQ(BiosDataWord(0x85), 8);
  EXPECT_EQ(BiosDataWord(0x4A), 40);
  EXPECT_EQ(BiosDataByte(0x84), 24);
}

TEST_F(BiosVideoTest, DisplayCombinationCodeFollowsTheAdapter) {
  struct Case {
    platform::Adapter adapter;
    uint16_t ax, bx;  // AH stays as it was
  };
  for (const Case& c :
       {Case{platform::Adapter::kVga, 0x1A1A, 0x0008}, Case{platform::Adapter::kEga, 0x1A1A, 0x0004},
        Case{platform::Adapter::kMcga, 0x1A1A, 0x000C}, Case{platform::Adapter::kNone, 0x1A00, 0x1234}}) {
    platform::MachineConfig config;
    config.adapter = c.adapter;
    // The adapter is part of the configuration, so each case powers the machine on anew.
    platform::PowerOn(config);
    // BX goes in as 1234h to make an untouched register visible: with no adapter the call hands it
    // back and AL stays 0, which tells a program that the function is absent.
    const platform::Registers out = Video(0x1A00, 0x1234);
    EXPECT_EQ(out.ax, c.ax) << static_cast<int>(c.adapter);
    EXPECT_EQ(out.bx, c.bx) << static_cast<int>(c.adapter);
  }
}

TEST_F(BiosVideoTest, TextModeSetsProgramTheVgaForTheirMode) {
  struct Case {
    uint8_t mode;
    uint16_t crtc, other;
    uint8_t columnsMinusOne, clocking, attributeMode, palette7, palette8;
    uint16_t pageBytes, cursorShape;
  };
  const Case cases[] = {
      {0x01, 0x3D4, 0x3B4, 39, 0x08, 0x0C, 0x07, 0x38, 2048, 0x0607},
      {0x03, 0x3D4, 0x3B4, 79, 0x00, 0x0C, 0x07, 0x38, 4096, 0x0607},
      {0x07, 0x3B4, 0x3D4, 79, 0x00, 0x0E, 0x08, 0x10, 4096, 0x0B0C},
  };
  for (const Case& c : cases) {
    Video(c.mode);
    EXPECT_EQ(Crtc(c.crtc, 0x01), c.columnsMinusOne) << int(c.mode);
    EXPECT_EQ(Crtc(c.crtc, 0x09), 15) << int(c.mode);
    // The row offset counts two columns to a unit: 80 columns give 40, and 40 give 20.
    EXPECT_EQ(Crtc(c.crtc, 0x13), (c.columnsMinusOne + 1) / 2) << int(c.mode);
    // The CRT controller answers at one pair of ports at a time, so the other pair's data port
    // reads as FFh.
    EXPECT_EQ(platform::PortIn(static_cast<uint16_t>(c.other + 1)), 0xFF) << int(c.mode);
    EXPECT_EQ(Sequencer(0x01), c.clocking) << int(c.mode);
    EXPECT_EQ(AttributeRegister(0x10), c.attributeMode) << int(c.mode);
    EXPECT_EQ(AttributeRegister(0x07), c.palette7) << int(c.mode);
    EXPECT_EQ(AttributeRegister(0x08), c.palette8) << int(c.mode);
    EXPECT_EQ(BiosDataWord(0x4C), c.pageBytes) << int(c.mode);
    EXPECT_EQ(BiosDataWord(0x60), c.cursorShape) << int(c.mode);
    // AttributeRegister finds its status port through this word, so the attribute checks above
    // already depend on it.
    EXPECT_EQ(BiosDataWord(0x63), c.crtc) << int(c.mode);
    EXPECT_EQ(platform::TheVga().Rows(), 25) << int(c.mode);
  }
}

TEST_F(BiosVideoTest, TheColourTextModesShowTheSixteenColoursThroughTheDac) {
  // Six-bit components, packed as ShownColour packs them. Colour 6 has its green at 15h, half of
  // 2Ah, which makes it brown and not dark yellow.
  const uint32_t expected[16] = {0x000000, 0x00002A, 0x002A00, 0x002A2A, 0x2A0000, 0x2A002A,
                                 0x2A1500, 0x2A2A2A, 0x151515, 0x15153F, 0x153F15, 0x153F3F,
                                 0x3F1515, 0x3F153F, 0x3F3F15, 0x3F3F3F};
  ScribbleOverMemoryAndDac();
  Video(0x0003);
  for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(ShownColour(colour), expected[colour]) << colour;
  // The scribble left 2Ah throughout the DAC, so zeros from entry 64 on show that the mode set
  // also clears what lies past its first 64 colours.
  for (int i = 64 * 3; i < 768; ++i) ASSERT_EQ(platform::TheVga().Dac()[i], 0) << i;
  Video(0x0007);  // monochrome: black, normal and bright
  EXPECT_EQ(ShownColour(0), 0x000000u);
  EXPECT_EQ(ShownColour(7), 0x2A2A2Au);
  EXPECT_EQ(ShownColour(15), 0x3F3F3Fu);
}

TEST_F(BiosVideoTest, TextModeSetBlanksEveryPageUnlessBit7KeepsThem) {
  uint8_t* text = platform::TextMemory();
  for (int i = 0; i < 32768; ++i) text[i] = static_cast<uint8_t>(i * 7);
  Video(0x0083);
  // 12345 x 7 is 86415, of which a byte keeps 143.
  EXPECT_EQ(text[12345], static_cast<uint8_t>(12345 * 7));
  EXPECT_EQ(Lo(Video(0x0F00).ax), 0x83);  // the bit comes back with the mode
  Video(0x0003);
  // 32768 bytes are eight pages of 4096, in cells of a character and then its attribute.
  for (int i = 0; i < 32768; i += 2) {
    ASSERT_EQ(text[i], ' ') << i;
    ASSERT_EQ(text[i + 1], 0x07) << i;
  }
  EXPECT_EQ(Lo(Video(0x0F00).ax), 0x03);
}

TEST_F(BiosVideoTest, ThePaletteTakesNoWritesWhileTheScreenShows) {
  platform::PortIn(0x3DA);
  platform::PortOut(0x3C0, 0x21);  // palette 1, the screen on
  platform::PortOut(0x3C0, 0x3F);
  EXPECT_EQ(AttributeRegister(0x01), 0x01);
  platform::PortIn(0x3DA);
  platform::PortOut(0x3C0, 0x01);  // the screen dark while the palette is written
  platform::PortOut(0x3C0, 0x3F);
  // This has to come before the read below, because AttributeRegister sets bit 5 itself and so
  // turns the screen back on.
  EXPECT_FALSE(platform::TheVga().ScreenShown());
  EXPECT_EQ(AttributeRegister(0x01), 0x3F);
  EXPECT_TRUE(platform::TheVga().ScreenShown());
}

TEST_F(BiosVideoTest, PowerOnShowsThePromptLineAndTellsTheDisplayOnce) {
  // The display stays attached across the power-on. The one screen it records already has the
  // cursor on the row below the prompt.
  platform::PowerOn(platform::MachineConfig{});
  EXPECT_EQ(RowText(0), "C:\\>TAVORIN");
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(AttributeAt(0, 0), 0x07);
  EXPECT_EQ(Video(0x0300).dx, 0x0100);  // row 1, column 0
  ASSERT_EQ(display.screens.size(), 1u);
  EXPECT_EQ(display.screens[0].cursorRow, 1);
  EXPECT_EQ(display.screens[0].cells[3] & 0xFF, '>');
  EXPECT_TRUE(display.modes.empty());
}

TEST_F(BiosVideoTest, UnknownFunctionsLeaveRegistersAndState) {
  // 1120h and 1A01h share their AH with calls that are served, so an unknown subfunction must be
  // passed over just as an unknown function is.
  for (int value : {0x0100, 0x1000, 0x1120, 0x1A01, 0xFF00}) {
    const auto ax = static_cast<uint16_t>(value);
    const platform::Registers out = Video(ax, 0x4321);
    EXPECT_EQ(out.ax, ax);
    EXPECT_EQ(out.bx, 0x4321);
    EXPECT_EQ(out.cx, 0);
  }
  EXPECT_EQ(platform::TheVga().mode, 0x03);
  EXPECT_TRUE(display.modes.empty());
}

}  // namespace
