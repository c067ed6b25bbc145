// Tests of the palette store: the default table against its data file, the
// ramp layout with its truncated shades, interpolation bounds, and the hooks
// that reach the DAC only when a VGA was found.
#include "palette/palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "palette/adapter.h"
#include "palette/dac.h"
#include "platform/machine.h"
#include "platform/vga.h"
#include "runtime/system.h"

namespace {

// The source tree's data file: where TAVORIN_SOURCE_DIR says, else found from
// this file's own place in the tree.
std::string DataFilePath() {
  const std::string relative = "/data/vga-default-palette.txt";
  // An empty variable counts as unset, so the path then comes from __FILE__.
  if (const char* sourceDir = std::getenv("TAVORIN_SOURCE_DIR"); sourceDir != nullptr && *sourceDir != 0) {
    return sourceDir + relative;
  }
  std::string here = __FILE__;  // <source>/tests/palette/palette_test.cpp
  for (int up = 0; up < 3; ++up) {
    const std::size_t slash = here.find_last_of('/');
    // Each pass cuts one trailing component: the file name, then palette, then tests. When no
    // slash is left, erasing from 0 empties the string, where erasing from npos would throw.
    here.erase(slash == std::string::npos ? 0 : slash);
  }
  return here + relative;
}

bool Same(const RgbColour& a, const RgbColour& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

::testing::AssertionResult IsColour(const RgbColour& c, int red, int green, int blue) {
  // The wanted values are ints, so a computed shade outside 0..255 fails the comparison instead of
  // wrapping into a byte that might match.
  if (c.red == red && c.green == green && c.blue == blue) return ::testing::AssertionSuccess();
  // The braces turn the bytes into ints, which print as numbers rather than characters.
  return ::testing::AssertionFailure() << "got " << int{c.red} << ", " << int{c.green} << ", " << int{c.blue}
                                       << "; want " << red << ", " << green << ", " << blue;
}

// What the stand-in hook was handed.
const RgbColour* handedTable = nullptr;
int writeAllCalls = 0;
void RecordingWriteAll(const PaletteTable& table) {
  // The array parameter is a pointer to its first entry, so this keeps the caller's address and
  // not a copy. Tests compare it while that table is still alive.
  handedTable = table;
  ++writeAllCalls;
}

class PaletteTest : public ::testing::Test {
 protected:
  // Detection is reset but not run, so a test that wants a VGA sets VgaPresent itself before
  // InitPalette. The recorder's globals outlive a test and are cleared here too.
  void SetUp() override {
    platform::PowerOn(platform::MachineConfig{});
    rt::ResetRuntime();
    ResetAdapterDetection();
    ResetPalette();
    handedTable = nullptr;
    writeAllCalls = 0;
  }
  // The DAC as 768 six-bit values.
  static std::vector<uint8_t> DacBytes() {
    const uint8_t* dac = platform::TheVga().Dac();
    // Returns a copy, so a snapshot taken before a call stays as it was when the DAC changes.
    return {dac, dac + 768};
  }
};

// ---- The default table ------------------------------------------------------

TEST_F(PaletteTest, DefaultPaletteIsTheBiosTableScaledToEightBitsThenOurEightColours) {
  std::ifstream file(DataFilePath());
  ASSERT_TRUE(file) << "cannot open " << DataFilePath();
  int entries = 0;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int index = 0, red = 0, green = 0, blue = 0;
    ASSERT_TRUE(fields >> index >> red >> green >> blue) << line;
    // Entries must run 0, 1, 2 and so on without gaps. Stopping at a wrong index also keeps a bad
    // line from reaching outside DefaultPalette.
    ASSERT_EQ(index, entries);
    ++entries;
    // The last eight entries are still counted toward the 256, but their colours are checked
    // against the table below.
    if (index >= 248) continue;
    // The scale multiplies before it divides and drops the remainder: level 5 gives 1275 / 63 =
    // 20, level 63 gives 255.
    EXPECT_TRUE(IsColour(DefaultPalette[index], red * 255 / 63, green * 255 / 63, blue * 255 / 63))
        << "entry " << index;
  }
  EXPECT_EQ(entries, 256);

  const int tail[8][3] = {{255, 164, 164}, {255, 200, 87}, {82, 164, 0},  {82, 255, 164},
                          {255, 82, 0},    {164, 0, 255},  {255, 255, 0}, {255, 255, 255}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(IsColour(DefaultPalette[248 + i], tail[i][0], tail[i][1], tail[i][2])) << "entry " << 248 + i;
  }
  // The scale's own worked values.
  EXPECT_TRUE(IsColour(DefaultPalette[17], 20, 20, 20));  // 5
  EXPECT_TRUE(IsColour(DefaultPalette[6], 170, 85, 0));   // 42, 21, 0
  EXPECT_TRUE(IsColour(DefaultPalette[15], 255, 255, 255));
}

// ---- Initialisation and the hooks ----------------------------------------------

TEST_F(PaletteTest, InitBindsTheHooksToTheDacWhenAVgaIsPresent) {
  // InitPalette reads this flag when it binds the hooks, so it has to be set before the call.
  VgaPresent = true;
  InitPalette();
  EXPECT_EQ(SetEntryHook, &DacSetEntry);
  EXPECT_EQ(WriteAllHook, &DacWriteAll);
  EXPECT_EQ(ReadAllHook, &DacReadAll);
  EXPECT_EQ(std::memcmp(WorkPalette, DefaultPalette, sizeof(PaletteTable)), 0);
}

TEST_F(PaletteTest, InitWithoutAVgaLeavesHooksUnboundAndStillLoadsTheDefault) {
  // Filling the table with 0x77 first proves that InitPalette copies the default in, rather than
  // finding it there after the reset.
  std::memset(WorkPalette, 0x77, sizeof(PaletteTable));
  const std::vector<uint8_t> dacBefore = DacBytes();
  InitPalette();
  EXPECT_EQ(SetEntryHook, nullptr);
  EXPECT_EQ(WriteAllHook, nullptr);
  EXPECT_EQ(ReadAllHook, nullptr);
  EXPECT_EQ(std::memcmp(WorkPalette, DefaultPalette, sizeof(PaletteTable)), 0);
  EXPECT_EQ(DacBytes(), dacBefore);
}

// Binding the hooks and loading WorkPalette must not call a hook: the DAC keeps its power-on
// colours until a palette is set or applied.
TEST_F(PaletteTest, InitWritesNothingToTheDac) {
  VgaPresent = true;
  const std::vector<uint8_t> dacBefore = DacBytes();
  InitPalette();
  EXPECT_EQ(DacBytes(), dacBefore);
}

TEST_F(PaletteTest, SetPaletteCopiesTheTableAndHandsTheTableItselfToTheHook) {
  WriteAllHook = RecordingWriteAll;
  PaletteTable table;
  for (int i = 0; i < 256; ++i) {
    table[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i)};
  }
  SetPalette(table);
  EXPECT_EQ(std::memcmp(WorkPalette, table, sizeof(PaletteTable)), 0);
  EXPECT_EQ(writeAllCalls, 1);
  // The hook receives the caller's own table, not WorkPalette, although both hold the same bytes
  // by then.
  EXPECT_EQ(handedTable, &table[0]);
}

TEST_F(PaletteTest, SetPaletteOfWorkPaletteItselfKeepsItsContent) {
  WriteAllHook = RecordingWriteAll;
  for (int i = 0; i < 256; ++i) WorkPalette[i] = {static_cast<uint8_t>(i), 1, 2};
  // Source and destination are the same memory here, so the copy must leave the entries intact.
  SetPalette(WorkPalette);
  EXPECT_TRUE(IsColour(WorkPalette[200], 200, 1, 2));
  EXPECT_EQ(handedTable, &WorkPalette[0]);
}

TEST_F(PaletteTest, SetPaletteWithoutAVgaUpdatesWorkPaletteAndLeavesTheDacAlone) {
  InitPalette();
  const std::vector<uint8_t> dacBefore = DacBytes();
  PaletteTable table;
  for (RgbColour& c : table) c = {10, 20, 30};
  // WriteAllHook is null after InitPalette without a VGA, so SetPalette has to skip the call and
  // still do the copy.
  SetPalette(table);
  EXPECT_EQ(std::memcmp(WorkPalette, table, sizeof(PaletteTable)), 0);
  EXPECT_EQ(DacBytes(), dacBefore);
}

// ---- InterpolateEntries -----------------------------------------------------

class InterpolateTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    for (int i = 0; i < 256; ++i) {
      // Not a straight line, so no stretch of it looks interpolated.
      marked[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i ^ 0xFF), static_cast<uint8_t>(i * i)};
    }
    // The marked table stays as the reference and the other is worked on. A test that moves an end
    // entry and then asks Unchanged about it must set both.
    std::memcpy(table, marked, sizeof table);
  }
  bool Unchanged(int i) const { return Same(table[i], marked[i]); }
  PaletteTable marked;
  PaletteTable table;
};

TEST_F(InterpolateTest, WritesNothingWhenNoEntryLiesStrictlyBetween) {
  // Reversed pairs matter because a span held in a byte would wrap: 3 - 200 becomes 59 and would
  // look like a forward run.
  const struct {
    uint8_t first, last;
  } cases[] = {{16, 17}, {16, 16}, {31, 16}, {0, 0}, {0, 1}, {255, 255}, {254, 255}, {255, 0}, {200, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.first} << ".." << int{c.last});
    InterpolateEntries(table, c.first, c.last);
    EXPECT_EQ(std::memcmp(table, marked, sizeof table), 0);
  }
}

TEST_F(InterpolateTest, RewritesOnlyTheEntriesStrictlyBetween) {
  table[16] = marked[16] = {0, 0, 0};
  table[31] = marked[31] = {255, 255, 255};
  InterpolateEntries(table, 16, 31);
  for (int i = 0; i < 256; ++i) {
    if (i >= 17 && i <= 30) {
      // Black to white gives pure greys, while a marked entry has green as the complement of red,
      // so the two never agree and a skipped entry cannot pass.
      EXPECT_FALSE(Unchanged(i)) << "entry " << i;
    } else {
      EXPECT_TRUE(Unchanged(i)) << "entry " << i;
    }
  }
}

TEST_F(InterpolateTest, ShadesTruncateTowardTheStartColour) {
  // The span is 15 steps. Entry 17 takes 127 / 15 = 8 off green, leaving 119; entry 30 takes 127 *
  // 14 / 15 = 118, leaving 9.
  table[16] = {0, 127, 255};
  table[31] = {127, 0, 0};
  InterpolateEntries(table, 16, 31);
  // Rising 0 -> 127 rounds down, falling 127 -> 0 rounds up: 8 and 119.
  EXPECT_TRUE(IsColour(table[17], 8, 119, 238));
  EXPECT_TRUE(IsColour(table[30], 118, 9, 17));
  // Each component only ever moves toward its end, so every shade lies
  // between its neighbours: a step that wrapped or overshot would not.
  for (int i = 17; i <= 31; ++i) {
    EXPECT_GE(table[i].red, table[i - 1].red) << "entry " << i;
    EXPECT_LE(table[i].green, table[i - 1].green) << "entry " << i;
    EXPECT_LE(table[i].blue, table[i - 1].blue) << "entry " << i;
  }
}

TEST_F(InterpolateTest, ThreeEntriesGiveTheTruncatedMidpoint) {
  table[100] = {0, 255, 10};
  table[102] = {255, 0, 11};
  InterpolateEntries(table, 100, 102);
  // Green shows that division truncates toward zero: -255 / 2 is -127, giving 128, where rounding
  // down would give 127.
  EXPECT_TRUE(IsColour(table[101], 127, 128, 10));
  EXPECT_TRUE(Unchanged(99));
  EXPECT_TRUE(Unchanged(103));
}

TEST_F(InterpolateTest, TheWidestSpanNeedsMoreThanSixteenBits) {
  // 255 * 254 overflows 16 signed bits; 32 bits give the straight line.
  table[0] = {0, 255, 0};
  table[255] = {255, 0, 0};
  InterpolateEntries(table, 0, 255);
  // Over 255 steps each red equals its index. Entry 128 needs 255 * 128 = 32640, the last product
  // to fit 16 signed bits; entry 254 needs 64770.
  EXPECT_TRUE(IsColour(table[254], 254, 1, 0));
  EXPECT_TRUE(IsColour(table[128], 128, 127, 0));
  EXPECT_TRUE(IsColour(table[1], 1, 254, 0));
  EXPECT_TRUE(IsColour(table[0], 0, 255, 0));
  EXPECT_TRUE(IsColour(table[255], 255, 0, 0));
}

// ---- The ramp layout -----------------------------------------------------------

class RampTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    // InitPalette reloads the default table, so it has to run before the ramps are built or it
    // would overwrite them.
    InitPalette();
    LoadRampColours(BaseColours);
  }
};

TEST_F(RampTest, LayoutHoldsBaseColoursThenFifteenRampsFromWhite) {
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(Same(WorkPalette[i], BaseColours[i])) << "entry " << i;
  for (int c = 1; c <= 15; ++c) {
    SCOPED_TRACE(c);
    // Ramp c fills entries 16c to 16c + 15, so ramp 15 ends at 255. Colour 0 gets no ramp, as
    // entries 0 to 15 hold the base colours themselves.
    EXPECT_TRUE(IsColour(WorkPalette[16 * c], 255, 255, 255));
    EXPECT_TRUE(Same(WorkPalette[16 * c + 15], BaseColours[c]));
  }
  EXPECT_TRUE(IsColour(WorkPalette[0], 255, 255, 255));
  EXPECT_TRUE(IsColour(WorkPalette[255], 0, 0, 0));
}

TEST_F(RampTest, EveryShadeIsWhiteStepTowardTheBaseColourTruncated) {
  for (int c = 1; c <= 15; ++c) {
    for (int j = 0; j < 16; ++j) {
      const RgbColour& base = BaseColours[c];
      // Shade 0 is white and shade 15 the base colour. Multiplying by j before dividing keeps the
      // fraction: blue 127 at shade 14 is 255 - 1792 / 15 = 136.
      EXPECT_TRUE(IsColour(WorkPalette[16 * c + j], 255 + (base.red - 255) * j / 15,
                           255 + (base.green - 255) * j / 15, 255 + (base.blue - 255) * j / 15))
          << "ramp " << c << " shade " << j;
    }
  }
}

TEST_F(RampTest, WorkedShadeValues) {
  // Ramp 15 is a grey scale, 255 - 17j.
  for (int j = 0; j < 16; ++j)
    EXPECT_TRUE(IsColour(WorkPalette[240 + j], 255 - 17 * j, 255 - 17 * j, 255 - 17 * j));
  EXPECT_TRUE(IsColour(WorkPalette[17], 238, 238, 247));  // blue -128/15 truncates to -8
  // Entry 30 is ramp 1 shade 14, 33 is ramp 2 shade 1 and 145 is ramp 9 shade 1. These literals
  // also pin BaseColours, which the formula test takes as given.
  EXPECT_TRUE(IsColour(WorkPalette[30], 17, 17, 136));
  EXPECT_TRUE(IsColour(WorkPalette[33], 241, 247, 238));
  EXPECT_TRUE(IsColour(WorkPalette[145], 247, 245, 241));
}

TEST_F(RampTest, BuildRampTakesBothEndsFromTheirEntries) {
  WorkPalette[3] = {10, 20, 30};
  WorkPalette[5] = {100, 200, 0};
  // The ramp runs from entry 3 to entry 5 and fills 80 to 95. It starts from the entry named, not
  // from white: shade 1 is 10 + 90 / 15 = 16 in red.
  BuildRamp(3, 5);
  EXPECT_TRUE(IsColour(WorkPalette[80], 10, 20, 30));
  EXPECT_TRUE(IsColour(WorkPalette[95], 100, 200, 0));
  EXPECT_TRUE(IsColour(WorkPalette[81], 16, 32, 28));
  // Neighbouring ramps stay as they were.
  EXPECT_TRUE(IsColour(WorkPalette[79], 127, 0, 0));
  EXPECT_TRUE(IsColour(WorkPalette[96], 255, 255, 255));
}

TEST_F(RampTest, LoadRampColoursLeavesTheDacAlone) {
  VgaPresent = true;
  // SetUp ran this without a VGA, so it runs again to bind the hooks; otherwise an unchanged DAC
  // would prove nothing.
  InitPalette();
  const std::vector<uint8_t> dacBefore = DacBytes();
  LoadRampColours(BaseColours);
  EXPECT_EQ(DacBytes(), dacBefore);
}

TEST_F(PaletteTest, ApplyRampPaletteLoadsTheLayoutIntoTheDacWithAVga) {
  VgaPresent = true;
  InitPalette();
  // This fixture loads no ramps itself, so the layout in both WorkPalette and the DAC must come
  // from this call.
  ApplyRampPalette();
  const std::vector<uint8_t> dac = DacBytes();
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dac[i * 3 + 0], WorkPalette[i].red >> 2);
    EXPECT_EQ(dac[i * 3 + 1], WorkPalette[i].green >> 2);
    EXPECT_EQ(dac[i * 3 + 2], WorkPalette[i].blue >> 2);
  }
  EXPECT_EQ(dac[16 * 3 + 0], 63);
  EXPECT_EQ(dac[31 * 3 + 0], 0);
  EXPECT_EQ(dac[31 * 3 + 1], 0);
  // Entry 31 ends ramp 1 at blue 127, and 127 >> 2 = 31.
  EXPECT_EQ(dac[31 * 3 + 2], 31);
  EXPECT_TRUE(IsColour(WorkPalette[240], 255, 255, 255));
}

TEST_F(PaletteTest, ApplyRampPaletteWithoutAVgaKeepsTheBiosColours) {
  InitPalette();
  const std::vector<uint8_t> dacBefore = DacBytes();
  ApplyRampPalette();
  EXPECT_EQ(DacBytes(), dacBefore);
  // The ramps are still built in WorkPalette: entry 31 holds the end of ramp 1 even though nothing
  // reached the DAC.
  EXPECT_TRUE(IsColour(WorkPalette[31], 0, 0, 127));
}

}  // namespace
