// Tests of the runtime's text output: one device write per statement, the
// formatting of integers, the I/O result that gates writes and records
// failures, and its read-and-clear.
#include <gtest/gtest.h>

#include <string>

#include "fake_text.h"
#include "platform/machine.h"
#include "runtime/console.h"
#include "runtime/system.h"

namespace {

using rt_test::MachineTest;

using TextOutputTest = MachineTest;

TEST_F(TextOutputTest, EachStatementIsOneDeviceWrite) {
  rt::Write("abc");
  rt::Write(rt::ShortString("de"));
  rt::Write('f');
  rt::WriteInt(42, 5);
  rt::WriteLn();
  EXPECT_EQ(device.text, "abcdef   42\r\n");
  EXPECT_EQ(device.writes, 5);
}

TEST_F(TextOutputTest, IntegersAreRightAlignedInTheirWidth) {
  const struct {
    int32_t value;
    int width;
    const char* text;
  } cases[] = {{100, 0, "100"},
               {42, 5, "   42"},
               {-42, 5, "  -42"},
               {12345, 3, "12345"},
               {0, 1, "0"},
               {-7, -4, "-7"},
               {INT32_MIN, 0, "-2147483648"}};
  for (const auto& c : cases) {
    device.text.clear();
    rt::WriteInt(c.value, c.width);
    EXPECT_EQ(device.text, c.text) << c.value << ":" << c.width;
  }
}

TEST_F(TextOutputTest, OverwideFieldIsHeldToSixteenBits) {
  rt::WriteInt(5, INT32_MAX);
  EXPECT_EQ(device.text.size(), 32767u);
  EXPECT_EQ(device.text.back(), '5');
}

TEST_F(TextOutputTest, NonZeroIOResultSilencesWritesUntilRead) {
  rt::SetIOResult(103);
  rt::Write("lost");
  rt::Write('x');
  rt::WriteInt(1, 0);
  rt::WriteLn();
  EXPECT_EQ(device.writes, 0);
  EXPECT_EQ(rt::WhereX(), 1);  // nothing reached the screen either
  EXPECT_EQ(RowText(2), "");
  EXPECT_EQ(rt::IOResult(), 103);
  EXPECT_EQ(rt::IOResult(), 0);  // reading cleared it
  rt::Write("shown");
  EXPECT_EQ(device.text, "shown");
}

TEST_F(TextOutputTest, EmptyTextMakesNoDeviceWrite) {
  rt::Write("");
  rt::Write(rt::ShortString());
  EXPECT_EQ(device.writes, 0);
}

uint16_t resultAfterFailure = 0;
uint16_t resultAfterSecond = 0;

TEST_F(TextOutputTest, FailedWriteLeaves150PlusTheCriticalCode) {
  device.failWrites = true;
  device.failCode = 2;
  rt::RunProgram([] {
    rt::Write("first");
    rt::Write("second");  // gated: the device is not asked again
    resultAfterFailure = rt::IOResult();
    resultAfterSecond = rt::IOResult();
  });
  EXPECT_EQ(resultAfterFailure, 152);
  EXPECT_EQ(resultAfterSecond, 0);
  EXPECT_EQ(rt::ExitCode, 0);
  EXPECT_EQ(device.text, "");
  EXPECT_EQ(RowText(2), "");  // the screen shows what the stream took, nothing more
}

TEST_F(TextOutputTest, BreakAnsweredToAFailedWriteEndsWith255) {
  device.failWrites = true;
  static bool reachedAfterWrite;
  reachedAfterWrite = false;
  const int code = rt::RunProgram([] {
    rt::SetIntVec(0x24, [](platform::Registers& regs) { regs.ax = 2; });  // answer "break"
    rt::Write("doomed");
    reachedAfterWrite = true;
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(rt::ErrorAddress, 0u);
  EXPECT_FALSE(reachedAfterWrite);
  EXPECT_NE(platform::GetVector(0x24), nullptr);  // the vector found at start-up is back
}

}  // namespace
