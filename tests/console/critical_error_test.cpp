// Tests of the critical-error dialogue: the row it writes, the keys it takes and
// the action and exit code it gives back, directly and from a failing write.
#include "console/critical_error.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/exit_report.h"
#include "console/tone.h"
#include "console_test_support.h"
#include "platform/sinks.h"
#include "support/text_screen_picture.h"

namespace {

using namespace console_test;

constexpr char kPrompt[] = " !   I)gnore R)etry B)reak ?  ";
// Differs from the 160 and 161 the handler sets, so an exit code left alone can be told from one
// that was written.
constexpr uint16_t kUntouchedExitCode = 77;

// Builds the registers DOS passes to INT 24h: AH holds the flags, AL the drive counted from 0 for
// A, and the low byte of DI the error code.
platform::Registers Entry(uint8_t ah, uint8_t al, uint16_t di) {
  platform::Registers regs;
  regs.ax = platform::Word(ah, al);
  regs.di = di;
  return regs;
}

class CriticalErrorTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Comes after the base SetUp, so the runtime reset there can't overwrite it.
    rt::ExitCode = kUntouchedExitCode;
  }
};

struct RowCase {
  uint8_t ah, al;
  uint16_t di;
  std::string head;  // up to the prompt
};

// The braces turn the byte into an int, which would otherwise print as a character. std::hex stays
// in force, so DI is printed in hexadecimal too.
void PrintTo(const RowCase& c, std::ostream* os) { *os << "AH " << std::hex << int{c.ah} << " DI " << c.di; }

class DialogueRowTest : public CriticalErrorTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(DialogueRowTest, WritesHeaderTextPromptAndTheAnswer) {
  const RowCase& c = GetParam();
  // The key has to be waiting before the handler is called, since the handler returns only once it
  // has an answer.
  PushKeys({kKeyI});
  platform::Registers regs = Entry(c.ah, c.al, c.di);
  CriticalErrorHandler(regs);
  // The dialogue shows R, steps back over it with \b and writes the answer in its place. The
  // transcript is compared because it also holds the {EOL} marker, which Text() leaves out.
  EXPECT_EQ(text.transcript, c.head + kPrompt + "{EOL}R\bI");
}

// Bit 7 of AH chooses between the device and the disk heading, and only the disk heading names a
// drive: AL 2 gives C. In the third row DI is 0x1507, whose low byte 7 is the unknown media type.
// Codes 13 and 14 have no text of their own although 15 has one, so the names don't form one
// unbroken range.
INSTANTIATE_TEST_SUITE_P(
    Rows, DialogueRowTest,
    ::testing::Values(RowCase{0x00, 0, 0, "\rdisk error at drive A: disk write protected"},
                      RowCase{0x01, 2, 2, "\rdisk error at drive C: drive not ready"},
                      // Area and allowed-action bits of AH, the high byte of DI: not used.
                      RowCase{0x38, 1, 0x1507, "\rdisk error at drive B: unknown media type"},
                      RowCase{0x80, 0, 9, "\rdevice error :printer out of paper"},
                      RowCase{0xB9, 5, 12, "\rdevice error :general failure"},
                      RowCase{0x80, 0, 15, "\rdevice error :invalid disk change"},
                      RowCase{0x80, 0, 13, "\rdevice error :unknown error 13"},
                      RowCase{0x80, 0, 14, "\rdevice error :unknown error 14"},
                      RowCase{0x00, 0, 16, "\rdisk error at drive A: unknown error 16"},
                      RowCase{0x80, 0, 255, "\rdevice error :unknown error 255"}));

// With the codes in the rows above, this covers each named one: 0 to 12 and 15.
TEST(CriticalErrorTextTest, NamesListedCodesAndNumbersTheRest) {
  EXPECT_EQ(CriticalErrorText(0).Str(), "disk write protected");
  EXPECT_EQ(CriticalErrorText(1).Str(), "unknown unit");
  EXPECT_EQ(CriticalErrorText(3).Str(), "unknown command");
  EXPECT_EQ(CriticalErrorText(4).Str(), "data error");
  EXPECT_EQ(CriticalErrorText(5).Str(), "bad request structure");
  EXPECT_EQ(CriticalErrorText(6).Str(), "seek error");
  EXPECT_EQ(CriticalErrorText(8).Str(), "sector not found");
  EXPECT_EQ(CriticalErrorText(10).Str(), "write fault");
  EXPECT_EQ(CriticalErrorText(11).Str(), "read fault");
  EXPECT_EQ(CriticalErrorText(100).Str(), "unknown error 100");
}

// write sets bit 0 of AH, giving 0x39 instead of 0x38. action is the value expected in AX: 0
// ignore, 1 retry, 2 break, 3 fail.
struct AnswerCase {
  uint16_t key;
  bool write;
  uint16_t action;
  uint16_t exitCode;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << "key " << std::hex << c.key << (c.write ? " after a write" : " after a read");
}

class AnswerTest : public CriticalErrorTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, ReturnsTheActionInAxAndSetsTheExitCode) {
  const AnswerCase& c = GetParam();
  PushKeys({c.key});
  platform::Registers regs = Entry(c.write ? 0x39 : 0x38, 0, 2);
  // Every register gets a value of its own, so one that is lost or swapped with another shows up.
  // The expected copy is taken before the call and differs in AX alone.
  regs.bx = 0x1111;
  regs.cx = 0x2222;
  regs.dx = 0x3333;
  regs.bp = 0x4444;
  regs.si = 0x5555;
  regs.ds = 0x6666;
  regs.es = 0x7777;
  regs.flags = 0x0202;
  platform::Registers expected = regs;
  expected.ax = c.action;

  CriticalErrorHandler(regs);

  EXPECT_EQ(regs.ax, expected.ax);
  EXPECT_EQ(regs.bx, expected.bx);
  EXPECT_EQ(regs.cx, expected.cx);
  EXPECT_EQ(regs.dx, expected.dx);
  EXPECT_EQ(regs.bp, expected.bp);
  EXPECT_EQ(regs.si, expected.si);
  EXPECT_EQ(regs.di, expected.di);
  EXPECT_EQ(regs.ds, expected.ds);
  EXPECT_EQ(regs.es, expected.es);
  EXPECT_EQ(regs.flags, expected.flags);
  EXPECT_EQ(rt::ExitCode, c.exitCode);
  // The action is the index into the letters, so 2 gives B. The letter is a capital whichever case
  // was typed.
  const char letter = "IRBF"[c.action];
  EXPECT_EQ(text.transcript.back(), letter);
  EXPECT_EQ(audio.tonesStarted, 1);
}

// Ignore, break and fail set 160 after a write and 161 after a read, while retry leaves the exit
// code alone. F is accepted although the prompt doesn't offer it.
INSTANTIATE_TEST_SUITE_P(
    Keys, AnswerTest,
    ::testing::Values(AnswerCase{kKeyI, true, 0, 160}, AnswerCase{kKeyShiftI, false, 0, 161},
                      AnswerCase{kKeyR, true, 1, kUntouchedExitCode},
                      AnswerCase{kKeyShiftR, false, 1, kUntouchedExitCode}, AnswerCase{kKeyB, true, 2, 160},
                      AnswerCase{kKeyShiftB, false, 2, 161}, AnswerCase{kKeyF, false, 3, 161},
                      AnswerCase{kKeyShiftF, true, 3, 160}));

TEST_F(CriticalErrorTest, RejectsOtherKeysWithAnotherBeep) {
  PushKeys({kKeyEnter, kKeyEscape, kKeySpace, kKeyX, kKeyR});
  platform::Registers regs = Entry(0x39, 0, 2);
  CriticalErrorHandler(regs);
  EXPECT_EQ(regs.ax, 1);
  // Each wait for a key starts with a tone: four for the rejected keys and one for the R that is
  // taken.
  EXPECT_EQ(audio.tonesStarted, 5);
  EXPECT_TRUE(platform::TheKeyboard().Empty());
  // Rejected keys leave no trace: only the shown "R" and the answer.
  EXPECT_EQ(text.transcript.substr(text.transcript.find("{EOL}")), "{EOL}R\bR");
  EXPECT_FALSE(platform::TheSpeaker().State().Sounding());
}

// An extended key has 0 as its low byte, and the console hands it over as two characters, first 0
// and then the scan code. For PgUp that is 0x49, the letter I; Insert gives 0x52, R, and F8 gives
// 0x42, B.
TEST_F(CriticalErrorTest, ExtendedKeysAnswerByTheirSecondCode) {
  struct Case {
    uint16_t key;
    uint16_t action;
  };
  for (const Case& c : {Case{kKeyPgUp, 0}, Case{kKeyInsert, 1}, Case{kKeyF8, 2}}) {
    // The sink keeps counting from one case to the next, so the count starts again here.
    audio.tonesStarted = 0;
    PushKeys({c.key});
    platform::Registers regs = Entry(0x80, 0, 9);
    CriticalErrorHandler(regs);
    EXPECT_EQ(regs.ax, c.action) << std::hex << c.key;
    // The leading 0 is rejected first.
    EXPECT_EQ(audio.tonesStarted, 2) << std::hex << c.key;
  }
}

TEST_F(CriticalErrorTest, PutsTheCursorBackWhereItWas) {
  rt::GotoXY(40, 10);
  PushKeys({kKeyB});
  platform::Registers regs = Entry(0x80, 0, 9);
  CriticalErrorHandler(regs);
  EXPECT_EQ(text.transcript.front(), '\r');
  EXPECT_EQ(rt::WhereX(), 40);
  EXPECT_EQ(rt::WhereY(), 10);
}

TEST_F(CriticalErrorTest, TheDialogueIsWrittenOverTheCursorsRowOnTheScreen) {
  rt::GotoXY(1, 10);
  // A full row of = signs shows up any cell the dialogue neither writes nor clears, as RowText
  // trims only spaces.
  rt::Write(std::string(80, '='));  // the row under the dialogue, all of it
  rt::GotoXY(1, 11);
  rt::Write("next row");
  rt::GotoXY(40, 10);
  PushKeys({kKeyX, kKeyI});
  platform::Registers regs = Entry(0x39, 0, 0);
  CriticalErrorHandler(regs);
  platform::TextScreen screen;
  platform::CaptureTextScreen(screen);
  testing_support::SaveTextScreenPicture(screen, 0, "dialogue");
  EXPECT_EQ(RowText(10), "disk error at drive A: disk write protected !   I)gnore R)etry B)reak ?  I");
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(AttributeAt(x, 10), 0x07) << x;
  EXPECT_EQ(RowText(9), "");
  EXPECT_EQ(RowText(11), "next row");
  EXPECT_EQ(rt::WhereX(), 40);
  EXPECT_EQ(rt::WhereY(), 10);
}

TEST_F(CriticalErrorTest, AnswersEvenWhenItsTextCannotBeWritten) {
  // A pending I/O error makes the runtime drop what is written. The handler must still beep, read
  // keys and return an answer, as the two tones and AX 3 show.
  rt::SetIOResult(101);
  PushKeys({kKeyX, kKeyF});
  platform::Registers regs = Entry(0x81, 0, 10);
  CriticalErrorHandler(regs);
  EXPECT_EQ(regs.ax, 3);
  EXPECT_EQ(rt::ExitCode, 160);
  EXPECT_EQ(text.Text(), "");
  EXPECT_EQ(audio.tonesStarted, 2);
}

// Standard output failing under a write: the machine's DOS enters the handler
// through INT 24h (a device write error) and acts on its answer.
class FailingWriteTest : public CriticalErrorTest {
 protected:
  void SetUp() override {
    CriticalErrorTest::SetUp();
    rt::ExitCode = 0;
    // Puts CriticalErrorHandler on INT 24h, so a failing write reaches the dialogue without a
    // direct call.
    InitErrorHandling();
    text.failCode = 0x0A;  // write fault
  }
  // Everything up to the answer letter, as Text() gives it, that is without the {EOL} marker.
  static constexpr char kDialogue[] = "\rdevice error :write fault !   I)gnore R)etry B)reak ?  R\b";
};

TEST_F(FailingWriteTest, TheScreenShowsTheDialogueWhileStandardOutputStaysDown) {
  // Enough failures to cover the dialogue's own writes too, so the text can be seen on the screen
  // only.
  text.failingWrites = 1000;
  PushKeys({kKeyF});
  rt::Write("hello");
  EXPECT_EQ(RowText(2), "device error :write fault !   I)gnore R)etry B)reak ?  F");
  EXPECT_EQ(rt::WhereX(), 1);  // "hello" failed: it never reached the screen
  EXPECT_EQ(rt::WhereY(), 2);
}

TEST_F(FailingWriteTest, RetryWritesAgain) {
  // The single failure is used up by "hello", so the dialogue itself and the repeated write both
  // get through.
  text.failingWrites = 1;
  PushKeys({kKeyR});
  rt::Write("hello");
  EXPECT_EQ(rt::IOResult(), 0);
  EXPECT_EQ(rt::ExitCode, 0);
  EXPECT_EQ(text.Text(), std::string(kDialogue) + "R" + "hello");
  EXPECT_EQ(audio.tonesStarted, 1);
}

TEST_F(FailingWriteTest, IgnoreDropsTheTextAsIfWritten) {
  text.failingWrites = 1;
  PushKeys({kKeyI});
  rt::Write("hello");
  // Ignore leaves no I/O error behind, so the later write goes out, but the exit code still
  // records the failed write.
  EXPECT_EQ(rt::IOResult(), 0);
  EXPECT_EQ(rt::ExitCode, 160);
  EXPECT_EQ(text.Text(), std::string(kDialogue) + "I");
  rt::Write("after");
  EXPECT_EQ(text.Text(), std::string(kDialogue) + "I" + "after");
}

TEST_F(FailingWriteTest, FailLeavesTheIOResultAndSilencesLaterWrites) {
  text.failingWrites = 1;
  PushKeys({kKeyF});
  rt::Write("hello");
  EXPECT_EQ(rt::ExitCode, 160);
  // Written before IOResult is read, while the error is still pending, which is why the text is
  // dropped. The error is 150 plus the device's code 0x0A, so 160.
  rt::Write("after");
  EXPECT_EQ(text.Text(), std::string(kDialogue) + "F");
  EXPECT_EQ(rt::IOResult(), 150 + 0x0A);
}

TEST_F(FailingWriteTest, DeviceThatStaysDownStillGetsAnAnswer) {
  text.failingWrites = 1000;
  PushKeys({kKeySpace, kKeyF});
  rt::GotoXY(40, 10);
  rt::Write("hello");
  EXPECT_EQ(text.Text(), "");
  EXPECT_EQ(audio.tonesStarted, 2);
  EXPECT_EQ(rt::ExitCode, 160);
  EXPECT_EQ(rt::IOResult(), 150 + 0x0A);
  EXPECT_EQ(rt::WhereX(), 40);
  EXPECT_EQ(rt::WhereY(), 10);
}

// With no key to come the keyboard BIOS raises a break, so the dialogue ends
// the program instead of beeping for ever.
TEST_F(CriticalErrorTest, DialogueWithoutKeysEndsAsAUserBreak) {
  text.failingWrites = 1;
  text.failCode = 0x02;
  // The handlers are installed inside the program, since this fixture doesn't do it. No key is
  // pushed, so the dialogue beeps once and its wait for an answer ends the run with code 255.
  const int code = rt::RunProgram([] {
    InitConsoleServices();
    InitErrorHandling();
    rt::Write("hello");
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(audio.tonesStarted, 1);
  EXPECT_FALSE(platform::TheSpeaker().State().Sounding());
  const std::string shown = text.Text();
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // dialogue comes first.
  EXPECT_EQ(shown.rfind("\rdevice error :drive not ready", 0), 0u) << shown;
  EXPECT_NE(shown.find("user break \r\n"), std::string::npos) << shown;
}

}  // namespace
