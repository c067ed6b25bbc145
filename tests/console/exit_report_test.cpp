// Tests of the error module: joining and leaving the exit chain and INT 24h,
// the coloured report for each kind of end, and the message table.
#include "console/exit_report.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/critical_error.h"
#include "console/tone.h"
#include "console_test_support.h"
#include "platform/sinks.h"
#include "support/text_screen_picture.h"

namespace {

using console_test::ConsoleTest;

// Counts the calls of Predecessor. It stands outside the fixture because the exit chain holds a
// plain function, and SetUp sets it back to 0 for each test.
int predecessorRuns = 0;
void Predecessor() { ++predecessorRuns; }
// Does nothing when called; the tests only compare its address.
void RuntimeCriticalHandler(platform::Registers&) {}

class ExitReportTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    predecessorRuns = 0;
    // Both places get a known function before InitErrorHandling runs, so the tests can see that it
    // was saved and later put back.
    rt::ExitChain = Predecessor;
    rt::SetIntVec(0x24, RuntimeCriticalHandler);
  }
};

TEST_F(ExitReportTest, JoinsTheChainAndInstallsTheHandler) {
  InitErrorHandling();
  EXPECT_EQ(rt::ExitChain, ErrorExitHandler);
  EXPECT_EQ(SavedExitHandler, Predecessor);
  EXPECT_EQ(rt::GetIntVec(0x24), CriticalErrorHandler);
  EXPECT_EQ(SavedCriticalVector, RuntimeCriticalHandler);
}

TEST_F(ExitReportTest, CleanEndHandsTheChainOnQuietly) {
  InitErrorHandling();
  // A tone left on by the program, which the exit handler has to switch off.
  ToneOn(440);
  // The runtime takes the link out before it calls it.
  rt::ExitChain = nullptr;
  const uint64_t startUs = clock.NowUs();
  ErrorExitHandler();
  // The handler puts the saved link back into ExitChain but doesn't call it, so predecessorRuns
  // stays 0; going on to the next link is left to the runtime. SavedExitHandler is emptied at the
  // same time.
  EXPECT_EQ(rt::ExitChain, Predecessor);
  EXPECT_EQ(SavedExitHandler, nullptr);
  EXPECT_EQ(rt::GetIntVec(0x24), RuntimeCriticalHandler);
  EXPECT_FALSE(platform::TheSpeaker().State().Sounding());
  EXPECT_EQ(text.transcript, "");
  EXPECT_EQ(text.attributeChanges, 0);
  // The clock is virtual, so the time is exact: a clean end takes none, an abnormal one 50 ms.
  EXPECT_EQ(ElapsedMs(startUs), 0u);
  EXPECT_EQ(predecessorRuns, 0);
}

TEST_F(ExitReportTest, SecondCallLeavesTheChainAlone) {
  InitErrorHandling();
  rt::ExitChain = nullptr;
  ErrorExitHandler();
  // Cleared again so that a second restore of Predecessor would be seen. The first call emptied
  // SavedExitHandler, so the second has nothing to put back.
  rt::ExitChain = nullptr;
  ErrorExitHandler();
  EXPECT_EQ(rt::ExitChain, nullptr);
}

// Code 202 is the one error end without a text, even though an address is set. The pause and the
// return of the INT 24h vector still take place.
TEST_F(ExitReportTest, StackOverflowPausesWithoutAReport) {
  InitErrorHandling();
  rt::ExitChain = nullptr;
  rt::ExitCode = 202;
  rt::ErrorAddress = 0x00120034u;
  const uint64_t startUs = clock.NowUs();
  ErrorExitHandler();
  EXPECT_EQ(text.transcript, "");
  EXPECT_EQ(text.attributeChanges, 0);
  EXPECT_EQ(ElapsedMs(startUs), 50u);
  EXPECT_EQ(rt::GetIntVec(0x24), RuntimeCriticalHandler);
}

TEST_F(ExitReportTest, AbnormalEndWritesTheReportAndPauses) {
  InitErrorHandling();
  rt::ExitChain = nullptr;
  rt::ExitCode = 7;
  const uint64_t startUs = clock.NowUs();
  ErrorExitHandler();
  EXPECT_EQ(text.Text(), "program end with errorlevel 7 \r\n");
  EXPECT_EQ(ElapsedMs(startUs), 50u);
}

TEST_F(ExitReportTest, ReportLineIsLightRedOnBlackWithAYellowSpace) {
  // A colour unlike either of the report's, so text written without setting one would be noticed.
  rt::TextAttr = 0x1F;  // white on blue before
  rt::ExitCode = 203;
  rt::ErrorAddress = 0x0A3F01C2u;
  WriteExitReport();
  std::string red, yellow;
  for (const auto& chunk : text.chunks) {
    if (chunk.attribute == 0x0C) red += chunk.text;
    if (chunk.attribute == 0x0E) yellow += chunk.text;
  }
  EXPECT_EQ(red, "Runtime error 203 at 0A3F:01C2, heap overflow");
  EXPECT_EQ(yellow, " \r\n");
  // Red and yellow together make up the whole text, so no chunk has a third colour and all the red
  // comes before the yellow.
  EXPECT_EQ(text.Text(), red + yellow);
}

TEST_F(ExitReportTest, TheReportsColoursStandInVideoMemory) {
  rt::GotoXY(1, 5);
  rt::TextAttr = 0x1F;
  rt::ExitCode = 203;
  rt::ErrorAddress = 0x0A3F01C2u;
  WriteExitReport();
  platform::TextScreen screen;
  platform::CaptureTextScreen(screen);
  testing_support::SaveTextScreenPicture(screen, 0, "report");
  const std::string line = "Runtime error 203 at 0A3F:01C2, heap overflow";
  EXPECT_EQ(RowText(5), line);
  for (int x = 1; x <= static_cast<int>(line.size()); ++x) EXPECT_EQ(AttributeAt(x, 5), 0x0C) << x;
  // The line is 45 characters long, so the yellow space is in column 46. Column 47 is past the
  // report and keeps 0x07, and the line end leaves the cursor at the start of row 6.
  EXPECT_EQ(AttributeAt(static_cast<int>(line.size()) + 1, 5), 0x0E);  // the yellow space
  EXPECT_EQ(AttributeAt(static_cast<int>(line.size()) + 2, 5), 0x07);
  EXPECT_EQ(rt::WhereX(), 1);
  EXPECT_EQ(rt::WhereY(), 6);
}

struct ReportCase {
  uint16_t exitCode;
  uint32_t address;
  std::string text;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.exitCode << " at " << std::hex << c.address; }

class ReportTextTest : public ConsoleTest, public ::testing::WithParamInterface<ReportCase> {};

// WriteReportText writes the sentence alone; the closing space and line end come from
// WriteExitReport, so the expected texts lack them.
TEST_P(ReportTextTest, SaysWhatEndedTheProgram) {
  const ReportCase& c = GetParam();
  rt::ExitCode = c.exitCode;
  rt::ErrorAddress = c.address;
  WriteReportText();
  EXPECT_EQ(text.Text(), c.text);
}

// Exit code 0 writes nothing, even with an address. Apart from 255, the address decides: 0 means
// the program ended itself with an errorlevel, and anything else is a run-time error, with the
// high word as segment and the low word as offset. The code is padded to three places, so 5 gets
// two more spaces, while 1000 simply takes four.
INSTANTIATE_TEST_SUITE_P(
    Ends, ReportTextTest,
    ::testing::Values(ReportCase{0, 0, ""}, ReportCase{0, 0x12345678u, ""},
                      // A break wins over an address.
                      ReportCase{255, 0x00010002u, "user break"}, ReportCase{255, 0, "user break"},
                      ReportCase{7, 0, "program end with errorlevel 7"},
                      ReportCase{160, 0, "program end with errorlevel 160"},
                      ReportCase{5, 0x0000FFFFu, "Runtime error   5 at 0000:FFFF, file access denied"},
                      ReportCase{200, 0x1234ABCDu, "Runtime error 200 at 1234:ABCD, division by zero"},
                      ReportCase{107, 0x00100010u, "Runtime error 107 at 0010:0010, unknown error"},
                      ReportCase{1000, 0x00100010u, "Runtime error 1000 at 0010:0010, unknown error"}));

TEST(ErrorMessageTest, GivesTheTableTextOrUnknownError) {
  struct Case {
    int16_t code;
    const char* message;
  };
  // 256 and -1 show that the code isn't cut to a byte, which would turn them into 0 with its empty
  // text and 255 with "user break". Codes 103 to 105 share one text.
  for (const Case& c :
       {Case{0, ""}, Case{1, "wrong dos call"}, Case{103, "file not open"}, Case{104, "file not open"},
        Case{105, "file not open"}, Case{150, "disk is write protected"}, Case{160, "device write fault"},
        Case{161, "device read fault"}, Case{203, "heap overflow"}, Case{204, "inv. pointer operation"},
        Case{225, "fatal error"}, Case{231, "fatal graphic error"}, Case{255, "user break"},
        // Unlisted codes within the categories show no category text.
        Case{7, "unknown error"}, Case{107, "unknown error"}, Case{208, "unknown error"},
        Case{256, "unknown error"}, Case{-1, "unknown error"}, Case{-32768, "unknown error"}}) {
    EXPECT_EQ(ErrorMessage(c.code).Str(), c.message) << c.code;
  }
}

}  // namespace

// The whole end, as the runtime runs it: the module's link first, then the
// runtime's own line after a run-time error.
class ProgramEndTest : public ConsoleTest {};

// Called inside RunProgram, so the module's link is in the exit chain when the program ends.
void InstallErrorLayer() {
  InitConsoleServices();
  InitErrorHandling();
}

TEST_F(ProgramEndTest, HaltWithACodeEndsWithTheReport) {
  const int code = rt::RunProgram([] {
    InstallErrorLayer();
    rt::Halt(7);
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(text.Text(), "program end with errorlevel 7 \r\n");
}

TEST_F(ProgramEndTest, RunTimeErrorReportStandsAboveTheRuntimesLine) {
  const int code = rt::RunProgram([] {
    InstallErrorLayer();
    rt::RunErrorAt(203, 0x0A3F01C2u);
  });
  EXPECT_EQ(code, 203);
  // The module's line comes first, with the message and a closing space; the runtime's own line
  // has only the address and a full stop.
  EXPECT_EQ(text.Text(),
            "Runtime error 203 at 0A3F:01C2, heap overflow \r\nRuntime error 203 at 0A3F:01C2.\r\n");
  // On the screen too, below the prompt line: the runtime's line through DOS.
  EXPECT_EQ(RowText(2), "Runtime error 203 at 0A3F:01C2, heap overflow");
  EXPECT_EQ(RowText(3), "Runtime error 203 at 0A3F:01C2.");
  EXPECT_EQ(AttributeAt(1, 3), 0x07);
}

TEST_F(ProgramEndTest, CleanEndWritesNothing) {
  const int code = rt::RunProgram([] { InstallErrorLayer(); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(text.Text(), "");
}

TEST_F(ProgramEndTest, BreakAnsweredToAFailingWriteIsAUserBreak) {
  text.failingWrites = 1;
  text.failCode = 0x0A;
  PushKeys({console_test::kKeyB});
  const int code = rt::RunProgram([] {
    InstallErrorLayer();
    rt::Write(std::string_view("hello"));
    rt::Halt(0);  // not reached: the break ends the program
  });
  // Break ends the program with 255, not the 160 of a failed write, so the report says user break.
  // The dialogue ends without a new line, which is why the report follows directly after the
  // letter B.
  EXPECT_EQ(code, 255);
  // The device works again for the dialogue, so it shows above the report.
  EXPECT_EQ(text.Text(), "\rdevice error :write fault !   I)gnore R)etry B)reak ?  R\bBuser break \r\n");
}
