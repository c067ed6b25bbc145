// Tests of the runtime's console: attribute rules, window and cursor with the
// model that follows written text, clears, key reads with extended keys, the
// break check, delay on a virtual clock, and sound through the timer ports.
#include "runtime/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_text.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "platform/virtual_clock.h"
#include "runtime/system.h"

namespace {

using rt_test::MachineTest;

// Checks the console by calling it on a freshly powered-on machine and reading back the fake text
// device's log, the keyboard ring, the clock and the speaker's state. The device logs its events
// in order, so a test that cares about later steps clears the log first, and an empty log proves
// that a call was ignored. Where a break is expected to end the program, the code runs inside
// rt::RunProgram, which gives back the exit code. Those entries capture nothing, so they leave
// their findings in variables with static lifetime.
class ConsoleTest : public MachineTest {
 protected:
  // The clock is attached after the base set-up because powering on attaches a null clock and
  // would undo it.
  void SetUp() override {
    MachineTest::SetUp();
    clock.Reset();
    platform::AttachClock(&clock);
  }
  // The clock is a member and dies with the fixture, so it is detached here while it still exists.
  void TearDown() override {
    platform::AttachClock(nullptr);
    MachineTest::TearDown();
  }
  platform::VirtualClock clock;
};

// ---- Attribute ----------------------------------------------------------------

TEST_F(ConsoleTest, ColourChangesFollowTheAttributeRules) {
  EXPECT_EQ(rt::TextAttr, 0x07);
  // The steps build on each other, starting from 07h. Colour 20 on 1Ch, for example, gives 20 and
  // 15 = 4, plus 80h for blink, plus the kept background 10h, which is 94h.
  const struct {
    bool foreground;
    uint8_t colour;
    uint8_t attribute;
  } steps[] = {
      {true, 12, 0x0C},   // foreground only
      {false, 1, 0x1C},   // background into bits 4 to 6
      {true, 20, 0x94},   // above 15: (c and 15) or 128, background kept
      {false, 9, 0x94},   // background masked to 3 bits, blink and foreground kept
      {false, 6, 0xE4},   //
      {true, 15, 0x6F},   // 15 or below clears the blink
      {true, 255, 0xEF},  //
      {false, 0, 0x8F},   //
  };
  std::vector<uint8_t> expected;
  for (const auto& s : steps) {
    if (s.foreground) {
      rt::TextColor(s.colour);
    } else {
      rt::TextBackground(s.colour);
    }
    EXPECT_EQ(rt::TextAttr, s.attribute) << (s.foreground ? "fg " : "bg ") << int(s.colour);
    // Background 9 leaves the attribute at 94h and still adds an entry, so the device must be told
    // even when the value comes out the same.
    expected.push_back(s.attribute);
  }
  EXPECT_EQ(device.attributes, expected);  // the device is told of every change
}

TEST_F(ConsoleTest, AttributeSetDirectlyReachesTheDeviceBeforeTheNextText) {
  // A plain assignment makes no device call, so the console has to notice the new value at its
  // next output. 1Eh shows as 30 in the log, and only once: ClrEol does not send it again.
  rt::TextAttr = 0x1E;
  rt::Write("x");
  rt::ClrEol();
  EXPECT_EQ(device.events, (std::vector<std::string>{"attr:30", "write:x", "clreol"}));
}

// ---- Window and cursor ----------------------------------------------------------

TEST_F(ConsoleTest, GotoXYMovesWithinTheWindowAndIgnoresPlacesOutside) {
  rt::GotoXY(10, 5);
  EXPECT_EQ(rt::WhereX(), 10);
  EXPECT_EQ(rt::WhereY(), 5);
  EXPECT_EQ(device.events, (std::vector<std::string>{"move:1,1->10,5"}));
  // Emptied so that the check after the loop sees nothing but the refused moves.
  device.events.clear();
  // Zero in either coordinate, one past 80 columns or 25 rows, and the largest byte. Such places
  // are refused and not clamped, so the cursor stays at 10,5.
  const uint8_t outside[][2] = {{0, 1}, {1, 0}, {81, 1}, {1, 26}, {255, 255}};
  for (const auto& p : outside) rt::GotoXY(p[0], p[1]);
  EXPECT_TRUE(device.events.empty());
  EXPECT_EQ(rt::WhereX(), 10);
  EXPECT_EQ(rt::WhereY(), 5);
  rt::GotoXY(80, 25);
  EXPECT_EQ(rt::WhereX(), 80);
  EXPECT_EQ(rt::WhereY(), 25);
}

TEST_F(ConsoleTest, WindowCoordinatesAreRelative) {
  // Columns 11 to 20 and rows 6 to 10 make a window of 10 by 5. GotoXY(3, 2) then lands on screen
  // column 11 + 3 - 1 = 13 and row 6 + 2 - 1 = 7. The move starts from 11,6, which shows that
  // Window had already put the cursor in its corner.
  rt::Window(11, 6, 20, 10);
  EXPECT_EQ(rt::WhereX(), 1);
  EXPECT_EQ(rt::WhereY(), 1);
  rt::GotoXY(3, 2);
  EXPECT_EQ(device.events.back(), "move:11,6->13,7");
  rt::GotoXY(11, 1);  // one past the window's width
  rt::GotoXY(1, 6);
  EXPECT_EQ(device.events.back(), "move:11,6->13,7");
  EXPECT_EQ(rt::WhereX(), 3);
  EXPECT_EQ(rt::WhereY(), 2);
}

TEST_F(ConsoleTest, InvalidWindowIsIgnored) {
  // The three calls fail for different reasons: the right edge lies left of the left edge, column
  // 81 is past the screen, and column 0 does not exist.
  rt::Window(5, 5, 4, 10);
  rt::Window(1, 1, 81, 25);
  rt::Window(0, 1, 10, 10);
  EXPECT_TRUE(device.events.empty());
  // Column 80 can be reached only if the full-screen window is still in force.
  rt::GotoXY(80, 25);
  EXPECT_EQ(rt::WhereX(), 80);
}

struct ModelCase {
  const char* name;
  uint8_t startX, startY;
  const char* text;
  uint8_t x, y;
};

TEST_F(ConsoleTest, CursorModelFollowsWrittenText) {
  // Positions count from 1 on the 80 by 25 screen. In "wrap at the right edge", a fills column 79,
  // b fills column 80 and wraps to column 1 of row 3, and c leaves the cursor at column 2. The
  // wrap comes with the character that fills the last column, not with the one after it.
  const ModelCase cases[] = {
      {"printable advances", 1, 1, "abc", 4, 1},
      {"line end", 5, 3, "ab\r\n", 1, 4},
      {"wrap at the right edge", 79, 2, "abc", 2, 3},
      {"last column wraps at once", 80, 2, "a", 1, 3},
      {"line feed keeps the column", 7, 2, "\n", 7, 3},
      {"bottom row scrolls", 4, 25, "\r\n\n", 1, 25},
      {"wrap on the bottom row", 80, 25, "ab", 2, 25},
      {"backspace", 5, 1, "\b\b", 3, 1},
      {"backspace stops at the edge", 2, 1, "\b\b\b", 1, 1},
      {"bell moves nothing", 5, 1, "\a", 5, 1},
      {"other control characters print", 5, 1, "\t\x1b", 7, 1},
  };
  for (const auto& c : cases) {
    // Sets the start anew, so no case depends on where the one before it ended.
    rt::GotoXY(c.startX, c.startY);
    rt::Write(c.text);
    EXPECT_EQ(rt::WhereX(), c.x) << c.name;
    EXPECT_EQ(rt::WhereY(), c.y) << c.name;
  }
}

TEST_F(ConsoleTest, CursorModelWrapsAtTheWindowsEdges) {
  // Ten columns by two rows: the ten digits fill the first row, and "ab" ends at column 3 of the
  // second.
  rt::Window(11, 6, 20, 7);
  rt::Write("0123456789ab");
  EXPECT_EQ(rt::WhereX(), 3);
  EXPECT_EQ(rt::WhereY(), 2);
  // The line feeds on the bottom row keep the cursor in row 2, and the backspace stops at the
  // window's left edge.
  rt::Write("\r\n\n\b");
  EXPECT_EQ(rt::WhereX(), 1);
  EXPECT_EQ(rt::WhereY(), 2);
}

TEST_F(ConsoleTest, TextScreenSizeComesFromTheMachine) {
  platform::MachineConfig config;
  config.textColumns = 40;
  config.textRows = 50;
  PowerOn(config);
  rt::GotoXY(40, 50);
  EXPECT_EQ(rt::WhereX(), 40);
  EXPECT_EQ(rt::WhereY(), 50);
  rt::GotoXY(41, 1);
  EXPECT_EQ(rt::WhereX(), 40);
  // The write in the last column of row 50 wraps to column 1 and stays on that row, as on any
  // bottom row.
  rt::Write("x");
  EXPECT_EQ(rt::WhereX(), 1);
  EXPECT_EQ(rt::WhereY(), 50);
}

// The runtime reads the size from the BIOS data area, as a program would.
TEST_F(ConsoleTest, TextScreenSizeIsTheBiosDataAreas) {
  platform::SetBiosDataByte(0x4A, 40);
  // This byte holds the number of rows less one, so 9 means 10 rows.
  platform::SetBiosDataByte(0x84, 9);
  // The reset follows the two stores so that the runtime picks up the new size.
  rt::ResetRuntime();
  rt::GotoXY(40, 10);
  EXPECT_EQ(rt::WhereX(), 40);
  EXPECT_EQ(rt::WhereY(), 10);
  rt::GotoXY(41, 1);
  rt::GotoXY(1, 11);
  EXPECT_EQ(rt::WhereX(), 40);
  EXPECT_EQ(rt::WhereY(), 10);
}

TEST_F(ConsoleTest, ClrScrClearsAndHomesClrEolKeepsTheCursor) {
  rt::GotoXY(10, 5);
  rt::ClrEol();
  EXPECT_EQ(rt::WhereX(), 10);
  rt::ClrScr();
  EXPECT_EQ(rt::WhereX(), 1);
  EXPECT_EQ(rt::WhereY(), 1);
  // On the full screen ClrScr logs no move, although the cursor goes home from 10,5: the device's
  // own clear is taken to leave it at 1,1.
  EXPECT_EQ(device.events, (std::vector<std::string>{"move:1,1->10,5", "clreol", "clrscr"}));
}

TEST_F(ConsoleTest, ClrScrInAWindowHomesToItsCorner) {
  rt::Window(11, 6, 20, 10);
  rt::GotoXY(5, 5);
  device.events.clear();
  rt::ClrScr();
  EXPECT_EQ(rt::WhereX(), 1);
  EXPECT_EQ(rt::WhereY(), 1);
  // The move comes after the clear and starts from 1,1, because clearing has already taken the
  // device's cursor to the screen's corner.
  EXPECT_EQ(device.events, (std::vector<std::string>{"clrscr", "move:1,1->11,6"}));
}

// ---- Keys -------------------------------------------------------------------------

TEST_F(ConsoleTest, ExtendedKeysReadAsZeroThenTheirScanCode) {
  platform::Keyboard& keyboard = platform::TheKeyboard();
  // The high byte is the scan code and the low byte the character. 3B00h has no character and
  // reads as 0 then 3Bh, 48E0h also reads as two bytes, and 0000h reads as the single character 3.
  for (int word : {0x1E61, 0x3B00, 0x48E0, 0x0000, 0x00E0, 0x011B})
    keyboard.Push(static_cast<uint16_t>(word));
  std::vector<int> keys;
  while (rt::KeyPressed()) keys.push_back(static_cast<uint8_t>(rt::ReadKey()));
  // 'a'; F1; grey Up; the word 0000h; E0h with no scan code is a character; ESC.
  EXPECT_EQ(keys, (std::vector<int>{0x61, 0, 0x3B, 0, 0x48, 3, 0xE0, 0x1B}));
}

TEST_F(ConsoleTest, PendingScanCodeCountsAsAWaitingKey) {
  platform::TheKeyboard().Push(0x4D00);  // right arrow
  // The first read takes the whole word out of the ring and keeps the scan code aside, so
  // KeyPressed must look there as well as in the ring.
  ASSERT_EQ(rt::ReadKey(), 0);
  EXPECT_TRUE(platform::TheKeyboard().Empty());
  EXPECT_TRUE(rt::KeyPressed());
  EXPECT_EQ(rt::ReadKey(), 0x4D);
  EXPECT_FALSE(rt::KeyPressed());
}

TEST_F(ConsoleTest, KeyPressedLeavesTheKeyInTheRing) {
  platform::TheKeyboard().Push(0x3920);
  EXPECT_TRUE(rt::KeyPressed());
  EXPECT_TRUE(rt::KeyPressed());
  EXPECT_EQ(rt::ReadKey(), ' ');
}

// ---- Break check --------------------------------------------------------------

std::vector<std::string> reached;

TEST_F(ConsoleTest, BreakAfterTextWritesCaretCAndEndsWith255) {
  // The list outlives a single test, so each test that uses it empties it first.
  reached.clear();
  platform::TheKeyboard().Push(0x1E61);
  platform::TheKeyboard().PressBreak();
  const int code = rt::RunProgram([] {
    rt::Write("hi");
    reached.push_back("after write");
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(rt::ErrorAddress, 0u);
  EXPECT_TRUE(reached.empty());
  // The text comes out before the check ends the program, so "hi" precedes the caret line.
  EXPECT_EQ(device.text, "hi^C\r\n");
  EXPECT_TRUE(platform::TheKeyboard().Empty());
  EXPECT_EQ(platform::BiosDataByte(0x71) & 0x80, 0);
}

TEST_F(ConsoleTest, BreakDuringAKeyReadEndsTheProgram) {
  reached.clear();
  platform::TheKeyboard().PressBreak();
  const int code = rt::RunProgram([] {
    // No key is pushed, so this loop ends only if the break is noticed, either by KeyPressed
    // itself or by the read that follows.
    while (!rt::KeyPressed()) {
    }
    rt::ReadKey();
    reached.push_back("after read");
  });
  EXPECT_EQ(code, 255);
  EXPECT_TRUE(reached.empty());
  EXPECT_EQ(device.text, "^C\r\n");
}

TEST_F(ConsoleTest, BreakIsIgnoredWhileCheckBreakIsOff) {
  reached.clear();
  platform::TheKeyboard().PressBreak();
  const int code = rt::RunProgram([] {
    rt::CheckBreak = false;
    rt::Write("hi");
    // With the check off, the pending break is read as the ordinary character 3.
    reached.push_back(std::string(1, rt::ReadKey()));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(reached, (std::vector<std::string>{"\x03"}));
  EXPECT_EQ(device.text, "hi");
}

TEST_F(ConsoleTest, NoBreakWhenNoneWasPressed) {
  platform::TheKeyboard().Push(0x1E61);
  // Called outside RunProgram, so it has to return normally, and it must leave the waiting key
  // alone.
  rt::BreakCheck();
  EXPECT_EQ(platform::TheKeyboard().Count(), 1u);
  EXPECT_EQ(device.text, "");
}

// ---- Delay ------------------------------------------------------------------------

TEST_F(ConsoleTest, DelayAdvancesTheClockByExactlyItsMilliseconds) {
  for (uint16_t ms : {uint16_t{0}, uint16_t{1}, uint16_t{9}, uint16_t{10}, uint16_t{11}, uint16_t{50},
                      uint16_t{3000}, uint16_t{65535}}) {
    // The clock runs on from case to case, so the difference is measured.
    const uint64_t before = clock.NowUs();
    rt::Delay(ms);
    EXPECT_EQ(clock.NowUs() - before, uint64_t{ms} * 1000u) << ms;
  }
}

TEST_F(ConsoleTest, DelayKeepsTheKeysTypedMeanwhile) {
  platform::TheKeyboard().Push(0x3920);
  rt::Delay(100);
  EXPECT_EQ(platform::TheKeyboard().Count(), 1u);
}

uint64_t delayedUs = 0;

TEST_F(ConsoleTest, PendingBreakEndsADelayEarlyAndTheNextCheckEndsTheProgram) {
  reached.clear();
  platform::TheKeyboard().PressBreak();
  // The entry reaches the fixture's clock through this pointer. It is assigned separately because
  // a static's initialiser would run only once, while each test has its own clock.
  static platform::VirtualClock* theClock;
  theClock = &clock;
  const int code = rt::RunProgram([] {
    const uint64_t before = theClock->NowUs();
    // Delay gives up early on a break but returns. It is the check in the following Write that
    // ends the program.
    rt::Delay(3000);
    delayedUs = theClock->NowUs() - before;
    reached.push_back("delay returned");
    rt::Write("x");
    reached.push_back("after write");
  });
  EXPECT_LT(delayedUs, 3000000u);
  EXPECT_EQ(reached, (std::vector<std::string>{"delay returned"}));
  EXPECT_EQ(code, 255);
}

// ---- Sound --------------------------------------------------------------------------

TEST_F(ConsoleTest, SoundProgramsChannelTwoAndSwitchesTheSpeakerOn) {
  // The divisor is 1193181 / hz rounded down: for 880 Hz, 1355.9 gives 1355.
  const struct {
    uint16_t hz;
    uint16_t divisor;
  } cases[] = {{19, 62799}, {880, 1355}, {1000, 1193}, {65535, 18}};
  for (const auto& c : cases) {
    // Silences the case before, so that Sounding() depends on this call to Sound.
    rt::NoSound();
    rt::Sound(c.hz);
    const platform::SpeakerState& state = platform::TheSpeaker().State();
    EXPECT_EQ(state.divisor, c.divisor) << c.hz;
    EXPECT_TRUE(state.Sounding()) << c.hz;
  }
}

TEST_F(ConsoleTest, SoundBelow19HzIsIgnored) {
  rt::Sound(440);
  // At 18 Hz the divisor would be 66287, too large for 16 bits, while 19 Hz gives 62799. The
  // refused calls must leave the divisor of 440 Hz in place.
  for (uint16_t hz : {uint16_t{0}, uint16_t{1}, uint16_t{18}}) rt::Sound(hz);
  EXPECT_EQ(platform::TheSpeaker().State().divisor, 1193181 / 440);
  rt::NoSound();
  // A refused frequency must not switch a silent speaker on either.
  rt::Sound(18);
  EXPECT_FALSE(platform::TheSpeaker().State().Sounding());
}

TEST_F(ConsoleTest, NoSoundClearsOnlyTheSpeakerBits) {
  platform::PortOut(0x61, 0x0C);
  // What the port reads back, not the value written, is the reference for the bits that must
  // survive.
  const uint8_t others = static_cast<uint8_t>(platform::PortIn(0x61) & 0xFC);
  rt::Sound(440);
  EXPECT_EQ(platform::PortIn(0x61) & 0x03, 0x03);
  rt::NoSound();
  EXPECT_EQ(platform::PortIn(0x61) & 0x03, 0);
  EXPECT_EQ(platform::PortIn(0x61) & 0xFC, others);
  EXPECT_FALSE(platform::TheSpeaker().State().Sounding());
}

}  // namespace
