// Tests of the runtime's system services: start-up and termination with the
// exit chain, run-time errors and their place, heap, random draws, rounding,
// memory helpers, vectors and Intr. Text output has its own test file.
#include "runtime/system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fake_text.h"
#include "platform/machine.h"

namespace {

using rt_test::MachineTest;

// What the entries and exit handlers below leave for the test to look at.
std::vector<std::string> trail;
// Each handler's saved link to the one that was installed before it. A handler must put this back
// into ExitChain itself, or the chain ends with it.
rt::ExitHandler previousOfFirst = nullptr;
rt::ExitHandler previousOfSecond = nullptr;
// Starts at a value no test expects, so that a handler that never ran cannot pass for one that
// read 0.
uint16_t ioResultSeen = 0xFFFF;

void FirstHandler() {
  trail.push_back("first");
  rt::ExitChain = previousOfFirst;
}
void SecondHandler() {
  trail.push_back("second");
  ioResultSeen = rt::IOResult();
  rt::ExitChain = previousOfSecond;
}
// The old link is saved before the new handler goes in; the other way round a handler would save
// itself. The handler joined last runs first.
void JoinBoth() {
  previousOfFirst = rt::ExitChain;
  rt::ExitChain = FirstHandler;
  previousOfSecond = rt::ExitChain;
  rt::ExitChain = SecondHandler;
  rt::SetIOResult(42);  // left over by the program; each handler starts clear
}

// The fixture for tests that leave traces in the variables above. Those outlive a test, so the
// trail and the seen I/O result are reset for each one.
class SystemTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    trail.clear();
    ioResultSeen = 0xFFFF;
  }
};

TEST_F(SystemTest, ExitChainRunsNewestFirstAndEachHandlerHandsOn) {
  EXPECT_EQ(rt::RunProgram(JoinBoth), 0);
  EXPECT_EQ(trail, (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(ioResultSeen, 0);
  EXPECT_EQ(rt::ExitChain, nullptr);
}

TEST_F(SystemTest, HandlerThatDoesNotHandOnEndsTheChain) {
  rt::RunProgram([] {
    previousOfFirst = rt::ExitChain;
    rt::ExitChain = FirstHandler;
    // It never touches ExitChain and still runs just once, so the runtime has to take a handler
    // out of the chain before calling it.
    rt::ExitChain = [] { trail.push_back("alone"); };  // drops FirstHandler
  });
  EXPECT_EQ(trail, (std::vector<std::string>{"alone"}));
}

TEST_F(SystemTest, HaltInsideAnExitHandlerSetsTheCodeAndTheChainGoesOn) {
  const int code = rt::RunProgram([] {
    previousOfFirst = rt::ExitChain;
    rt::ExitChain = FirstHandler;
    previousOfSecond = rt::ExitChain;
    rt::ExitChain = [] {
      trail.push_back("halting");
      // The link is restored before Halt because Halt does not come back to this handler.
      rt::ExitChain = previousOfSecond;
      rt::Halt(7);
    };
    // Starts termination with code 204 and a place. The Halt in the handler then replaces both,
    // with 7 and no place.
    rt::RunErrorAt(204, 0x12340005u);
  });
  EXPECT_EQ(trail, (std::vector<std::string>{"halting", "first"}));
  EXPECT_EQ(code, 7);
  EXPECT_EQ(rt::ExitCode, 7);
  EXPECT_EQ(rt::ErrorAddress, 0u);  // Halt clears the error's place
  EXPECT_EQ(device.text, "");       // so no "Runtime error" line
}

TEST_F(SystemTest, EntryReturningEndsWithCodeZeroAndHaltWithItsCode) {
  EXPECT_EQ(rt::RunProgram([] {}), 0);
  EXPECT_EQ(rt::RunProgram([] { rt::Halt(3); }), 3);
  EXPECT_EQ(rt::ErrorAddress, 0u);
  EXPECT_EQ(device.text, "");
}

TEST_F(SystemTest, ExitCodeGoesToTheSystemAsItsLowByte) {
  // 1FFh is 511. The system gets FFh, while ExitCode keeps the full value.
  EXPECT_EQ(rt::RunProgram([] { rt::Halt(0x1FF); }), 0xFF);
  EXPECT_EQ(rt::ExitCode, 0x1FF);
}

// One run-time error and the exact line expected for it. The high word of the address is the
// segment and the low word the offset.
struct ErrorLineCase {
  uint16_t code;
  uint32_t address;
  const char* line;
};

class RuntimeErrorLineTest : public SystemTest, public ::testing::WithParamInterface<ErrorLineCase> {};

// These two carry the test's parameter into the entry, which captures nothing.
uint16_t lineCode = 0;
uint32_t lineAddress = 0;

TEST_P(RuntimeErrorLineTest, WrittenAfterTheChainByteForByte) {
  lineCode = GetParam().code;
  lineAddress = GetParam().address;
  const int code = rt::RunProgram([] {
    rt::Write("before");
    rt::RunErrorAt(lineCode, lineAddress);
  });
  // Code 1000 is 3E8h, so the returned code is E8h, or 232, although the line prints 1000 in full.
  EXPECT_EQ(code, GetParam().code & 0xFF);
  EXPECT_EQ(device.text, std::string("before") + GetParam().line);
}

// Codes are padded with zeros to three digits, so 5 prints as 005, and longer ones are not cut.
// The address is always four and four hexadecimal digits.
INSTANTIATE_TEST_SUITE_P(
    Codes, RuntimeErrorLineTest,
    ::testing::Values(ErrorLineCase{203, 0x0012000Fu, "Runtime error 203 at 0012:000F.\r\n"},
                      ErrorLineCase{5, 0xABCD0001u, "Runtime error 005 at ABCD:0001.\r\n"},
                      ErrorLineCase{42, 0x00000001u, "Runtime error 042 at 0000:0001.\r\n"},
                      ErrorLineCase{1000, 0xFFFFFFFFu, "Runtime error 1000 at FFFF:FFFF.\r\n"}));

TEST_F(SystemTest, RuntimeErrorLineIsWrittenEvenWhenTheIOResultIsSet) {
  rt::RunProgram([] {
    // An I/O result still pending at the end must not hold back the error line.
    rt::SetIOResult(101);
    rt::RunErrorAt(200, 0x00010002u);
  });
  EXPECT_EQ(device.text, "Runtime error 200 at 0001:0002.\r\n");
}

TEST_F(SystemTest, ExitHandlersStillWriteTextAfterThemIsDropped) {
  rt::RunProgram([] { rt::ExitChain = [] { rt::Write("bye"); }; });
  EXPECT_EQ(device.text, "bye");
  // Once RunProgram has returned, output is closed and this text goes nowhere, whereas the exit
  // handler could still write.
  rt::Write("late");
  EXPECT_EQ(device.text, "bye");
}

// Every failing place below is one call site, so two runs must agree.
uint32_t RunErrorPlace() {
  rt::RunProgram([] { rt::RunError(201); });
  return rt::ErrorAddress;
}

TEST_F(SystemTest, RunErrorReportsAReproducibleNormalisedPlace) {
  const uint32_t first = RunErrorPlace();
  EXPECT_EQ(rt::ExitCode, 201);
  EXPECT_NE(first, 0u);
  EXPECT_LT(first & 0xFFFFu, 16u);  // normalised: offset 0 to 15
  EXPECT_EQ(RunErrorPlace(), first);
}

TEST_F(SystemTest, CodeAddressIsNeverNilAndFollowsTheDistance) {
  const auto* anchor = reinterpret_cast<const char*>(&rt::RunProgram);
  // The address is the distance from RunProgram, split into paragraphs and a remainder. Distance 0
  // becomes 0000:0001, since 0 in ErrorAddress stands for "no place".
  EXPECT_EQ(rt::CodeAddress(anchor), 0x00000001u);  // linear 0 would be nil
  // 12345h is paragraph 1234h and offset 5.
  EXPECT_EQ(rt::CodeAddress(anchor + 0x12345), 0x12340005u);
  // 100010h modulo 100000h leaves 10h, which is paragraph 1 and offset 0.
  EXPECT_EQ(rt::CodeAddress(anchor + 0x100000 + 0x10), 0x00010000u);  // mod 2^20
}

TEST_F(SystemTest, StartUpSavesAndTerminationRestoresTheVectors) {
  // The vectors the runtime must save at start-up and put back at termination.
  static const uint8_t kSaved[] = {0x00, 0x02, 0x1B, 0x21, 0x23, 0x24, 0x34, 0x35, 0x36, 0x37,
                                   0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x75};
  static platform::InterruptHandler before[256];
  platform::InterruptHandler sentinel = [](platform::Registers&) {};
  platform::InterruptHandler other = [](platform::Registers& regs) { regs.bx = 1; };
  // The sentinels go in before the snapshot and the run, so they are what termination has to
  // restore.
  for (uint8_t n : kSaved) platform::SetVector(n, sentinel);
  for (int n = 0; n < 256; ++n) before[n] = platform::GetVector(static_cast<uint8_t>(n));

  static platform::InterruptHandler seenDivide, seenBreak, seenCritical;
  static platform::InterruptHandler otherHandler;
  otherHandler = other;
  rt::RunProgram([] {
    seenDivide = rt::GetIntVec(0x00);
    seenBreak = rt::GetIntVec(0x23);
    seenCritical = rt::GetIntVec(0x24);
    // Overwrites the vectors from inside the program, so that leaving them alone at the end would
    // show.
    for (uint8_t n : kSaved) rt::SetIntVec(n, otherHandler);
    rt::SetIntVec(0x60, otherHandler);  // not one of the runtime's
  });
  // The program saw something else in these three vectors, so start-up had put in handlers of its
  // own.
  EXPECT_NE(seenDivide, sentinel);
  EXPECT_NE(seenBreak, sentinel);
  EXPECT_NE(seenCritical, sentinel);
  for (uint8_t n : kSaved) EXPECT_EQ(platform::GetVector(n), sentinel) << "vector " << int(n);
  // A vector outside the saved set keeps what the program stored in it.
  EXPECT_EQ(platform::GetVector(0x60), other);
  for (int n = 0; n < 256; ++n) {
    if (n != 0x60) {
      EXPECT_EQ(platform::GetVector(static_cast<uint8_t>(n)), before[n]) << "vector " << n;
    }
  }
}

TEST_F(SystemTest, BreakInterruptEndsWithCode255AndNoPlace) {
  const int code = rt::RunProgram([] {
    platform::Registers regs;
    platform::Interrupt(0x23, regs);
    trail.push_back("not reached");
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(rt::ErrorAddress, 0u);
  EXPECT_TRUE(trail.empty());
  // Raising the interrupt directly writes no "^C"; that text belongs to the console's own break
  // check.
  EXPECT_EQ(device.text, "");
}

TEST_F(SystemTest, DivideInterruptIsRunTimeError200WithAPlace) {
  const int code = rt::RunProgram([] {
    platform::Registers regs;
    platform::Interrupt(0x00, regs);
  });
  EXPECT_EQ(code, 200);
  EXPECT_NE(rt::ErrorAddress, 0u);
  // Only the start of the line is compared, because the place depends on where the code lies in
  // the built program.
  EXPECT_EQ(device.text.rfind("Runtime error 200 at ", 0), 0u);
}

TEST_F(SystemTest, OwnCriticalErrorAnswerFailsTheCall) {
  // Static, so that the entry can fill it and the test can read the handler's reply after the run.
  static platform::Registers answer;
  rt::RunProgram([] {
    answer.ax = 0x8100;  // device error, write
    answer.di = 0x0002;
    platform::Interrupt(0x24, answer);
  });
  // In the DOS critical error protocol, 3 in AL means "fail the call".
  EXPECT_EQ(platform::Lo(answer.ax), 3);
}

TEST_F(SystemTest, WithoutCoprocessorTheProgramNeverStarts) {
  platform::MachineConfig config;
  config.hasFpu = false;
  // Powers on a second time, because the fixture's set-up used the default settings.
  PowerOn(config);
  const int code = rt::RunProgram([] { trail.push_back("entry"); });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(rt::ErrorAddress, 0u);
  EXPECT_TRUE(trail.empty());
  EXPECT_EQ(device.text, "Numeric co-processor required\r\n");
}

// The runtime learns of the coprocessor from INT 11h, not from the machine's
// settings: a BIOS that reports none stops a machine that has one.
TEST_F(SystemTest, CoprocessorCheckAsksTheEquipmentWord) {
  // Bit 1 of the equipment word reports the coprocessor. FFFDh has every bit but that one, and
  // 0002h has nothing else, so no other bit can decide the outcome.
  const struct {
    platform::InterruptHandler bios;
    int code;
    const char* text;
  } cases[] = {
      {[](platform::Registers& regs) { regs.ax = 0xFFFD; }, 255, "Numeric co-processor required\r\n"},
      {[](platform::Registers& regs) { regs.ax = 0x0002; }, 0, ""},
  };
  for (const auto& c : cases) {
    PowerOn(platform::MachineConfig{});
    // Replaced after powering on and before the run, because the runtime asks at start-up.
    platform::SetVector(0x11, c.bios);
    EXPECT_EQ(rt::RunProgram([] {}), c.code);
    EXPECT_EQ(device.text, c.text);
    // The device keeps its text from one case to the next.
    device.text.clear();
  }
}

// The heap is the largest block DOS names when a request for all of memory
// fails, whatever the machine was configured with.
TEST_F(SystemTest, HeapIsTheLargestBlockDosHasFree) {
  static platform::Registers asked;
  // Stands in for DOS: it records the request and refuses it with the carry flag set, error 8 in
  // AX and the largest free block in BX. 0FA0h is 4000 paragraphs of 16 bytes.
  platform::SetVector(0x21, [](platform::Registers& regs) {
    asked = regs;
    regs.ax = 8;
    regs.bx = 0x0FA0;  // 64000 bytes
    regs.flags |= 1;
  });
  rt::ResetRuntime();
  // Function 48h with FFFFh paragraphs asks for more than there can be, so that the refusal names
  // the largest block.
  EXPECT_EQ(asked.ax, 0x4800);
  EXPECT_EQ(asked.bx, 0xFFFF);
  EXPECT_EQ(rt::MemAvail(), 64000u);
  // The machine's own DOS gives the configured heap in whole paragraphs.
  platform::MachineConfig config;
  // 64015 is 4000 paragraphs and 15 bytes; the incomplete paragraph is not usable.
  config.heapBytes = 64015;
  PowerOn(config);
  EXPECT_EQ(rt::MemAvail(), 64000u);
}

TEST_F(SystemTest, RunProgramStartsFromPowerOnState) {
  // This run leaves a handler, a seed, an unreleased block and an error behind. None of them may
  // show in the next run.
  rt::RunProgram([] {
    rt::ExitChain = [] {};
    rt::RandSeed = 99;
    rt::GetMem(100);
    rt::RunError(210);
  });
  static uint32_t seedAtEntry;
  static std::size_t availAtEntry;
  rt::RunProgram([] {
    seedAtEntry = rt::RandSeed;
    availAtEntry = rt::MemAvail();
  });
  EXPECT_EQ(seedAtEntry, 0u);
  EXPECT_EQ(availAtEntry, platform::MachineConfig{}.heapBytes);
  EXPECT_EQ(rt::ExitCode, 0);
  EXPECT_EQ(rt::ErrorAddress, 0u);
}

// ---- Heap -----------------------------------------------------------------

TEST_F(SystemTest, BlocksAreAlignedZeroedAndCountedAgainstTheBudget) {
  const std::size_t budget = rt::MemAvail();
  auto* a = static_cast<uint8_t*>(rt::GetMem(64000));
  auto* b = static_cast<uint8_t*>(rt::GetMem(3));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[63999], 0);
  // The budget is charged the exact 64003 bytes requested; the gaps that align the blocks to 16
  // are not counted.
  EXPECT_EQ(rt::MemAvail(), budget - 64003);
  EXPECT_NE(rt::GetMem(rt::MemAvail()), nullptr);  // the last byte can be had
  EXPECT_EQ(rt::MemAvail(), 0u);
}

// Heap exhaustion from one call site, as the back buffer's allocation is.
uint32_t HeapOverflowPlace(std::size_t heapBytes) {
  static std::size_t availAfter;
  platform::MachineConfig config;
  config.heapBytes = static_cast<uint32_t>(heapBytes);
  platform::PowerOn(config);
  rt::RunProgram([] {
    rt::GetMem(64000);
    trail.push_back("not reached");
  });
  availAfter = rt::MemAvail();
  EXPECT_EQ(availAfter, heapBytes) << "a failed request takes nothing";
  return rt::ErrorAddress;
}

TEST_F(SystemTest, BlockThatDoesNotFitIsRunTimeError203AtTheCallersPlace) {
  const uint32_t place = HeapOverflowPlace(63984);  // a paragraph short
  EXPECT_EQ(rt::ExitCode, 203);
  EXPECT_NE(place, 0u);
  EXPECT_TRUE(trail.empty());
  // A different heap size must not change the place, since the failing call is the same one.
  EXPECT_EQ(HeapOverflowPlace(1024), place);
  EXPECT_EQ(device.text.substr(0, 21), "Runtime error 203 at ");
}

TEST_F(SystemTest, HugeRequestDoesNotWrapTheBudget) {
  rt::RunProgram([] {
    rt::GetMem(16);
    // With 16 bytes already taken, a sum in std::size_t would wrap round to 7 and seem to fit, so
    // the check must not add the two.
    rt::GetMem(SIZE_MAX - 8);
  });
  EXPECT_EQ(rt::ExitCode, 203);
}

// ---- Random draws and floating point -------------------------------------

TEST_F(SystemTest, RandomDrawsTheFixedSequenceFromSeedZero) {
  // The seeds as they stand after each draw. The seed moves first and the draw is the high half of
  // seed times bound: 8088406h times 100, divided by 2^32, is 3.1 and gives 3.
  const uint32_t seeds[] = {0x1u, 0x8088406u, 0xDC6DAC1Fu, 0x33DC589Cu, 0x45DE2B0Du, 0xABF18B42u};
  const uint16_t draws[] = {0, 3, 86, 20, 27, 67};
  EXPECT_EQ(rt::RandSeed, 0u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(rt::Random(100), draws[i]) << "draw " << i;
    EXPECT_EQ(rt::RandSeed, seeds[i]) << "draw " << i;
  }
}

TEST_F(SystemTest, RandomStaysBelowItsBound) {
  for (uint16_t n : {uint16_t{1}, uint16_t{2}, uint16_t{7}, uint16_t{320}, uint16_t{65535}}) {
    uint16_t highest = 0;
    for (int i = 0; i < 5000; ++i) {
      const uint16_t r = rt::Random(n);
      ASSERT_LT(r, n);
      highest = std::max(highest, r);
    }
    // 5000 draws are enough to meet the top value of the small ranges, but not to count on it for
    // 65535. The seed starts at 0, so the draws are the same in every run.
    if (n <= 320) {
      EXPECT_EQ(highest, n - 1) << "every value can come, n = " << n;
    }
  }
  rt::RandSeed = 0x4D60AE66u;  // the next seed is FFFFFFFFh, the largest
  // FFFFFFFFh times 65535, divided by 2^32, is just under 65535, so even the largest seed stays
  // below the bound.
  EXPECT_EQ(rt::Random(65535), 65534);
}

TEST_F(SystemTest, RoundTakesHalvesAwayFromZero) {
  // The last two cases lie beyond the 32-bit limits by less than a half, so they still round to a
  // value that fits.
  const struct {
    long double x;
    int32_t rounded;
  } cases[] = {{0.5L, 1},
               {-0.5L, -1},
               {1.5L, 2},
               {2.5L, 3},
               {-2.5L, -3},
               {2.49L, 2},
               {-2.51L, -3},
               {0.0L, 0},
               {-0.4L, 0},
               {1e9L + 0.5L, 1000000001},
               {2147483647.4L, 2147483647},
               {-2147483648.4L, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(rt::Round(c.x), c.rounded) << static_cast<double>(c.x);
}

TEST_F(SystemTest, RoundOutsideThirtyTwoBitsIsRunTimeError207) {
  static long double value;
  // The first two values are the nearest halves outside the range: 2147483647.5 would round to
  // 2147483648. NaN compares false with every limit, so it has to be refused as well.
  for (long double x : {2147483647.5L, -2147483648.5L, 1e30L, static_cast<long double>(NAN)}) {
    value = x;
    rt::RunProgram([] { rt::Round(value); });
    EXPECT_EQ(rt::ExitCode, 207) << static_cast<double>(x);
    EXPECT_NE(rt::ErrorAddress, 0u);
  }
}

TEST_F(SystemTest, PiAndTheTrigonometryKeepExtendedPrecision) {
  EXPECT_NE(rt::Pi, static_cast<long double>(3.14159265358979323846));  // more than a double's digits
  // A double is off from pi by about 1.2e-16, so this limit can be met only where long double is
  // wider than double.
  EXPECT_LT(std::fabs(rt::Pi - 3.14159265358979323846264338L), 1e-18L);
  EXPECT_LT(std::fabs(rt::Sin(rt::Pi / 6) - 0.5L), 1e-18L);
  EXPECT_LT(std::fabs(rt::Cos(rt::Pi / 3) - 0.5L), 1e-18L);
}

// ---- Memory and characters -------------------------------------------------

TEST_F(SystemTest, MoveCopiesOverlappingBlocksAndFillCharFills) {
  char text[] = "abcdefgh";
  // The target overlaps the source two bytes further on. A plain forward copy would read bytes it
  // had already overwritten and give "abababah".
  rt::Move(text, text + 2, 5);
  EXPECT_STREQ(text, "ababcdeh");
  // The overlap the other way round, where copying backwards would spoil the source.
  rt::Move(text + 2, text, 5);
  EXPECT_STREQ(text, "abcdedeh");
  rt::FillChar(text + 1, 3, '*');
  EXPECT_STREQ(text, "a***edeh");
  // A length of zero has to be accepted even with null pointers.
  rt::Move(nullptr, nullptr, 0);
  rt::FillChar(nullptr, 0, 0);
}

TEST_F(SystemTest, UpCaseChangesOnlyLowerCaseLetters) {
  // Covers all byte values, so those above 7Fh are shown to pass unchanged, whether char is signed
  // or not.
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const char expected = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : ch;
    EXPECT_EQ(rt::UpCase(ch), expected) << c;
  }
}

// ---- Interrupt vectors ------------------------------------------------------

platform::Registers received;

TEST_F(SystemTest, IntrLoadsAllButTheFlagsAndStoresAllTenBack) {
  rt::SetIntVec(0x60, [](platform::Registers& regs) {
    received = regs;
    // Overwrites all ten registers with new values, so a register that is not stored back would
    // keep its old number.
    regs = platform::Registers{11, 12, 13, 14, 15, 16, 17, 18, 19, 0x0246};
  });
  platform::Registers regs{1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFFFF};
  rt::Intr(0x60, regs);
  EXPECT_EQ(received.ax, 1);
  EXPECT_EQ(received.bx, 2);
  EXPECT_EQ(received.cx, 3);
  EXPECT_EQ(received.dx, 4);
  EXPECT_EQ(received.bp, 5);
  EXPECT_EQ(received.si, 6);
  EXPECT_EQ(received.di, 7);
  EXPECT_EQ(received.ds, 8);
  EXPECT_EQ(received.es, 9);
  // The caller's FFFFh must not reach the handler, though the flags the handler leaves do come
  // back in the comparison below.
  EXPECT_NE(received.flags, 0xFFFF);
  const platform::Registers expected{11, 12, 13, 14, 15, 16, 17, 18, 19, 0x0246};
  EXPECT_EQ(std::memcmp(&regs, &expected, sizeof regs), 0);
}

}  // namespace
