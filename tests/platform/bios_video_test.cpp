// Tests of the video BIOS: mode sets with their memory, colours and data
// area, the font loads and their rows, font information and the display
// combination code of each adapter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/machine.h"
#include "platform/sinks.h"
#include "platform/vga.h"

namespace {

using platform::BiosDataByte;
using platform::BiosDataWord;
using platform::Hi;
using platform::Lo;

// The colour table as the data file gives it: "INDEX RED GREEN BLUE" lines.
std::vector<uint8_t> PaletteFromDataFile() {
  const char* root = std::getenv("TAVORIN_SOURCE_DIR");
  std::string dir = root != nullptr ? std::string(root) : std::string(__FILE__);
  if (root == nullptr) dir = dir.substr(0, dir.rfind("/tests/"));  // run outside ctest
  std::ifstream in(dir + "/data/vga-default-palette.txt");
  std::vector<uint8_t> table;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
      continue;
    std::istringstream fields(line);
    int index = 0, r = 0, g = 0, b = 0;
    fields >> index >> r >> g >> b;
    table.insert(table.end(), {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
  }
  return table;
}

class RecordingDisplay : public platform::DisplaySink {
 public:
  void ModeChanged(uint8_t mode) override { modes.push_back(mode); }
  void FrameFinished(const platform::Frame&) override {}
  std::vector<uint8_t> modes;
};

class BiosVideoTest : public platform_test::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    platform::AttachDisplay(&display);
  }
  static void ScribbleOverMemoryAndDac() {
    for (int i = 0; i < 65536; ++i) platform::VideoMemory()[i] = static_cast<uint8_t>(i | 1);
    platform::PortOut(platform::Vga::kDacWriteIndex, 0);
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
  EXPECT_EQ(std::vector<uint8_t>(platform::DefaultDacTable().begin(), platform::DefaultDacTable().end()),
            expected);
  EXPECT_EQ(display.modes, std::vector<uint8_t>{0x13});
}

TEST_F(BiosVideoTest, Bit7OfTheModeKeepsVideoMemory) {
  ScribbleOverMemoryAndDac();
  Video(0x0093);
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
  Video(0x0055);
  EXPECT_EQ(platform::TheVga().mode, 0x13);
  EXPECT_EQ(display.modes, std::vector<uint8_t>{0x13});
}

TEST_F(BiosVideoTest, FontLoadsSetRowsHeightAndColumnWord) {
  struct Case {
    uint16_t ax;
    uint8_t height;
    int rows;
  };
  for (const Case& c : {Case{0x1111, 14, 28}, Case{0x1112, 8, 50}, Case{0x1114, 16, 25}}) {
    Video(0x0003);
    Video(c.ax);
    EXPECT_EQ(platform::TheVga().CharHeight(), c.height) << std::hex << c.ax;
    EXPECT_EQ(platform::TheVga().Rows(), c.rows) << std::hex << c.ax;
    EXPECT_EQ(BiosDataWord(0x4A), 80);
    EXPECT_EQ(BiosDataByte(0x84), c.rows - 1);
    EXPECT_EQ(BiosDataByte(0x85), c.height);
    const platform::Registers info = Video(0x1130, 0x0100);
    EXPECT_EQ(Lo(info.cx), c.height);
    EXPECT_EQ(info.cx, c.height);
    EXPECT_EQ(Lo(info.dx), c.rows - 1);
  }
}

TEST_F(BiosVideoTest, ModeSetBringsBackThe8x16FontAfterAFontLoad) {
  Video(0x1112);
  Video(0x0003);
  EXPECT_EQ(Lo(Video(0x1130, 0x0100).cx), 16);
  EXPECT_EQ(BiosDataByte(0x84), 24);
}

TEST_F(BiosVideoTest, FontLoadIsIgnoredInGraphicsMode) {
  Video(0x0013);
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
    platform::PowerOn(config);
    const platform::Registers out = Video(0x1A00, 0x1234);
    EXPECT_EQ(out.ax, c.ax) << static_cast<int>(c.adapter);
    EXPECT_EQ(out.bx, c.bx) << static_cast<int>(c.adapter);
  }
}

TEST_F(BiosVideoTest, UnknownFunctionsLeaveRegistersAndState) {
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
