// Tests of DOS: the vector table and its defaults, and writes to standard
// output: on the screen through the teletype, failing into INT 24h, with the
// handler's answers, its own writes while it runs and a break that ends the
// program by throwing.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/machine.h"
#include "platform/registers.h"
#include "platform/sinks.h"

namespace {

using platform::DosWriteStdout;
using platform::Registers;
using platform::WriteResult;

// A standard output that fails its first `failures` writes with `code`.
class FailingText : public platform::TextSink {
 public:
  // Each attempt is counted, failing or not; a failing one uses up one of `failures` and keeps
  // none of the text. So `writes` shows the retries and `written` what got through.
  WriteResult Write(std::string_view bytes) override {
    ++writes;
    if (failures > 0) {
      --failures;
      return {false, code};
    }
    written += bytes;
    return {};
  }
  // The attribute is recorded in decimal: 1Eh becomes "attr 30".
  void SetAttribute(uint8_t attribute) override { calls.push_back("attr " + std::to_string(attribute)); }
  void MoveCursor(int fc, int fr, int tc, int tr) override {
    calls.push_back("move " + std::to_string(fc) + "," + std::to_string(fr) + ">" + std::to_string(tc) + "," +
                    std::to_string(tr));
  }
  void ClearLineEnd() override { calls.push_back("eol"); }
  void ClearScreen() override { calls.push_back("cls"); }

  int failures = 0;
  uint8_t code = 0;
  int writes = 0;
  std::string written;
  std::vector<std::string> calls;
};

// The fake handlers are plain functions, as vectors are: their script and
// what they saw live here.
struct Handlers {
  // Once this queue is empty the fake handler answers 3, which fails the write.
  std::deque<uint8_t> answers;  // AL of each INT 24h call
  std::vector<Registers> seen;
  bool writeFromHandler = false;
  WriteResult handlerWrite;
  bool throwFromHandler = false;
  bool breakThrows = false;
  int breaks = 0;
} handlers;

// A type of its own, so that a test can tell this throw from other errors.
struct ProgramEnded : std::runtime_error {
  ProgramEnded() : std::runtime_error("program ended") {}
};

void FakeCriticalError(Registers& regs) {
  // Copied before AX is overwritten with the answer, so tests see the registers as DOS passed
  // them.
  handlers.seen.push_back(regs);
  if (handlers.writeFromHandler) handlers.handlerWrite = DosWriteStdout("device error");
  // The throw comes before an answer is taken, so the queue stays as it was.
  if (handlers.throwFromHandler) throw ProgramEnded();
  uint8_t answer = 3;
  if (!handlers.answers.empty()) {
    answer = handlers.answers.front();
    handlers.answers.pop_front();
  }
  regs.ax = answer;
}

void FakeBreak(Registers&) {
  // Counted before the throw, so a break that ends the program still shows.
  ++handlers.breaks;
  if (handlers.breakThrows) throw ProgramEnded();
}

class DosTest : public platform_test::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The script is global and outlives a test, so it is emptied here. The vectors follow the base
    // set-up because a power-on puts DOS's own back.
    handlers = Handlers{};
    platform::AttachText(&text);
    platform::SetVector(0x24, FakeCriticalError);
    platform::SetVector(0x23, FakeBreak);
  }
  void Fail(int times, uint8_t code) {
    text.failures = times;
    text.code = code;
  }
  FailingText text;
};

TEST_F(DosTest, WriteGoesToTheTextDevice) {
  EXPECT_TRUE(DosWriteStdout("hello").ok);
  EXPECT_EQ(text.written, "hello");
  EXPECT_TRUE(handlers.seen.empty());
}

TEST_F(DosTest, WritesReachTheScreenThroughTheTeletypeOnceTheyAreWritten) {
  EXPECT_EQ(Video(0x0300).dx, 0x0100);  // below the prompt line
  // Cells are two bytes, so row 1 starts at byte 160 and its first attribute is at 161.
  platform::TextMemory()[2 * 80 + 1] = 0x1F;
  DosWriteStdout("Runtime error\r\n");
  EXPECT_EQ(RowText(1), "Runtime error");
  EXPECT_EQ(AttributeAt(1, 0), 0x1F);  // the teletype keeps the cells' attributes
  EXPECT_EQ(Video(0x0300).dx, 0x0200);
  // The console's own copy goes to the stream only.
  EXPECT_TRUE(platform::DosWriteStdoutStream("stream").ok);
  EXPECT_EQ(RowText(2), "");
  EXPECT_EQ(text.written, "Runtime error\r\nstream");
  // A write that fails in the end shows nothing; an ignored one shows.
  Fail(1, 0x0A);
  handlers.answers = {3};
  EXPECT_FALSE(DosWriteStdout("failed").ok);
  EXPECT_EQ(RowText(2), "");
  Fail(1, 0x0A);
  handlers.answers = {0};
  // The device took nothing from this write; the screen shows the text because an ignored error
  // counts as success.
  EXPECT_TRUE(DosWriteStdout("ignored").ok);
  EXPECT_EQ(RowText(2), "ignored");
}

TEST_F(DosTest, WriteWithoutATextDeviceSucceeds) {
  platform::AttachText(nullptr);
  EXPECT_TRUE(DosWriteStdout("lost").ok);
}

TEST_F(DosTest, FailingWriteAsksTheHandlerAsADeviceWriteError) {
  Fail(1, 0x0A);
  handlers.answers = {3};
  DosWriteStdout("x");
  ASSERT_EQ(handlers.seen.size(), 1u);
  const Registers& r = handlers.seen[0];
  EXPECT_EQ(r.ax, 0xB900);
  // DI carries the code the device failed with.
  EXPECT_EQ(r.di, 0x000A);
  EXPECT_EQ(r.bp, 0);
  EXPECT_EQ(r.si, 0);
}

TEST_F(DosTest, HandlersAnswerDecidesTheWrite) {
  struct Case {
    const char* what;
    std::deque<uint8_t> answers;
    // Five failures outlast the scripted answers, so a retry too many would show in the count of
    // writes. With two failures and the answers 1, 1, the third attempt gets through.
    int failures;
    bool ok;
    std::string written;
    int writes, breaks;
  };
  const Case cases[] = {
      {"ignore", {0}, 5, true, "", 1, 0},
      {"retry until it goes", {1, 1}, 2, true, "text", 3, 0},
      {"retry, then fail", {1, 3}, 5, false, "", 2, 0},
      {"break that returns", {2}, 5, false, "", 1, 1},
      {"fail", {3}, 5, false, "", 1, 0},
      {"an answer DOS does not know", {7}, 5, false, "", 1, 0},
  };
  for (const Case& c : cases) {
    // Assigned in place: the attached device is still this object, now with its counters and text
    // cleared.
    text = FailingText{};
    handlers = Handlers{};
    Fail(c.failures, 0x02);
    handlers.answers = c.answers;
    const WriteResult result = DosWriteStdout("text");
    EXPECT_EQ(result.ok, c.ok) << c.what;
    // An ignored error leaves no code behind, while a failed write passes on the device's code.
    EXPECT_EQ(result.criticalCode, c.ok ? 0 : 0x02) << c.what;
    EXPECT_EQ(text.written, c.written) << c.what;
    EXPECT_EQ(text.writes, c.writes) << c.what;
    EXPECT_EQ(handlers.breaks, c.breaks) << c.what;
  }
}

TEST_F(DosTest, WritesFromInsideTheHandlerDoNotReenterIt) {
  // The first failure goes to "data" and the second to the handler's write, which is dropped
  // without a second INT 24h. The answer 1 then retries "data", and the third attempt gets
  // through.
  Fail(2, 0x0C);  // the handler's own write fails too
  handlers.writeFromHandler = true;
  handlers.answers = {1};
  const WriteResult result = DosWriteStdout("data");
  EXPECT_EQ(handlers.seen.size(), 1u);
  EXPECT_TRUE(handlers.handlerWrite.ok);  // dropped as if written
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(text.written, "data");
}

TEST_F(DosTest, HandlersOwnWriteReachesAWorkingDevice) {
  Fail(1, 0x0C);
  handlers.writeFromHandler = true;
  // The single failure was spent on "data", so the handler's text goes out. Answer 0 then gives up
  // "data" without another attempt, which leaves the handler's text alone in the device.
  handlers.answers = {0};
  DosWriteStdout("data");
  EXPECT_EQ(text.written, "device error");
}

TEST_F(DosTest, BreakThatThrowsLeavesTheHandlerEnterableAgain) {
  Fail(1, 0x02);
  handlers.answers = {2};
  handlers.breakThrows = true;
  // The exception leaves through DosWriteStdout while the error is still being handled. If the
  // mark against re-entry stayed set, the next failing write would be dropped without asking the
  // handler.
  EXPECT_THROW(DosWriteStdout("a"), ProgramEnded);
  EXPECT_EQ(handlers.breaks, 1);

  Fail(1, 0x02);
  // Breaks still throw, but answer 0 doesn't lead to one. The second entry in `seen` proves that
  // the handler was called again.
  handlers.answers = {0};
  EXPECT_TRUE(DosWriteStdout("b").ok);
  EXPECT_EQ(handlers.seen.size(), 2u);
}

TEST_F(DosTest, HandlerThatThrowsLeavesItEnterableAgain) {
  Fail(1, 0x02);
  handlers.throwFromHandler = true;
  // Here the throw comes from INT 24h itself and not from the break it asks for, so it leaves by
  // another path that must also let the handler be entered again.
  EXPECT_THROW(DosWriteStdout("a"), ProgramEnded);

  handlers.throwFromHandler = false;
  Fail(1, 0x02);
  handlers.answers = {3};
  EXPECT_FALSE(DosWriteStdout("b").ok);
  EXPECT_EQ(handlers.seen.size(), 2u);
}

TEST_F(DosTest, DefaultsFailTheCallAndIgnoreTheBreak) {
  platform::PowerOn(platform::MachineConfig{});  // back to DOS's own vectors
  // The text device stays attached across the power-on, so this failure still reaches it and is
  // answered by the default handler.
  Fail(1, 0x09);
  const WriteResult result = DosWriteStdout("x");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.criticalCode, 0x09);

  Registers regs;
  regs.ax = 0x1234;
  platform::Interrupt(0x23, regs);
  EXPECT_EQ(regs.ax, 0x1234);
  platform::Interrupt(0x24, regs);
  // The default handler puts 3 in AL and keeps AH, so 1234h becomes 1203h.
  EXPECT_EQ(regs.ax, 0x1203);
}

TEST_F(DosTest, VectorsCanBeReadAndSetAndANullOneDoesNothing) {
  EXPECT_EQ(platform::GetVector(0x24), &FakeCriticalError);
  // An interrupt through a null vector returns with the registers as they were.
  platform::SetVector(0x60, nullptr);
  Registers regs;
  regs.ax = 0x4242;
  platform::Interrupt(0x60, regs);
  EXPECT_EQ(regs.ax, 0x4242);
  platform::PowerOn(platform::MachineConfig{});
  // Power-on replaces a handler the program had set, and the BIOS and DOS services have vectors
  // again.
  EXPECT_NE(platform::GetVector(0x24), &FakeCriticalError);
  EXPECT_NE(platform::GetVector(0x10), nullptr);
  EXPECT_NE(platform::GetVector(0x16), nullptr);
  EXPECT_NE(platform::GetVector(0x21), nullptr);
}

TEST_F(DosTest, TextDeviceCallsPassThrough) {
  platform::TextSetAttribute(0x1E);
  platform::TextMoveCursor(1, 2, 3, 4);
  platform::TextClearLineEnd();
  platform::TextClearScreen();
  EXPECT_EQ(text.calls, (std::vector<std::string>{"attr 30", "move 1,2>3,4", "eol", "cls"}));
  platform::AttachText(nullptr);
  platform::TextClearScreen();  // nothing to reach, nothing breaks
}

}  // namespace
